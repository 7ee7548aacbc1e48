/*
 * Helpers for tests: a path into the committed test-data folder, and whole-file reads and writes.
 */
#include "Headless.h"
#include <QFile>

QString testData(const QString &name)
{
    return QStringLiteral(RAVELUNE_TEST_DATA) + u'/' + name;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate drops any longer old content; failing to open throws instead of returning.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}
