#pragma once
// Files that are not what a reader expects, files and folders that cannot
// be written and a current folder of the test's choice, for the tests of what
// the program does with them.
#include <QString>

#include <functional>
#include <vector>
#include <sys/types.h>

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

// Another user for a child process: its user id, its own group and its
// other groups. Ids need no entry in the user database.
struct OtherUser {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups = {};
};

// How a child process ended: what its function returned (0 to 255, or -1
// when the child did not end by itself) and the text it left in said.
struct ChildEnd {
    int rc;
    QString said;
};
// Runs fn in a child process. With user, the child first becomes that user
// (only root can; the caller checks). limit: when not 0, the child may
// write no file larger than this (and is not stopped for trying), as on a
// disk that fills.
ChildEnd inChild(const std::function<int(QString &said)> &fn, const OtherUser *user = nullptr, off_t limit = 0);

// Lets every user pass through the folders from path up to the test
// program's own root folder, so a child running as another user reaches
// the files the test made for it.
void openToOthers(const QString &path);

// The ids of this process's user, its group and its other groups.
OtherUser thisUser();

// What a write over a file must keep of it: its owner, group and mode, and
// the file itself (its inode) where it is written in place.
struct Kept {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    ino_t ino;
};
Kept keptOf(const QString &p);
// Gives p the owner, group and mode (a test running as root; otherwise
// what the process may give).
void give(const QString &p, uid_t uid, gid_t gid, mode_t mode);
