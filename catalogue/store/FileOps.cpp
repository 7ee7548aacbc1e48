#include "catalogue/store/FileOps.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RvError sysError(int err, const QString &what, const QString &path)
{
    int number = RvError::PathFileAccess;
    switch (err) {
    case EACCES:
    case EPERM:
    case EWOULDBLOCK:
    case EROFS:
    case ETXTBSY: number = RvError::PermissionDenied; break;
    case ENOENT: number = RvError::FileNotFound; break;
    case ENOSPC:
    case EDQUOT: number = RvError::DiskFull; break;
    case EIO: number = RvError::DeviceIO; break;
    default: break;
    }
    return RvError(number, QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err))));
}

QByteArray native(const QString &p) { return QFile::encodeName(p); }

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    Fd d(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0)
        ::fsync(d.fd); // a folder that cannot be flushed is no reason to fail
}

} // namespace

namespace fileops {

void copyFile(const QString &from, const QString &to)
{
    Fd in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), from);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error: '%1' is not a file").arg(from));
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot write the file"), to);
    if (::ioctl(out.fd, FICLONE, in.fd) == 0)
        return;
    off_t left = st.st_size;
    bool kernel = true;
    while (left > 0) {
        ssize_t n = -1;
        if (kernel) {
            n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, size_t(std::min<off_t>(left, 1 << 30)), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            char buf[1 << 16];
            const ssize_t r = ::read(in.fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                n = r;
            } else {
                ssize_t done = 0;
                while (done < r) {
                    const ssize_t w = ::write(out.fd, buf + done, size_t(r - done));
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w < 0)
                        throw sysError(errno, QStringLiteral("Cannot write the file"), to);
                    done += w;
                }
                n = r;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw sysError(errno, QStringLiteral("Cannot copy to the file"), to);
        if (n == 0)
            break; // the source shrank meanwhile; what there was is copied
        left -= n;
    }
}

QString createBeside(const QString &target)
{
    const QFileInfo fi(target);
    QByteArray tmpl = native(QDir(fi.absolutePath()).filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        throw sysError(errno, QStringLiteral("Cannot create a file beside"), target);
    ::close(fd);
    return QFile::decodeName(tmpl);
}

void syncFile(const QString &path)
{
    Fd f(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), path);
    if (::fsync(f.fd) != 0)
        throw sysError(errno, QStringLiteral("Cannot write the file"), path);
}

void replaceWith(const QString &tmp, const QString &target)
{
    struct stat st {};
    mode_t mode = 0;
    if (::stat(native(target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(native(tmp).constData(), mode);
    if (::rename(native(tmp).constData(), native(target).constData()) != 0)
        throw sysError(errno, QStringLiteral("Cannot replace the file"), target);
    syncFolderOf(target);
}

QString resolvedTarget(const QString &target)
{
    const QFileInfo fi(target);
    if (fi.isSymLink()) {
        const QString t = fi.symLinkTarget();
        if (!t.isEmpty())
            return t;
    }
    return target;
}

void copyAtomically(const QString &from, const QString &target)
{
    const QString dest = resolvedTarget(target);
    const QString tmp = createBeside(dest);
    try {
        copyFile(from, tmp);
        syncFile(tmp);
        replaceWith(tmp, dest);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

void writeAtomically(const QString &target, const QByteArray &bytes)
{
    const QString dest = resolvedTarget(target);
    const QString tmp = createBeside(dest);
    try {
        {
            QFile f(tmp);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw RvError(RvError::PathFileAccess, QStringLiteral("Cannot write the file '%1': %2").arg(tmp, f.errorString()));
            if (f.write(bytes) != bytes.size() || !f.flush())
                throw RvError(RvError::DeviceIO, QStringLiteral("Cannot write the file '%1': %2").arg(tmp, f.errorString()));
        }
        syncFile(tmp);
        replaceWith(tmp, dest);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

} // namespace fileops

FileLock &FileLock::operator=(FileLock &&o) noexcept
{
    if (this != &o) {
        release();
        m_fd = o.m_fd;
        m_path = o.m_path;
        o.m_fd = -1;
    }
    return *this;
}

void FileLock::hold(const QString &path)
{
    release();
    const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw sysError(errno, QStringLiteral("Cannot open the file"), path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw RvError(RvError::PermissionDenied,
                          QStringLiteral("Permission denied: '%1' is in use by another program").arg(path));
        throw sysError(err, QStringLiteral("Cannot lock the file"), path);
    }
    m_fd = fd;
    m_path = path;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
