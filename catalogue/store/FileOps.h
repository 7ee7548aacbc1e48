#pragma once
#include <QByteArray>
#include <QString>

// File operations the database and statistics files need beyond the lump
// archive: a kernel file copy, replacing a file in one step so that a crash
// leaves the old or the new file, and the advisory lock that holds an open
// database. Failures raise RvError with the program's numbers (70 when the
// file is locked or access is denied).
namespace fileops {

// Copies from to to (created or replaced) inside the kernel: a reflink where
// the file system offers one, else copy_file_range, else read and write.
void copyFile(const QString &from, const QString &to);

// A new empty file in the folder of target, readable and writable by the
// owner only; the caller writes it and hands it to replaceWith.
QString createBeside(const QString &target);
// Flushes the file's data to the disk.
void syncFile(const QString &path);
// Gives tmp the permissions of target (or the usual ones for a new file),
// then renames tmp over target and flushes the folder entry.
void replaceWith(const QString &tmp, const QString &target);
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
    void release();
    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
