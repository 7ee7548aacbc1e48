#include "platform/Paths.h"
#include "platform/Errors.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paths {

QChar separator() { return QDir::separator(); }

QString join(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    const QChar s = separator();
    QString left = a;
    while (left.size() > 1 && (left.endsWith(s) || left.endsWith(u'/')))
        left.chop(1);
    QString right = b;
    while (right.startsWith(s) || right.startsWith(u'/'))
        right.remove(0, 1);
    if (left == s || left == u'/')
        return left + right;
    return left + s + right;
}

QString systemTemp()
{
    const QByteArray t = qgetenv("TMPDIR");
    if (!t.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(t));
    return QStringLiteral("/tmp");
}

static QString userName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

QString privateTemp(const QString &base)
{
    const QString path = join(systemTemp(), base + u'-' + userName());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw RvError(RvError::PathNotFound,
                      QStringLiteral("Cannot create the folder '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        throw RvError(RvError::PathNotFound, QStringLiteral("Path not found: '%1'").arg(path));
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        throw RvError(RvError::PermissionDenied,
                      QStringLiteral("The folder '%1' is not a private folder of this user").arg(path));
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw RvError(RvError::PermissionDenied,
                      QStringLiteral("Cannot make the folder '%1' private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

QString dataFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(d);
    return d;
}

} // namespace paths
