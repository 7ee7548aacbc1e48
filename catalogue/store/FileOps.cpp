#include "catalogue/store/FileOps.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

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

// Writes all of size bytes to fd; a failure names its cause.
void writeAll(int fd, const char *buf, size_t size, const QString &path)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, buf + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            throw sysError(errno, QStringLiteral("Cannot write the file"), path);
        done += size_t(w);
    }
}

// Copies length bytes of in from offset on to out at its position, inside
// the kernel where it can; the bytes copied, fewer when in ends sooner.
// writeback: out is to be flushed when complete, so the disk starts writing
// each piece as soon as it is copied rather than all of it at the flush.
off_t pumpRange(int in, off_t offset, off_t length, int out, const QString &to, bool writeback = false)
{
    off_t pos = offset;
    off_t left = length;
    bool kernel = true;
    const off_t piece = writeback ? off_t(32) << 20 : off_t(1) << 30;
    const off_t outStart = writeback ? ::lseek(out, 0, SEEK_CUR) : -1;
    off_t started = 0;   // of the bytes copied, those the disk was asked to start on
    while (left > 0) {
        ssize_t n = -1;
        if (kernel) {
            n = ::copy_file_range(in, &pos, out, nullptr, size_t(std::min(left, piece)), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            char buf[1 << 16];
            n = ::pread(in, buf, size_t(std::min<off_t>(left, off_t(sizeof buf))), pos);
            if (n > 0) {
                writeAll(out, buf, size_t(n), to);
                pos += n;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw sysError(errno, QStringLiteral("Cannot copy to the file"), to);
        if (n == 0)
            break;
        left -= n;
        // Only a head start: the flush afterwards still waits for every byte.
        if (const off_t copied = length - left; outStart >= 0 && (copied - started >= piece || left == 0)) {
            ::sync_file_range(out, outStart + started, copied - started, SYNC_FILE_RANGE_WRITE);
            started = copied;
        }
    }
    return length - left;
}

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    Fd d(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0)
        ::fsync(d.fd); // a folder that cannot be flushed is no reason to fail
}

} // namespace

namespace fileops {

int openForReading(const QString &path)
{
    // Without O_NONBLOCK a named pipe would wait here for a writer for ever.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw RvError(RvError::PathFileAccess,
                      QStringLiteral("Path/File access error: '%1' is not a regular file").arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readable(const QString &path)
{
    try {
        Fd f(openForReading(path));
        return true;
    } catch (const RvError &) {
        return false;
    }
}

void makeFolder(const QString &path)
{
    if (::mkdir(native(path).constData(), 0777) != 0)
        throw sysError(errno, QStringLiteral("Cannot make the folder"), path);
}

void copyFile(const QString &from, const QString &to)
{
    Fd in(openForReading(from));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), from);
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot write the file"), to);
    if (::ioctl(out.fd, FICLONE, in.fd) == 0)
        return;
    pumpRange(in.fd, 0, st.st_size, out.fd, to); // a source that shrank meanwhile: what there was
}

void copyRange(const QString &from, quint64 offset, quint64 length, const QString &to)
{
    Fd in(openForReading(from));
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot write the file"), to);
    appendRange(in.fd, offset, length, out.fd, from, to);
}

void appendRange(int in, quint64 offset, quint64 length, int out, const QString &from, const QString &to, bool writeback)
{
    if (pumpRange(in, off_t(offset), off_t(length), out, to, writeback) != off_t(length))
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error reading '%1': it ends too soon").arg(from));
}

QString createBeside(const QString &target)
{
    FileLock lock;
    return createBeside(target, lock);
}

QString createBeside(const QString &target, FileLock &lock)
{
    lock.release();
    const QFileInfo fi(target);
    const QByteArray pattern = native(QDir(fi.absolutePath()).filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".XXXXXX")));
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray tmpl = pattern;
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            throw sysError(errno, QStringLiteral("Cannot create a file beside"), target);
        // Another program's removeLeftoversBeside may take the file between
        // its making and its lock: then the name no longer leads to it.
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(tmpl.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock.m_fd = fd;
            lock.m_path = QFile::decodeName(tmpl);
            return lock.m_path;
        }
        ::close(fd);
    }
    throw RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error: cannot create a file beside '%1'").arg(target));
}

namespace {
// "." + name + "." + the six letters and digits mkostemp puts in.
bool leftoverName(const QByteArray &entry, const QByteArray &name)
{
    if (entry.size() != name.size() + 8 || entry[0] != '.' || entry[name.size() + 1] != '.'
        || entry.mid(1, name.size()) != name)
        return false;
    for (qsizetype i = name.size() + 2; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}
} // namespace

void removeLeftoversBeside(const QString &target, const QByteArray &head)
{
    const QFileInfo fi(resolvedTarget(target));
    const QByteArray name = native(fi.fileName());
    const QByteArray folder = native(fi.absolutePath());
    QList<QByteArray> found;
    if (DIR *d = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray entry(e->d_name);
            if (leftoverName(entry, name))
                found << folder + '/' + entry;
        }
        ::closedir(d);
    }
    for (const QByteArray &path : std::as_const(found)) {
        Fd f(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || (st.st_mode & 07777) != 0600)
            continue;
        // A running writer holds its file locked until it has renamed it.
        if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        QByteArray start(head.size(), '\0');
        const ssize_t n = ::pread(f.fd, start.data(), size_t(start.size()), 0);
        if (n < 0 || start.left(n) != head.left(n))
            continue;
        struct stat now {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            ::unlink(path.constData());
    }
}

void syncFile(const QString &path)
{
    Fd f(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), path);
    if (::fsync(f.fd) != 0)
        throw sysError(errno, QStringLiteral("Cannot write the file"), path);
}

void releaseCached(const QString &path)
{
    Fd f(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (f.fd >= 0)
        ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_DONTNEED);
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

void writeBeside(const QString &target, const std::function<void(const QString &)> &fill)
{
    const QString dest = resolvedTarget(target);
    FileLock lock;
    const QString tmp = createBeside(dest, lock);
    try {
        fill(tmp);
        syncFile(tmp);
        replaceWith(tmp, dest);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

void copyAtomically(const QString &from, const QString &target)
{
    writeBeside(target, [&](const QString &tmp) { copyFile(from, tmp); });
}

void writeAtomically(const QString &target, const QByteArray &bytes)
{
    writeBeside(target, [&](const QString &tmp) {
        Fd f(::open(native(tmp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (f.fd < 0)
            throw sysError(errno, QStringLiteral("Cannot write the file"), tmp);
        writeAll(f.fd, bytes.constData(), size_t(bytes.size()), tmp);
    });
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

void FileLock::hold(const QString &path) { take(path, false); }

void FileLock::holdForReading(const QString &path) { take(path, true); }

void FileLock::take(const QString &path, bool readOnlyToo)
{
    release();
    int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    const bool readOnly = fd < 0 && readOnlyToo && (errno == EACCES || errno == EPERM || errno == EROFS);
    if (readOnly)
        fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw sysError(errno, QStringLiteral("Cannot open the file"), path);
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    // Where locks are byte-range locks underneath (NFS) an exclusive lock
    // needs write access; a shared one still keeps writers out.
    if (locked != 0 && readOnly && errno == EBADF)
        locked = ::flock(fd, LOCK_SH | LOCK_NB);
    if (locked != 0) {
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

void FileLock::releaseInBackground()
{
    if (m_fd >= 0) {
        try {
            std::thread([fd = m_fd] { ::close(fd); }).detach();
            m_fd = -1;
        } catch (const std::system_error &) {
            // No thread to be had: closed here.
        }
    }
    release();
}
