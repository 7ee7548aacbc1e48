/*
 * Helpers that put a test's own process, or a forked child, into unusual conditions: a named pipe,
 * an alarm against hangs, paths that cannot be written, a changed current folder, another user's
 * ids or a file size limit. Each guard class undoes in its destructor what its constructor did, so
 * the condition holds for one scope only. inChild forks, lets the child change its ids and limits
 * before it runs the function, sends the child's text back through a pipe, then reaps the child.
 * openToOthers needs RAVELUNE_TEST_ROOT to bound its walk up the folder tree and does nothing when
 * it is unset.
 */
#include "OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// alarm replaces any pending alarm and the destructor's alarm(0) cancels whatever is pending, so
// two guards alive at once do not stack; a seconds of 0 sets no alarm at all.
HangGuard::HangGuard(unsigned seconds) { ::alarm(seconds); }

HangGuard::~HangGuard() { ::alarm(0); }

ReadOnlyPath::ReadOnlyPath(const QString &path) : m_path(path)
{
    const QByteArray p = QFile::encodeName(path);
    // A process that is not root is held back by permission bits, so chmod alone makes the path
    // read-only and no mount is needed.
    if (::geteuid() != 0) {
        setModes(true);
        m_ok = true;
        return;
    }
    // Bind-mounting the path onto itself makes a mount point of it, which can then be remounted
    // read-only without touching the file system below.
    if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0) {
        why = QStringLiteral("root may not mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Set before the remount so that the destructor still detaches the bind mount when the
    // read-only remount fails.
    m_mounted = true;
    // The read-only flag cannot be given with the first bind; it takes this second, remounting
    // call on the same target.
    if (::mount(nullptr, p.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = QStringLiteral("no read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_ok = true;
}

ReadOnlyPath::~ReadOnlyPath()
{
    // MNT_DETACH unmounts lazily, so a file still open under the path does not keep the mount from
    // going.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    else if (m_ok)
        setModes(false);
}

void ReadOnlyPath::setModes(bool readOnly)
{
    const auto set = [](const QString &p, mode_t mode) { ::chmod(QFile::encodeName(p).constData(), mode); };
    // The modes are fixed values, not the earlier ones: a file that was 0600 comes back as 0644.
    // For a folder only its plain and hidden files are changed, symlinks and subfolders are not,
    // and the folder itself gets 0555 or 0755.
    if (!QFileInfo(m_path).isDir()) {
        set(m_path, readOnly ? 0444 : 0644);
        return;
    }
    for (const QFileInfo &fi : QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        set(fi.filePath(), readOnly ? 0444 : 0644);
    set(m_path, readOnly ? 0555 : 0755);
}

// The earlier current folder is taken before the change so that the destructor can go back to it.
CurrentFolder::CurrentFolder(const QString &folder) : m_before(QDir::currentPath()) { QDir::setCurrent(folder); }

CurrentFolder::~CurrentFolder() { QDir::setCurrent(m_before); }

// Returns rc -1 when no pipe or no child can be made, the child's exit code from 0 to 255 when it
// exits, and -1 when a signal ends it.
ChildEnd inChild(const std::function<int(QString &said)> &fn, const OtherUser *user, off_t limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, QStringLiteral("no pipe")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (user) {
            // The groups are set before the gid and the gid before the uid, because once the uid
            // is dropped the process may change neither; any failure ends the child with 254
            // before fn runs.
            std::vector<gid_t> groups{user->gid};
            groups.insert(groups.end(), user->groups.begin(), user->groups.end());
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0
                || ::setresuid(user->uid, user->uid, user->uid) != 0)
                ::_exit(254);
        }
        if (limit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{rlim_t(limit), rlim_t(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
                ::_exit(253);
        }
        // rc stays 255 when fn throws; said then holds the exception's text.
        int rc = 255;
        QString said;
        try {
            rc = fn(said);
        } catch (const std::exception &e) {
            said = QString::fromLocal8Bit(e.what());
        }
        // The text is written only after fn has returned; a failed write turns rc into 252.
        const QByteArray b = said.toUtf8();
        if (::write(pipeFds[1], b.constData(), size_t(b.size())) < 0)
            rc = 252;
        ::_exit(rc);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, read returns 0 once the child exits; reading the pipe
    // before waitpid keeps a child with a long text from blocking on a full pipe.
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    // A failed fork is only reported here, after the pipe's ends have been closed.
    if (pid < 0)
        return {-1, QStringLiteral("no child")};
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // WIFEXITED is false when a signal ended the child, for example SIGALRM, and that gives rc -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(got)};
}

void openToOthers(const QString &path)
{
    const QString root = QDir::cleanPath(QString::fromLocal8Bit(qgetenv("RAVELUNE_TEST_ROOT")));
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walks from path up one folder at a time, adding read and search for group and others (0055)
    // to each folder; files are passed over. With root /r and path /r/a/f, f is skipped and /r/a
    // and /r change, then the loop stops at /r.
    while (!root.isEmpty() && p.startsWith(root)) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            ::chmod(QFile::encodeName(p).constData(), (st.st_mode & 07777) | 0055);
        if (p == root)
            break;
        p = QFileInfo(p).absolutePath();
    }
}

OtherUser thisUser()
{
    OtherUser u{::geteuid(), ::getegid()};
    // getgroups with 0 returns only the count; the second call fills the vector, and a count that
    // differs from it leaves groups empty.
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> all(size_t(std::max(n, 0)));
    if (n > 0 && ::getgroups(n, all.data()) == n)
        for (gid_t g : all)
            if (g != u.gid)
                u.groups.push_back(g);
    return u;
}

Kept keptOf(const QString &p)
{
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    // The mode is masked down to permission and special bits; when stat fails every field is 0,
    // since st starts zeroed.
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

// chown comes before chmod because a chown can clear set-user-id and set-group-id bits, which the
// chmod then sets again.
void give(const QString &p, uid_t uid, gid_t gid, mode_t mode)
{
    ::chown(QFile::encodeName(p).constData(), uid, gid);
    ::chmod(QFile::encodeName(p).constData(), mode);
}
