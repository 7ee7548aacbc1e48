/*
 * Joins paths and manages temporary folders for each user and each running instance. privateTemp
 * makes or checks a folder named "<base>-<user>" with mode 0700 in the system temporary folder.
 * instanceTemp makes a folder inside it for this process, guarded by a flock held on a lock file
 * beside it, and clears folders left by instances that are gone. When the usual folder cannot be
 * used, it falls back to the user's cache folder. g_instances, g_problem and g_problemGiven are
 * shared under g_mutex, and tempProblem reports the fallback only once.
 */
#include "platform/Paths.h"
#include "platform/Errors.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paths {

QChar separator() { return QDir::separator(); }

// Strips separators where the two parts meet, so join("/a/", "/b") gives "/a/b", while an empty a
// gives b unchanged.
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
    // A root left is kept whole, so join("/", "x") gives "/x" rather than "//x".
    if (left == s || left == u'/')
        return left + right;
    return left + s + right;
}

// TMPDIR is cleaned, so "/var/tmp/" gives "/var/tmp"; an unset or empty TMPDIR gives "/tmp".
QString systemTemp()
{
    const QByteArray t = qgetenv("TMPDIR");
    if (!t.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(t));
    return QStringLiteral("/tmp");
}

// Falls back to the numeric effective uid when there is no passwd entry or its name is empty, so
// the folder name always has a user part.
static QString userName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

// Makes path a folder of this user with mode 0700, or finds it so; a path
// that is not such a folder (or is a symbolic link) is refused.
static QString privateFolderAt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because an earlier run may have made the folder; the lstat below then
    // checks what is actually there.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw RvError(RvError::PathNotFound,
                      QStringLiteral("Cannot create the folder '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link planted at the path fails the S_ISDIR test
    // and is refused.
    if (::lstat(native.constData(), &st) != 0)
        throw RvError(RvError::PathNotFound, QStringLiteral("Path not found: '%1'").arg(path));
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        throw RvError(RvError::PermissionDenied,
                      QStringLiteral("The folder '%1' is not a private folder of this user").arg(path));
    // A folder of this user with a wider mode, such as 0755, is narrowed to 0700 rather than
    // refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw RvError(RvError::PermissionDenied,
                      QStringLiteral("Cannot make the folder '%1' private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

QString privateTemp(const QString &base)
{
    // With base "app", user "ann" and TMPDIR unset, this gives "/tmp/app-ann"; any RvError from
    // privateFolderAt passes on.
    return privateFolderAt(join(systemTemp(), base + u'-' + userName()));
}

// Instance folders -----------------------------------------------------------
//
// In a private folder, an instance has the folder "<pid>-<random>" and the
// lock file "<pid>-<random>.lock" beside it. The lock file is made and
// locked before the folder and removed after it, so a folder without its
// lock file, or with a lock file nobody holds, belongs to no running
// instance.

namespace {

struct Instance {
    QString folder;
    QString lockPath;
    // Kept open for the instance's life: the flock on it lasts until this descriptor is closed.
    int lockFd = -1;
};

QMutex g_mutex;
QHash<QString, Instance> g_instances;   // by private folder's base and system temporary folder
QString g_problem;
// Set once tempProblem has handed out the message, so later fallbacks record nothing more.
bool g_problemGiven = false;

// Digits before the first dash and lowercase hex after it, both non-empty: "4321-00ab" passes,
// while "4321-", "-ab" and "12-AB" fail.
bool isInstanceName(QStringView name)
{
    const qsizetype dash = name.indexOf(u'-');
    if (dash <= 0 || dash == name.size() - 1)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i == dash)
            continue;
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = digit || (c >= u'a' && c <= u'f');
        if (i < dash ? !digit : !hex)
            return false;
    }
    return true;
}

// Compares device and inode, so a lock file that was unlinked and recreated after it was opened is
// not taken for the file at the path.
bool sameFile(int fd, const QByteArray &path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// For example, pid 4321 and random 0xa1b2c3 give "4321-00a1b2c3". O_EXCL never reuses an existing
// lock file, and after 64 names that cannot be had, this throws.
Instance makeInstance(const QString &folder)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = QStringLiteral("%1-%2")
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        Instance in;
        in.folder = join(folder, name);
        in.lockPath = in.folder + QStringLiteral(".lock");
        const QByteArray lock = QFile::encodeName(in.lockPath);
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw RvError(RvError::PathFileAccess, QStringLiteral("Cannot create the file '%1': %2")
                                                       .arg(in.lockPath, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Another instance clearing the folder may take the new lock file
        // for a stale one before it is locked here: then try another name.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, lock)) {
            ::close(fd);
            continue;
        }
        // The folder is made only once the lock is held. If it fails, the lock file is removed
        // before another name is tried.
        if (::mkdir(QFile::encodeName(in.folder).constData(), 0700) != 0) {
            const int err = errno;
            ::unlink(lock.constData());
            ::close(fd);
            if (err == EEXIST)
                continue;
            throw RvError(RvError::PathFileAccess, QStringLiteral("Cannot create the folder '%1': %2")
                                                       .arg(in.folder, QString::fromLocal8Bit(std::strerror(err))));
        }
        in.lockFd = fd;
        return in;
    }
    throw RvError(RvError::PathFileAccess, QStringLiteral("Cannot create a folder in '%1'").arg(folder));
}

// The private folder used when the usual one cannot be had: one in the
// user's own cache folder, where no other user can take its name.
QString otherPrivateFolder(const QString &base)
{
    // With a cache folder of "<cache>", base "app" gives "<cache>/app-temp".
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        throw RvError(RvError::PathNotFound, QStringLiteral("No private temporary folder can be made"));
    return privateFolderAt(join(cache, base + QStringLiteral("-temp")));
}

} // namespace

// Uses two tests. A lock file whose flock can be taken is held by no one, so it and its folder go.
// A folder without a lock file also goes. A flock taken through another open file conflicts even
// within one process, so this process's own instances are kept.
void removeStaleInstances(const QString &folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        if (name.endsWith(QLatin1String(".lock")) && isInstanceName(QStringView(name).chopped(5))) {
            const QByteArray lock = QFile::encodeName(e.filePath());
            const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            // A lock file removed or unreadable since the listing is skipped.
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, lock)) {
                // The folder goes before its lock file, in the order the convention above needs.
                QDir(join(folder, name.chopped(5))).removeRecursively();
                ::unlink(lock.constData());
            }
            ::close(fd);
        } else if (e.isDir() && !e.isSymLink() && isInstanceName(name)
                   && !QFileInfo::exists(e.filePath() + QStringLiteral(".lock"))) {
            QDir(e.filePath()).removeRecursively();
        }
    }
}

QString instanceTemp(const QString &base)
{
    const QMutexLocker hold(&g_mutex);
    // The key includes the current system temporary folder, so a changed TMPDIR gives a new
    // instance folder.
    const QString key = base + u'\n' + systemTemp();
    const auto it = g_instances.constFind(key);
    // Repeated calls return the same folder while it still exists.
    if (it != g_instances.constEnd() && QFileInfo(it->folder).isDir())
        return it->folder;
    QString folder;
    try {
        folder = privateTemp(base);
    } catch (const RvError &e) {
        // This may throw too, and then the call fails. The problem is recorded only for the first
        // fallback.
        folder = otherPrivateFolder(base);
        if (!g_problemGiven && g_problem.isEmpty())
            g_problem = QStringLiteral("The temporary folder '%1' cannot be used: %2.  Temporary files are kept in '%3' instead.")
                            .arg(join(systemTemp(), base + u'-' + userName()), e.description(), folder);
    }
    // Runs before the new instance is made. An old entry's lock file is still locked by this
    // process, so it survives until it is let go below.
    removeStaleInstances(folder);
    if (it != g_instances.constEnd()) {
        // The folder went: the lock of the old one is let go.
        ::unlink(QFile::encodeName(it->lockPath).constData());
        ::close(it->lockFd);
        g_instances.remove(key);
    }
    const Instance in = makeInstance(folder);
    g_instances.insert(key, in);
    return in.folder;
}

// Does nothing for a base without an instance. Otherwise it removes the folder, then the lock
// file, and closes the descriptor last.
void removeInstanceTemp(const QString &base)
{
    const QMutexLocker hold(&g_mutex);
    const QString key = base + u'\n' + systemTemp();
    const auto it = g_instances.constFind(key);
    if (it == g_instances.constEnd())
        return;
    QDir(it->folder).removeRecursively();
    ::unlink(QFile::encodeName(it->lockPath).constData());
    ::close(it->lockFd);
    g_instances.remove(key);
}

// Hands out the fallback message at most once; every later call gives an empty string.
QString tempProblem()
{
    const QMutexLocker hold(&g_mutex);
    if (g_problemGiven || g_problem.isEmpty())
        return {};
    g_problemGiven = true;
    return g_problem;
}

bool isPrivateTempFile(const QString &path, const QString &base)
{
    // cleanPath folds ".." away first, so "/tmp/app-ann/../x" is judged as "/tmp/x".
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean))
        return false;
    QStringList roots;
    // instanceTemp may create the instance folder. When it throws, no root is checked, and when
    // only privateTemp throws, as under the fallback, only the instance folder counts.
    try {
        roots << instanceTemp(base);
        roots << privateTemp(base);
    } catch (const RvError &) {
    }
    bool inside = false;
    for (const QString &r : roots)
        inside = inside || clean.startsWith(r + u'/');
    struct stat st {};
    // lstat keeps a symbolic link from counting as a regular file.
    return inside && ::lstat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString dataFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The path is returned whether or not mkpath succeeded.
    QDir().mkpath(d);
    return d;
}

} // namespace paths
