#pragma once
// Files that are not what a reader expects, files and folders that cannot
// be written and a current folder of the test's choice, for the tests of what
// the program does with them.
#include <QString>

// Makes a named pipe at path; false when the file system has none.
bool makeFifo(const QString &path);

// Ends the test process (SIGALRM) when the scope is not left within
// seconds: a reader that waits on a pipe fails the test instead of
// hanging it.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20);
    ~HangGuard();
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;
};

// Makes an existing file, or a folder with its files, impossible to write
// for this process until the object goes: by permission bits when the
// process is not root, else by a read-only bind mount over it, since root
// writes through permission bits. ok() is false (with the reason in why)
// when neither works here; the test then skips.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString &path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath &) = delete;
    ReadOnlyPath &operator=(const ReadOnlyPath &) = delete;
    bool ok() const { return m_ok; }
    QString why;

private:
    void setModes(bool readOnly);
    QString m_path;
    bool m_ok = false;
    bool m_mounted = false;
};

// The process's current folder is folder until the object goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString &folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    QString m_before;
};
