/*
 * Checks the paths helpers. join and the separator are tested first. The rest covers the per-user
 * private temporary folder under TMPDIR, which must have mode 0700 and refuse a symlink or file in
 * its place. Per-instance folders inside it are guarded by lock files and removed at shutdown, or
 * at a later start-up once their lock is free. Further tests cover the fallback when the private
 * folder cannot be made, and which files count as the program's own. TmpDirScope points TMPDIR
 * into each test's folder, and each test removes its instance folder before it ends.
 */
#include "platform/Errors.h"
#include "platform/Paths.h"

#include "support/Headless.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Trailing separators of the first part and leading ones of the second collapse into one. An empty
// first part gives the second unchanged, and "/" plus "x" gives "/x".
TEST(Paths, JoinPutsOneSeparatorBetween)
{
    const struct {
        const char *a, *b, *joined;
    } cases[] = {
        {"/tmp", "Ravelune", "/tmp/Ravelune"},
        {"/tmp/", "Ravelune", "/tmp/Ravelune"},
        {"/tmp//", "Ravelune", "/tmp/Ravelune"},
        {"/tmp", "/Ravelune", "/tmp/Ravelune"},
        {"/tmp/", "/x/y.mp3", "/tmp/x/y.mp3"},
        {"/", "x", "/x"},
        {"", "x", "x"},
        {"rel", "x", "rel/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::join(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), QString::fromLatin1(c.joined))
            << c.a << " + " << c.b;
    EXPECT_EQ(paths::separator(), QChar(u'/'));
}

namespace {

// Points TMPDIR at a folder of the test for its lifetime.
class TmpDirScope {
public:
    explicit TmpDirScope(const QString &dir) : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir)); }
    ~TmpDirScope() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

// Calls privateTemp once just to learn the name it forms from base, then returns that name under
// tmp. The folder this creates is what the tests rmdir before putting a link or a file in its
// place.
QString userFolder(const QString &tmp, const QString &base)
{
    const QString p = paths::privateTemp(base); // the name as the function makes it
    return QDir(tmp).filePath(QFileInfo(p).fileName());
}

} // namespace

class PathsTemp : public Headless {};

TEST_F(PathsTemp, PrivateTempIsAFolderOfTheUserWithMode0700)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    // The trailing "/" on TMPDIR must not appear in systemTemp's result.
    TmpDirScope scope(tmp + QStringLiteral("/"));
    EXPECT_EQ(paths::systemTemp(), tmp);

    const QString p = paths::privateTemp(QStringLiteral("Ravelune"));
    EXPECT_EQ(QFileInfo(p).absolutePath(), tmp);
    EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QStringLiteral("Ravelune-")));
    // "Ravelune-" is 9 characters, so something must follow the dash.
    EXPECT_GT(QFileInfo(p).fileName().size(), 9);
    struct stat st {};
    // lstat, not stat, so a symlink in place of the folder would show as a link rather than as its
    // target.
    ASSERT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Again: the same folder; a too open one is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0755), 0);
    // After chmod to 0755, a second call returns the same path and has set the mode back to 0700.
    EXPECT_EQ(paths::privateTemp(QStringLiteral("Ravelune")), p);
    ASSERT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathsTemp, PrivateTempRefusesASymlinkOrAFile)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    TmpDirScope scope(tmp);
    const QString link = userFolder(tmp, QStringLiteral("Linked"));
    ASSERT_TRUE(QDir().rmdir(link));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    const QString file = userFolder(tmp, QStringLiteral("Filed"));
    ASSERT_TRUE(QDir().rmdir(file));
    writeFile(file, "not a folder");

    for (const QString &base : {QStringLiteral("Linked"), QStringLiteral("Filed")}) {
        try {
            paths::privateTemp(base);
            ADD_FAILURE() << "no error for " << base.toStdString();
        } catch (const RvError &e) {
            // Both the link and the file must be refused with PermissionDenied. The checks after
            // the loop show that neither was removed or changed.
            EXPECT_EQ(e.number(), RvError::PermissionDenied) << base.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(file), QByteArray("not a folder"));

    // A temporary folder that does not exist is an error, not a crash.
    TmpDirScope missing(path(QStringLiteral("no/such/dir")));
    EXPECT_THROW(paths::privateTemp(QStringLiteral("Ravelune")), RvError);
}

namespace {

// Holds the lock of an instance's lock file, as the running instance does.
class HeldLock {
public:
    // flock takes an exclusive, non-blocking lock tied to this open file. The lock lasts until the
    // descriptor is closed, which is how release() lets the test act as an instance that has
    // ended.
    explicit HeldLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    ~HeldLock() { release(); }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

TEST_F(PathsTemp, EachInstanceHasItsOwnFolderRemovedAtShutDown)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    TmpDirScope scope(tmp);
    // The instance folder lies directly inside the private folder, and asking again returns the
    // same folder.
    const QString mine = paths::instanceTemp(QStringLiteral("Ravelune"));
    EXPECT_EQ(QFileInfo(mine).absolutePath(), paths::privateTemp(QStringLiteral("Ravelune")));
    EXPECT_EQ(paths::instanceTemp(QStringLiteral("Ravelune")), mine);
    EXPECT_TRUE(QFileInfo(mine).isDir());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another running instance's folder is left alone.
    paths::removeStaleInstances(QFileInfo(mine).absolutePath());
    EXPECT_TRUE(QFileInfo(mine).isDir());

    writeFile(paths::join(mine, QStringLiteral("Track0.mp3")), "music");
    // Removing the instance also removes its ".lock" file, and the next instanceTemp makes a
    // folder with a new name.
    paths::removeInstanceTemp(QStringLiteral("Ravelune"));
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral(".lock")));
    const QString next = paths::instanceTemp(QStringLiteral("Ravelune"));
    EXPECT_NE(next, mine);
    EXPECT_TRUE(QFileInfo(next).isDir());
    paths::removeInstanceTemp(QStringLiteral("Ravelune"));
}

TEST_F(PathsTemp, FoldersOfInstancesNoLongerRunningAreRemovedAtStartUp)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    TmpDirScope scope(tmp);
    const QString priv = paths::privateTemp(QStringLiteral("Ravelune"));
    // Each made folder holds one file, so a removed folder shows up as missing along with its
    // contents.
    auto folder = [&](const char *name) {
        const QString f = paths::join(priv, QString::fromLatin1(name));
        QDir().mkpath(f);
        writeFile(paths::join(f, QStringLiteral("Track0.mp3")), "left behind");
        return f;
    };
    const QString killed = folder("123-0000beef");            // its lock is held by nobody
    writeFile(killed + QStringLiteral(".lock"), "");
    const QString running = folder("456-0000f00d");           // its lock is held
    HeldLock held(running + QStringLiteral(".lock"));
    const QString noLock = folder("789-abcdef01");            // made before its lock file ever was
    const QString other = folder("keep");                     // not an instance's
    writeFile(paths::join(priv, QStringLiteral("notes.txt")), "mine");

    // Making this instance's folder sweeps the private folder. Folders whose lock file is free or
    // absent are removed along with that lock file. A folder with a held lock, a folder not named
    // like an instance's, and loose files are kept.
    const QString mine = paths::instanceTemp(QStringLiteral("Ravelune"));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(killed + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(noLock));
    EXPECT_TRUE(QFileInfo::exists(paths::join(running, QStringLiteral("Track0.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(paths::join(other, QStringLiteral("Track0.mp3"))));
    EXPECT_EQ(readFile(paths::join(priv, QStringLiteral("notes.txt"))), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(mine).isDir());

    // Once the other instance has ended, the next start-up removes its folder.
    held.release();
    paths::removeStaleInstances(priv);
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(mine).isDir());
    paths::removeInstanceTemp(QStringLiteral("Ravelune"));
}

TEST_F(PathsTemp, APrivateFolderThatCannotBeMadeIsReportedOnceAndAnotherIsUsed)
{
    const QString tmp = path(QStringLiteral("tmp"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    TmpDirScope scope(tmp);
    const QString link = userFolder(tmp, QStringLiteral("Hijacked"));
    ASSERT_TRUE(QDir().rmdir(link));
    ASSERT_TRUE(QFile::link(elsewhere, link));

    // The private folder's place holds a link. instanceTemp must not follow it, must not fall back
    // to tmp itself, must use another folder with mode 0700, and must leave the link's target
    // empty.
    const QString mine = paths::instanceTemp(QStringLiteral("Hijacked"));
    EXPECT_FALSE(mine.startsWith(link + u'/'));
    EXPECT_NE(QFileInfo(mine).absolutePath(), tmp);   // never the shared folder itself
    EXPECT_TRUE(QFileInfo(mine).isDir());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(mine).absolutePath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // The problem text names both the link and the folder used instead. A second call returns
    // empty, so it is reported once.
    const QString problem = paths::tempProblem();
    EXPECT_TRUE(problem.contains(link)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QFileInfo(mine).absolutePath())) << problem.toStdString();
    EXPECT_TRUE(paths::tempProblem().isEmpty());
    paths::removeInstanceTemp(QStringLiteral("Hijacked"));
}

// Only an existing regular file inside the instance or private folder counts. A missing file, a
// symlink, a subfolder, a path that climbs out with "..", a file in the shared tmp, one outside,
// and a bare relative name are all refused.
TEST_F(PathsTemp, OnlyRegularFilesInTheProgramsTemporaryFoldersAreItsOwn)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    TmpDirScope scope(tmp);
    const QString mine = paths::instanceTemp(QStringLiteral("Ravelune"));
    const QString priv = paths::privateTemp(QStringLiteral("Ravelune"));
    const QString outside = path(QStringLiteral("outside.txt"));
    writeFile(outside, "x");
    writeFile(paths::join(mine, QStringLiteral("a.tmp")), "x");
    writeFile(paths::join(priv, QStringLiteral("old.tmp")), "x");
    writeFile(paths::join(tmp, QStringLiteral("shared.tmp")), "x");
    ASSERT_TRUE(QFile::link(outside, paths::join(mine, QStringLiteral("link.tmp"))));
    QDir().mkpath(paths::join(mine, QStringLiteral("sub")));

    const struct {
        QString path;
        bool ours;
    } cases[] = {
        {paths::join(mine, QStringLiteral("a.tmp")), true},
        {paths::join(priv, QStringLiteral("old.tmp")), true},
        {paths::join(mine, QStringLiteral("gone.tmp")), false},
        {paths::join(mine, QStringLiteral("link.tmp")), false},
        {paths::join(mine, QStringLiteral("sub")), false},
        {paths::join(mine, QStringLiteral("../../shared.tmp")), false},
        {paths::join(tmp, QStringLiteral("shared.tmp")), false},
        {outside, false},
        {QStringLiteral("a.tmp"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::isPrivateTempFile(c.path, QStringLiteral("Ravelune")), c.ours) << c.path.toStdString();
    paths::removeInstanceTemp(QStringLiteral("Ravelune"));
}
