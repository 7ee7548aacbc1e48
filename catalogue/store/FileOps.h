#pragma once
#include <QByteArray>
#include <QString>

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
// Only a regular file is copied.
void copyFile(const QString &from, const QString &to);
// Copies length bytes of from, from offset on, to to (created or replaced);
// RvError when from ends sooner.
void copyRange(const QString &from, quint64 offset, quint64 length, const QString &to);
// Appends length bytes of the open file in, from offset on, to the open file
// out at its position, inside the kernel where it can; RvError when in ends
// sooner. writeback: out is flushed once complete, and the disk may start on
// each piece as soon as it is copied.
void appendRange(int in, quint64 offset, quint64 length, int out, const QString &from, const QString &to,
                 bool writeback = false);

// A new empty file in the folder of target, readable and writable by the
// owner only; the caller writes it and hands it to replaceWith.
QString createBeside(const QString &target);
// The same, locked by lock from the moment it exists, so that
// removeLeftoversBeside leaves it alone while its writer runs.
QString createBeside(const QString &target, FileLock &lock);
// Removes the files createBeside made beside target (the file a link
// leads to) that no running program holds: what a save killed part way
// left. Only owner-only files of this user whose content starts like head
// (or is shorter than head and agrees with it) are taken; errors are ignored.
void removeLeftoversBeside(const QString &target, const QByteArray &head);
// Flushes the file's data to the disk.
void syncFile(const QString &path);
// Lets the page cache drop what it holds of the file (clean pages only; a
// hint: errors are ignored). The content does not change.
void releaseCached(const QString &path);
// Gives tmp the permissions of target (or the usual ones for a new file),
// then renames tmp over target and flushes the folder entry.
void replaceWith(const QString &tmp, const QString &target);
// Writes target through a file beside it: fill writes that file, which is
// then flushed and renamed over target. A failure removes it and leaves
// target as it was.
void writeBeside(const QString &target, const std::function<void(const QString &)> &fill);
// Writes bytes to target through a file beside it and a rename.
void writeAtomically(const QString &target, const QByteArray &bytes);
// Copies from to target the same way: a failure leaves target as it was.
void copyAtomically(const QString &from, const QString &target);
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
    void take(const QString &path, bool readOnlyToo);
    int m_fd = -1;
    QString m_path;
};
