#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// File operations the database and statistics files need beyond the lump
// archive: a kernel file copy, replacing a file in one step so that a crash
// leaves the old or the new file, and the advisory lock that holds an open
// database. Failures raise RvError with the program's numbers (70 when the
// file is locked or access is denied).
class FileLock;

namespace fileops {

// Opens path for reading and hands back its descriptor, which the caller
// closes. A named pipe or a device is never waited on: anything but a
// regular file is refused (75) before a byte is read.
int openForReading(const QString &path);
// Whether path is a regular file this program can open for reading.
bool readable(const QString &path);
// Makes the folder path, whose parent exists; RvError naming the cause.
void makeFolder(const QString &path);

// Copies from to to (created or replaced) inside the kernel: a reflink where
// the file system offers one, else copy_file_range, else read and write.
// Only a regular file is copied. A copy that fails (a full disk) takes back
// what it wrote: a file it made is removed, one it replaced is left empty.
void copyFile(const QString &from, const QString &to);
// Copies length bytes of from, from offset on, to to (created or replaced);
// RvError when from ends sooner. A failure takes back what it wrote, as
// copyFile's does.
void copyRange(const QString &from, quint64 offset, quint64 length, const QString &to);
// Appends length bytes of the open file in, from offset on, to the open file
// out at its position, inside the kernel where it can; RvError when in ends
// sooner. writeback: out is flushed once complete, and the disk may start on
// each piece as soon as it is copied.
void appendRange(int in, quint64 offset, quint64 length, int out, const QString &from, const QString &to,
                 bool writeback = false);
// Appends size bytes from p to the open file out at its position; false
// with errno set when a write fails.
bool appendBytes(int out, const char *p, size_t size);

// A new empty file in the folder of target, readable and writable by the
// owner only, named "." + target's name + ".ravelune-save." + six letters
// and digits: a name only this program gives; the caller writes it and
// hands it to replaceWith.
QString createBeside(const QString &target);
// The same, locked by lock from the moment it exists, so that
// removeLeftoversBeside leaves it alone while its writer runs.
QString createBeside(const QString &target, FileLock &lock);
// Removes the files createBeside made beside target (the file a link
// leads to) that no running program holds: what a save killed part way
// left, whatever mode or owner it was given. Only regular files of
// createBeside's names whose content starts like head (or is shorter than
// head and agrees with it) are taken; errors are ignored.
void removeLeftoversBeside(const QString &target, const QByteArray &head);
// Flushes the file's data to the disk.
void syncFile(const QString &path);
// Lets the page cache drop what it holds of the file (clean pages only; a
// hint: errors are ignored). The content does not change.
void releaseCached(const QString &path);
// Gives tmp the owner, group and mode of target (or the usual mode for a
// new file), then renames tmp over target and flushes the folder entry. The
// owner is kept where the user may give it, as FileReplace keeps it; a group
// that cannot be kept is an error (70) that leaves target as it was.
void replaceWith(const QString &tmp, const QString &target);
// Writes target through a file beside it: fill writes that file, which is
// then flushed and renamed over target. A failure removes it and leaves
// target as it was.
void writeBeside(const QString &target, const std::function<void(const QString &)> &fill);
// Writes bytes to target through a file beside it and a rename.
void writeAtomically(const QString &target, const QByteArray &bytes);
// The same with the bytes made as they are written: fill hands them to put
// piece by piece, and the disk may start on the pieces meanwhile.
using PutPiece = std::function<void(QByteArrayView piece)>;
void writeInPieces(const QString &target, const std::function<void(const PutPiece &put)> &fill);
// Copies from to target the same way: a failure leaves target as it was.
void copyAtomically(const QString &from, const QString &target);
// Flushes the folder entry of path (a rename or a removal) to the disk; a
// folder that cannot be flushed is no error.
void syncFolderOf(const QString &path);
// The name to show for path: the file's own name for a ReadHandle's path
// (marked " (deleted)" once the file has been replaced or removed), else path.
QString shownName(const QString &path);
// The path a write to target lands on: a symbolic link's file, else target.
QString resolvedTarget(const QString &target);

} // namespace fileops

// An exclusive advisory lock (flock) on an open file. Another program that
// takes the same lock on the file is refused with error 70 while this one
// holds it; reading the file is not hindered.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&o) noexcept : m_fd(o.m_fd), m_path(o.m_path) { o.m_fd = -1; }
    FileLock &operator=(FileLock &&o) noexcept;

    // Opens path for reading and writing and locks it; RvError when it
    // cannot be opened or another holder has it.
    void hold(const QString &path);
    // The same for a file this program may only read (no write permission,
    // a read-only medium): it is then opened for reading and locked all the
    // same, so that nobody else saves over it meanwhile.
    void holdForReading(const QString &path);
    void release();
    // The same, with the descriptor closed by a thread of its own: the last
    // close of a file already replaced frees its blocks, which for a large
    // file takes a while that nobody needs to wait for.
    void releaseInBackground();
    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }

private:
    friend QString fileops::createBeside(const QString &, FileLock &);
    friend class FileReplace;
    friend class ReadHandle;
    void take(const QString &path, bool readOnlyToo);
    int m_fd = -1;
    QString m_path;
};

// A file open for reading under a path of its own: the path reaches the
// very file this opened whatever is later renamed over, or removed from, the
// name it was opened by, so that its bytes are never another file's.
class ReadHandle {
public:
    ReadHandle() = default;
    ~ReadHandle() { close(); }
    ReadHandle(const ReadHandle &) = delete;
    ReadHandle &operator=(const ReadHandle &) = delete;
    ReadHandle(ReadHandle &&o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    ReadHandle &operator=(ReadHandle &&o) noexcept;

    // Opens path for reading; RvError as fileops::openForReading.
    void open(const QString &path);
    // The file the lock holds, opened again for reading.
    void open(const FileLock &held);
    // A file already replaced or removed is closed by a thread of its own,
    // as FileLock::releaseInBackground.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The path that reads this file; empty when none is open.
    QString path() const;
    // Whether path names the file this holds.
    bool isSameFile(const QString &path) const;

private:
    int m_fd = -1;
};

// Puts new content in the place of a file so that a failure or a crash at
// any moment leaves its old content or its new one whole, and the file
// keeps its owner, group and mode.
//
// The content is written beside the file and renamed over it, the new file
// given the old one's owner and group before a byte is written and its mode
// just before the rename. Where the folder takes no new file, or the new
// file cannot keep the owner or group (a file a group shares, saved by a
// member who does not own it), the content is written into the file itself
// once a complete copy of the old content is on the disk elsewhere; a
// failure part way puts that copy back and says so.
class FileReplace {
public:
    enum class Way { Beside, InPlace };
    // The moments of a replace, in their order; a test stops one at each.
    enum class Step {
        Made,        // beside: the new file exists with the old one's owner and group
        Written,     // beside: the content is in it
        Flushed,     // beside: and on the disk
        Moded,       // beside: it has the old file's mode
        Renamed,     // beside: it has the file's name
        Locked,      // in place: the file is locked for writing
        Copied,      // in place: the copy of the old content is whole and on the disk
        Overwritten, // in place: the new content is in the file
    };

    explicit FileReplace(const QString &target);

    // Folders for the copy of a file written in place, tried after the
    // file's own folder, in turn, when one has no room or takes no file.
    void setCopyFolders(const QStringList &folders) { m_copyFolders = folders; }
    // Runs a step another program may refuse for a while (error 70); by
    // default the step runs once.
    void setRetry(std::function<void(const std::function<void()> &)> retry) { m_retry = std::move(retry); }

    // fill(path) writes the whole new content to path. held is this
    // program's lock on the file, let go of where the replace needs the file;
    // on return it holds the file with its new content. RvError when the file
    // keeps its old content.
    void run(const std::function<void(const QString &)> &fill, FileLock &held);

    // While fill runs in place: the complete copy of the file's old content,
    // which fill reads in place of the file it overwrites; empty otherwise.
    QString oldContent() const { return m_oldContent; }

    // The way the last run took.
    Way way() const { return m_way; }

    // Called at each step; a test stops the process there, or throws to
    // fail it.
    static void setStepHook(std::function<void(Step)> hook);

    // The mark in the name of a copy made before writing in place: kept when
    // a crash stops the write, for the user to take back.
    static constexpr char kCopyMark[] = ".ravelune-before-save.";

private:
    bool makeBeside(FileLock &lock, QString &tmp);
    void replaceBeside(const std::function<void(const QString &)> &fill, FileLock &held, FileLock &lock,
                       const QString &tmp);
    void replaceInPlace(const std::function<void(const QString &)> &fill, FileLock &held);
    QString copyAside(int fd);
    bool putBack(const QString &copy);

    QString m_target;
    QStringList m_copyFolders;
    std::function<void(const std::function<void()> &)> m_retry;
    Way m_way = Way::Beside;
    QString m_oldContent;
};
