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

// Only the files a write beside makes carry this in their name, so only
// they are ever taken for what a killed save left.
constexpr char kSaveMark[] = ".ravelune-save.";

// Closes fd in a thread of its own, where the last close of a large file
// replaced or removed would keep its caller waiting while its blocks are
// freed; false when no thread can be had (fd is then still open).
bool closeInBackground(int fd)
{
    try {
        std::thread([fd] { ::close(fd); }).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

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
    return RvError(number, QStringLiteral("%1 '%2': %3").arg(what, fileops::shownName(path), QString::fromLocal8Bit(std::strerror(err))));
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
    if (!fileops::appendBytes(fd, buf, size))
        throw sysError(errno, QStringLiteral("Cannot write the file"), path);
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

std::function<void(FileReplace::Step)> &stepHook()
{
    static std::function<void(FileReplace::Step)> hook;
    return hook;
}

void reached(FileReplace::Step step)
{
    if (const auto &hook = stepHook())
        hook(step);
}

// Removes path when it still names the file open as fd.
void removeIfSame(int fd, const QString &path)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::lstat(native(path).constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino)
        ::unlink(native(path).constData());
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// What of another file's owner and group a new file was given.
enum class Owned { Both, GroupOnly, Neither };

// Gives the new file open as fd the owner and group of old where they
// differ. Only root may give a file away, so a member of old's group who
// does not own it gets the group alone; Neither leaves errno saying why.
Owned giveOwnerAndGroup(int fd, const struct stat &old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return Owned::Neither;
    const uid_t owner = made.st_uid == old.st_uid ? uid_t(-1) : old.st_uid;
    const gid_t group = made.st_gid == old.st_gid ? gid_t(-1) : old.st_gid;
    if ((owner == uid_t(-1) && group == gid_t(-1)) || ::fchown(fd, owner, group) == 0)
        return Owned::Both;
    if (group != gid_t(-1) && ::fchown(fd, uid_t(-1), group) != 0)
        return Owned::Neither;
    return Owned::GroupOnly;
}


// The file a copy writes, made or emptied. A copy that fails takes back
// what it wrote: a file it made goes, one that was there is left empty, so
// a full disk does not stay full of a part copy.
struct CopyTarget {
    int fd = -1;
    bool made = false;
    QString path;
    CopyTarget(const QString &to, mode_t mode) : path(to)
    {
        const QByteArray p = native(to);
        fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(p.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            throw sysError(errno, QStringLiteral("Cannot write the file"), to);
    }
    ~CopyTarget() { ::close(fd); }
    CopyTarget(const CopyTarget &) = delete;
    CopyTarget &operator=(const CopyTarget &) = delete;
    void discard()
    {
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode))
            return;
        if (made)
            removeIfSame(fd, path);
        else
            (void)::ftruncate(fd, 0);
    }
};

} // namespace

namespace fileops {

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    Fd d(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0)
        ::fsync(d.fd); // a folder that cannot be flushed is no reason to fail
}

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
    CopyTarget out(to, 0600);
    try {
        if (::ioctl(out.fd, FICLONE, in.fd) == 0)
            return;
        pumpRange(in.fd, 0, st.st_size, out.fd, to); // a source that shrank meanwhile: what there was
    } catch (...) {
        out.discard();
        throw;
    }
}

void copyRange(const QString &from, quint64 offset, quint64 length, const QString &to)
{
    Fd in(openForReading(from));
    CopyTarget out(to, 0666);
    try {
        appendRange(in.fd, offset, length, out.fd, from, to);
    } catch (...) {
        out.discard();
        throw;
    }
}

void appendRange(int in, quint64 offset, quint64 length, int out, const QString &from, const QString &to, bool writeback)
{
    if (pumpRange(in, off_t(offset), off_t(length), out, to, writeback) != off_t(length))
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error reading '%1': it ends too soon").arg(shownName(from)));
}

bool appendBytes(int out, const char *p, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t w = ::write(out, p + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        done += size_t(w);
    }
    return true;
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
    const QByteArray pattern = native(QDir(fi.absolutePath()).filePath(QStringLiteral(".") + fi.fileName() + QLatin1String(kSaveMark) + QStringLiteral("XXXXXX")));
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
// "." + name + the save mark + the six letters and digits mkostemp puts in.
bool leftoverName(const QByteArray &entry, const QByteArray &name)
{
    const QByteArray start = '.' + name + kSaveMark;
    if (entry.size() != start.size() + 6 || !entry.startsWith(start))
        return false;
    for (qsizetype i = start.size(); i < entry.size(); ++i) {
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
    // The name alone tells a save's copy: its mode and owner are the
    // database's from the moment the save gives them, before the rename.
    for (const QByteArray &path : std::as_const(found)) {
        Fd f(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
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
    Fd f(::open(native(tmp).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), tmp);
    struct stat st {};
    mode_t mode = newFileMode();
    if (::stat(native(target).constData(), &st) == 0) {
        // The mode after the owner: a change of owner drops the set-id bits.
        if (giveOwnerAndGroup(f.fd, st) == Owned::Neither)
            throw sysError(errno, QStringLiteral("Cannot give the new file the group of"), target);
        mode = st.st_mode & 07777;
    }
    if (::fchmod(f.fd, mode) != 0)
        throw sysError(errno, QStringLiteral("Cannot give the new file the mode of"), target);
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

void writeInPieces(const QString &target, const std::function<void(const PutPiece &)> &fill)
{
    writeBeside(target, [&](const QString &tmp) {
        Fd f(::open(native(tmp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (f.fd < 0)
            throw sysError(errno, QStringLiteral("Cannot write the file"), tmp);
        const off_t run = off_t(8) << 20;
        off_t written = 0, started = 0;
        fill([&](QByteArrayView piece) {
            writeAll(f.fd, piece.data(), size_t(piece.size()), tmp);
            written += off_t(piece.size());
            // Only a head start: the flush afterwards still waits for every byte.
            if (written - started >= run) {
                ::sync_file_range(f.fd, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
            }
        });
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
    // Without a thread to be had it is closed here.
    if (m_fd >= 0 && closeInBackground(m_fd))
        m_fd = -1;
    release();
}

ReadHandle &ReadHandle::operator=(ReadHandle &&o) noexcept
{
    if (this != &o) {
        close();
        m_fd = o.m_fd;
        o.m_fd = -1;
    }
    return *this;
}

QString fileops::shownName(const QString &path)
{
    static const QString handles = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(handles))
        return path;
    const QString target = QFileInfo(path).symLinkTarget();
    return target.isEmpty() ? path : target;
}

void ReadHandle::open(const QString &path)
{
    const int fd = fileops::openForReading(path);
    close();
    m_fd = fd;
}

void ReadHandle::open(const FileLock &held)
{
    // Opened anew rather than duplicated: a duplicate would share, and keep,
    // the lock.
    if (held.m_fd < 0)
        throw sysError(EBADF, QStringLiteral("Cannot read the file"), held.path());
    const int fd = fileops::openForReading(QStringLiteral("/proc/self/fd/") + QString::number(held.m_fd));
    close();
    m_fd = fd;
}

void ReadHandle::close()
{
    if (m_fd < 0)
        return;
    // The last close of a file already replaced or removed frees its
    // blocks: nobody waits for that.
    struct stat st {};
    if (!(::fstat(m_fd, &st) == 0 && st.st_nlink == 0 && closeInBackground(m_fd)))
        ::close(m_fd);
    m_fd = -1;
}

QString ReadHandle::path() const
{
    return m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
}

bool ReadHandle::isSameFile(const QString &path) const
{
    struct stat mine {}, other {};
    return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::stat(native(path).constData(), &other) == 0
        && mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

FileReplace::FileReplace(const QString &target)
    : m_target(fileops::resolvedTarget(target)), m_retry([](const std::function<void()> &step) { step(); })
{
}

void FileReplace::setStepHook(std::function<void(Step)> hook) { stepHook() = std::move(hook); }

void FileReplace::run(const std::function<void(const QString &)> &fill, FileLock &held)
{
    FileLock lock;
    QString tmp;
    if (makeBeside(lock, tmp)) {
        m_way = Way::Beside;
        replaceBeside(fill, held, lock, tmp);
    } else {
        m_way = Way::InPlace;
        replaceInPlace(fill, held);
    }
}

// The new file beside the target, with the target's owner and group; false
// when the target is to be written in place instead.
bool FileReplace::makeBeside(FileLock &lock, QString &tmp)
{
    struct stat old {};
    const bool exists = ::stat(native(m_target).constData(), &old) == 0;
    try {
        tmp = fileops::createBeside(m_target, lock);
    } catch (const RvError &e) {
        // A folder the user may not write: the file itself may be.
        if (exists && e.number() == RvError::PermissionDenied)
            return false;
        throw;
    }
    if (exists && giveOwnerAndGroup(lock.m_fd, old) != Owned::Both) {
        removeIfSame(lock.m_fd, tmp);
        lock.release();
        tmp.clear();
        return false;
    }
    reached(Step::Made);
    return true;
}

void FileReplace::replaceBeside(const std::function<void(const QString &)> &fill, FileLock &held, FileLock &lock,
                                const QString &tmp)
{
    try {
        fill(tmp);
        reached(Step::Written);
        fileops::syncFile(tmp);
        reached(Step::Flushed);
        held.release();
        m_retry([&] {
            // Another program holding the file refuses this lock (70).
            FileLock old;
            struct stat st {};
            mode_t mode = newFileMode();
            if (::stat(native(m_target).constData(), &st) == 0) {
                old.hold(m_target);
                mode = st.st_mode & 07777;
            }
            if (::fchmod(lock.m_fd, mode) != 0)
                throw sysError(errno, QStringLiteral("Cannot give the new file the mode of"), m_target);
            reached(Step::Moded);
            if (::rename(native(tmp).constData(), native(m_target).constData()) != 0)
                throw sysError(errno, QStringLiteral("Cannot replace the file"), m_target);
            reached(Step::Renamed);
            fileops::syncFolderOf(m_target);
            // Nothing waits for the replaced file's blocks to be freed.
            old.releaseInBackground();
        });
    } catch (...) {
        removeIfSame(lock.m_fd, tmp);
        throw;
    }
    held = std::move(lock);
}

void FileReplace::replaceInPlace(const std::function<void(const QString &)> &fill, FileLock &held)
{
    held.release();
    FileLock lock;
    m_retry([&] { lock.hold(m_target); });
    reached(Step::Locked);
    const QString copy = copyAside(lock.m_fd);
    try {
        reached(Step::Copied);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    try {
        m_oldContent = copy;
        fill(m_target);
        m_oldContent.clear();
        reached(Step::Overwritten);
        fileops::syncFile(m_target);
    } catch (const std::exception &e) {
        m_oldContent.clear();
        const ErrorInfo why = errorInfo(e);
        if (putBack(copy)) {
            QFile::remove(copy);
            throw RvError(why.number, why.description + QStringLiteral(".  The file was put back as it was before the save"));
        }
        throw RvError(why.number, why.description +
                                      QStringLiteral(".  The file could not be put back; its content before the save is kept in '%1'")
                                          .arg(copy));
    }
    QFile::remove(copy);
    held = std::move(lock);
}

// A complete copy of the open file fd, flushed to the disk, in the first
// folder that takes it: the file's own, then the copy folders in turn.
QString FileReplace::copyAside(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw sysError(errno, QStringLiteral("Cannot read the file"), m_target);
    const QFileInfo fi(m_target);
    QStringList candidates{QDir(fi.absolutePath()).filePath(u'.' + fi.fileName() + QLatin1String(kCopyMark))};
    for (const QString &folder : std::as_const(m_copyFolders))
        if (!folder.isEmpty())
            candidates << QDir(folder).filePath(fi.fileName() + QLatin1String(kCopyMark));
    RvError last(RvError::PathFileAccess, QString());
    for (const QString &start : std::as_const(candidates)) {
        QByteArray name = native(start) + "XXXXXX";
        const int out = ::mkostemp(name.data(), O_CLOEXEC);
        if (out < 0) {
            last = sysError(errno, QStringLiteral("Cannot make a copy of the file before writing it in place in"),
                           QFileInfo(start).absolutePath());
            continue;
        }
        const QString path = QFile::decodeName(name);
        try {
            if (::ioctl(out, FICLONE, fd) != 0)
                fileops::appendRange(fd, 0, quint64(st.st_size), out, m_target, path);
            if (::fsync(out) != 0)
                throw sysError(errno, QStringLiteral("Cannot write the file"), path);
            ::close(out);
            return path;
        } catch (const RvError &e) {
            last = e;
            removeIfSame(out, path);
            ::close(out);
        }
    }
    throw RvError(last.number(), QStringLiteral("No room for a copy of '%1' to write it in place: %2").arg(m_target, last.description()));
}

// Writes copy back over the target; false when that fails too.
bool FileReplace::putBack(const QString &copy)
{
    const int in = ::open(native(copy).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(native(m_target).constData(), O_WRONLY | O_CLOEXEC);
    bool ok = false;
    struct stat st {};
    if (in >= 0 && out >= 0 && ::fstat(in, &st) == 0) {
        try {
            fileops::appendRange(in, 0, quint64(st.st_size), out, copy, m_target);
            ok = ::ftruncate(out, st.st_size) == 0 && ::fsync(out) == 0;
        } catch (const RvError &) {
        }
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}
