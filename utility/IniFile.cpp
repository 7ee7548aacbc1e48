#include "utility/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velloy {

namespace {

// The name of a section header line ("[ name ]" with leading blanks), or a
// null string when the line is no section header.
QString sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return {};
    const int close = t.indexOf(']');
    if (close < 0)
        return {};
    QString name = QString::fromUtf8(t.mid(1, close - 1)).trimmed();
    if (name.isNull())
        name = QStringLiteral("");
    return name;
}

// The key of a "key = value" line, or a null string.
QString keyName(const QByteArray &line)
{
    const int eq = line.indexOf('=');
    if (eq < 0)
        return {};
    QString name = QString::fromUtf8(line.left(eq)).trimmed();
    if (name.isNull())
        name = QStringLiteral("");
    return name;
}

} // namespace

bool removeIniKey(QByteArray &text, const QString &section, const QString &key)
{
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    if (wantKey.isEmpty())
        return false;

    bool inSection = false;
    bool seenSection = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;   // past the line end
        QByteArray line = text.mid(pos, end - pos);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);

        const QString sec = sectionName(line);
        if (!sec.isNull()) {
            if (seenSection && inSection)
                return false;   // the first section of that name has ended
            inSection = sec.compare(wantSection, Qt::CaseInsensitive) == 0;
            seenSection = seenSection || inSection;
        } else if (inSection) {
            const QString k = keyName(line);
            if (!k.isNull() && k.compare(wantKey, Qt::CaseInsensitive) == 0) {
                text.remove(pos, end - pos);
                return true;
            }
        }
        pos = end;
    }
    return false;
}

bool removeIniKeyFromFile(const QString &file, const QString &section, const QString &key)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return true;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    in.close();
    if (!removeIniKey(text, section, key))
        return true;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text);
    return out.commit();
}

} // namespace velloy
