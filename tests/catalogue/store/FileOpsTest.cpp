// The file operations under the store: what is read or copied must be a
// regular file, the leftovers of killed saves, and the lock an open
// database is held with.
#include "catalogue/store/FileOps.h"
#include "catalogue/store/PWAD.h"
#include "platform/Errors.h"

#include "support/Headless.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

class FileOpsTest : public Headless {
protected:
    static bool lockedElsewhere(const QString &p)
    {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return refused;
    }
    static void setMode(const QString &p, mode_t mode) { ::chmod(QFile::encodeName(p).constData(), mode); }
};

} // namespace

// A named pipe with no writer, a device without end and a folder are
// refused at once by every reader and copier, with a message naming the
// file, and nothing is written.
TEST_F(FileOpsTest, OnlyRegularFilesAreReadOrCopied)
{
    const QString fifo = path(QStringLiteral("pipe.mp3"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString target = path(QStringLiteral("copy.mp3"));
    writeFile(target, "old");
    HangGuard guard;
    for (const QString &odd : {fifo, QStringLiteral("/dev/zero"), scratch.path()}) {
        SCOPED_TRACE(odd.toStdString());
        PWAD w;
        const std::function<void()> readers[] = {
            [&] { fileops::copyFile(odd, target); },
            [&] { fileops::copyAtomically(odd, target); },
            [&] { w.ReadWholeFile(odd); },
            [&] { w.ReadBytes(odd, 0, 0); },
            [&] { w.ReadBytes(odd, 0, 0, target); },
            [&] { w.OpenArchive(odd); },
            [&] { w.ReadLumpByName(odd, QStringLiteral("TRACK")); },
        };
        for (const auto &read : readers) {
            try {
                read();
                ADD_FAILURE() << "read without an error";
            } catch (const RvError &e) {
                EXPECT_EQ(e.number(), RvError::PathFileAccess);
                EXPECT_TRUE(e.description().contains(odd)) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(QStringLiteral("not a regular file")));
            }
            EXPECT_EQ(readFile(target), QByteArray("old"));
        }
        EXPECT_FALSE(fileops::readable(odd));
        // A lump whose data lies in such a file writes no archive.
        w.SetLumpFileRange(1, odd, 0, 0);
        EXPECT_THROW(w.WriteArchive(target), RvError);
        EXPECT_EQ(readFile(target), QByteArray("old"));
    }
    EXPECT_TRUE(fileops::readable(target));
    EXPECT_FALSE(fileops::readable(path(QStringLiteral("none"))));
    QDir folder(scratch.path());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << "no copy left beside";
}

// Beside a database, the files only a killed save of ours leaves are
// removed, whatever mode or owner the save had given them; a copy some
// running program still writes, the user's own copies (of any name and
// mode) and anything else stay.
TEST_F(FileOpsTest, LeftoversOfKilledSavesGoAndEverythingElseStays)
{
    const QString db = path(QStringLiteral("music.rld"));
    writeFile(db, "RVLD the database");
    const struct {
        const char *name;
        QByteArray bytes;
        mode_t mode;
        bool removed;
    } cases[] = {
        {".music.rld.ravelune-save.Ab12Cd", "RVLD\x10\0\0 half written", 0600, true},
        {".music.rld.ravelune-save.zzzzzz", "", 0600, true},
        {".music.rld.ravelune-save.q9Q9q9", "RV", 0600, true},
        // Killed between giving it the database's mode and the rename.
        {".music.rld.ravelune-save.M0ded0", "RVLD whole and flushed", 0644, true},
        {".music.rld.ravelune-save.M0ded1", "RVLD whole and flushed", 0664, true},
        // The user's copies, as cp -p or a umask of 077 makes them.
        {".music.rld.backup", "RVLD a copy the user made", 0600, false},
        {".music.rld.before", "RVLD a copy the user made", 0600, false},
        {".music.rld.copy01", "RVLD a copy the user made", 0600, false},
        {".music.rld.Ab12Cd", "RVLD a copy the user made", 0644, false},
        {".music.rld.ravelune-save.Ab12C", "RVLD", 0600, false},
        {".music.rld.ravelune-save.Ab12Cde", "RVLD", 0600, false},
        {".music.rld.ravelune-save.Ab-2Cd", "RVLD", 0600, false},
        {"music.rld.ravelune-save.Ab12Cd", "RVLD", 0600, false},
        {".other.rld.ravelune-save.Ab12Cd", "RVLD", 0600, false},
        {".music.rld.ravelune-save.Zx81Zx", "PK\3\4 someone else's", 0600, false},
        // The copy kept from before a write in place is the user's to take back.
        {".music.rld.ravelune-before-save.Ab12Cd", "RVLD", 0600, false},
    };
    for (const auto &c : cases) {
        writeFile(path(QLatin1String(c.name)), c.bytes);
        setMode(path(QLatin1String(c.name)), c.mode);
    }
    // Where this is root, a save's copy may already have the database's owner.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(path(QStringLiteral(".music.rld.ravelune-save.M0ded1"))).constData(), 4242, 4242), 0);
    // A copy a running save holds, a link and a folder of the same pattern.
    FileLock writer;
    const QString running = fileops::createBeside(db, writer);
    writeFile(running, "RVLD being written");
    EXPECT_TRUE(lockedElsewhere(running));
    const QString link = path(QStringLiteral(".music.rld.ravelune-save.L1nk00"));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral(".music.rld.ravelune-save.zzzzzz"))).constData(),
                        QFile::encodeName(link).constData()), 0);
    QDir().mkdir(path(QStringLiteral(".music.rld.ravelune-save.F0lder")));

    fileops::removeLeftoversBeside(db, "RVLD");
    for (const auto &c : cases)
        EXPECT_NE(QFileInfo::exists(path(QLatin1String(c.name))), c.removed) << c.name;
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral(".music.rld.ravelune-save.F0lder"))).isDir());
    EXPECT_EQ(readFile(db), QByteArray("RVLD the database"));

    // Once its writer is gone it is a leftover too, found beside the file a
    // link to the database leads to; a link of the pattern is never followed.
    writer.release();
    const QString sub = path(QStringLiteral("sub"));
    QDir().mkdir(sub);
    const QString dbLink = sub + QStringLiteral("/music.rld");
    ASSERT_EQ(::symlink(QFile::encodeName(db).constData(), QFile::encodeName(dbLink).constData()), 0);
    fileops::removeLeftoversBeside(dbLink, "RVLD");
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// The writers beside a target lock their copy from its making to its
// rename, and leave nothing behind.
TEST_F(FileOpsTest, CopiesBesideAreLockedWhileWritten)
{
    const QString target = path(QStringLiteral("page.htm"));
    bool locked = false;
    fileops::writeBeside(target, [&](const QString &tmp) {
        locked = lockedElsewhere(tmp);
        writeFile(tmp, "new");
    });
    EXPECT_TRUE(locked);
    EXPECT_EQ(readFile(target), QByteArray("new"));
    EXPECT_THROW(fileops::writeBeside(target, [](const QString &tmp) {
                     writeFile(tmp, "half");
                     throw RvError(RvError::DiskFull, QStringLiteral("Disk full"));
                 }),
                 RvError);
    EXPECT_EQ(readFile(target), QByteArray("new"));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A file this program may only read is held all the same, and keeps other
// holders out; the lock that saving takes still needs write access.
TEST_F(FileOpsTest, AReadOnlyFileIsHeldForReading)
{
    const QString folder = path(QStringLiteral("ro"));
    QDir().mkdir(folder);
    const QString db = folder + QStringLiteral("/music.rld");
    writeFile(db, "RVLD");
    ReadOnlyPath ro(folder);
    if (!ro.ok())
        GTEST_SKIP() << ro.why.toStdString();
    FileLock held;
    EXPECT_THROW(held.hold(db), RvError);
    held.holdForReading(db);
    EXPECT_TRUE(held.held());
    FileLock other;
    try {
        other.holdForReading(db);
        ADD_FAILURE() << "held twice";
    } catch (const RvError &e) {
        EXPECT_EQ(e.number(), RvError::PermissionDenied);
    }
    held.release();
    other.holdForReading(db);
    EXPECT_TRUE(other.held());
}

// A lock released in the background is given up soon after, not kept for
// the life of the program, and the holder lets go of it at once.
TEST_F(FileOpsTest, ALockReleasedInTheBackgroundIsGivenUp)
{
    const QString db = path(QStringLiteral("music.rld"));
    writeFile(db, "RVLD");
    FileLock held;
    held.hold(db);
    ASSERT_TRUE(lockedElsewhere(db));
    held.releaseInBackground();
    EXPECT_FALSE(held.held());
    EXPECT_TRUE(held.path().isEmpty());
    bool given = false;
    for (int i = 0; i < 500 && !given; ++i) {
        given = !lockedElsewhere(db);
        if (!given)
            ::usleep(10000);
    }
    EXPECT_TRUE(given);
}

// A range appended to a file that is flushed afterwards goes in pieces the
// disk may start on early: each piece lands where it belongs, the file's
// own position ends after it, and a source that ends too soon is refused
// either way.
TEST_F(FileOpsTest, ARangeAppendedInPiecesLandsWhole)
{
    // Every 4 KiB block of the source carries its number, so a piece put
    // in the wrong place shows.
    const qint64 blocks = (qint64(70) << 20) / 4096 + 3;
    QByteArray source(int(blocks * 4096), '\0');
    for (qint64 b = 0; b < blocks; ++b)
        snprintf(source.data() + b * 4096, 32, "block %lld", static_cast<long long>(b));
    const QString from = path(QStringLiteral("source.bin"));
    writeFile(from, source);
    const quint64 offset = 4096 * 2 + 17, length = quint64(source.size()) - offset - 100;
    for (const bool writeback : {false, true}) {
        SCOPED_TRACE(writeback ? "flushed afterwards" : "plain");
        const QString to = path(QStringLiteral("target.bin"));
        QFile in(from), out(to);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write("head"), 4);
        ASSERT_TRUE(out.flush());
        fileops::appendRange(in.handle(), offset, length, out.handle(), from, to, writeback);
        EXPECT_EQ(::lseek(out.handle(), 0, SEEK_CUR), off_t(4 + length));
        EXPECT_THROW(fileops::appendRange(in.handle(), offset, quint64(source.size()), out.handle(), from, to, writeback),
                     RvError);
        out.close();
        QFile back(to);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        const QByteArray got = back.readAll();
        ASSERT_GE(got.size(), qsizetype(4 + length));
        EXPECT_TRUE(got.startsWith("head"));
        EXPECT_TRUE(got.mid(4, qsizetype(length)) == source.mid(qsizetype(offset), qsizetype(length)));
    }
}

// Letting a file's cached pages go (before a save replaces it) changes
// nothing of it, and a path with no file is no error.
TEST_F(FileOpsTest, ReleasingCachedPagesKeepsTheFile)
{
    const QString file = path(QStringLiteral("kept.bin"));
    const QByteArray bytes = QByteArray("first part ") + QByteArray(1 << 20, 'x') + "last part";
    writeFile(file, bytes);
    fileops::releaseCached(file);
    fileops::releaseCached(path(QStringLiteral("missing.bin")));
    fileops::releaseCached(path(QString()));
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(back.readAll() == bytes);
}

namespace {

// Users of a group that shares a database; only root can act as them.
constexpr uid_t kOwner = 4241, kMember = 4242, kThird = 4244;
constexpr gid_t kGroup = 4243;

const QByteArray kOld = QByteArray("RVLD the old content ") + QByteArray(3000, 'o');
const QByteArray kNew = QByteArray("RVLD the new content ") + QByteArray(9000, 'n');

// A database file with the old content in a folder of its own, and a
// folder for the copies of a write in place, both reachable by the users
// of the tests.
class ReplaceTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        copies = path(QStringLiteral("copies"));
        QDir().mkdir(copies);
        ::chmod(QFile::encodeName(copies).constData(), 0777);
        openToOthers(copies);
    }
    void TearDown() override
    {
        // A folder made read-only for a non-root run is writable again, so
        // the scratch folder goes.
        for (const QString &f : std::as_const(folders))
            ::chmod(QFile::encodeName(f).constData(), 0755);
        Headless::TearDown();
    }

    // A fresh folder holding the database with the old content.
    QString database(const QString &name)
    {
        const QString folder = path(name);
        QDir().mkdir(folder);
        folders << folder;
        const QString db = folder + QStringLiteral("/music.rld");
        writeFile(db, kOld);
        return db;
    }

    // The database's folder is one its saver may not write, the file one
    // it may: for root the saver is another user, the folder root's.
    const OtherUser *readOnlyFolder(const QString &db)
    {
        const QString folder = QFileInfo(db).absolutePath();
        openToOthers(folder);
        if (::geteuid() == 0) {
            give(db, kMember, kMember, 0644);
            give(folder, 0, 0, 0755);
            return &member;
        }
        give(folder, ::geteuid(), ::getegid(), 0555);
        return nullptr;
    }

    // Replaces db's content with kNew in a child process as user; the child
    // answers the way the replace took (0 beside, 1 in place), or 2 with the
    // error in said.
    ChildEnd replace(const QString &db, const OtherUser *user, const std::function<void(FileReplace::Step)> &hook = {},
                     off_t limit = 0)
    {
        return inChild(
            [&](QString &said) {
                FileReplace::setStepHook(hook);
                FileReplace r(db);
                r.setCopyFolders({copies});
                FileLock held;
                try {
                    r.run([](const QString &to) {
                        QFile f(to);
                        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kNew) != kNew.size() || !f.flush())
                            throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error writing '%1'").arg(to));
                    }, held);
                } catch (const RvError &e) {
                    said = e.description();
                    return 2;
                }
                return r.way() == FileReplace::Way::Beside ? 0 : 1;
            },
            user, limit);
    }

    // Everything in folder, hidden files too.
    static QStringList listing(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QString copies;
    QStringList folders;
    OtherUser member{kMember, kMember, {kGroup}};
};

} // namespace

// A replace keeps the file's owner, group and mode: beside and renamed over
// where the new file can take them, else in place (a folder its saver may
// not write, a file of another owner shared by a group); either way the
// file holds the new content and nothing is left beside it or in the
// copies' folder.
TEST_F(ReplaceTest, TheFileKeepsItsOwnerGroupAndMode)
{
    const bool root = ::geteuid() == 0;
    const OtherUser self = thisUser();
    const OtherUser third{kThird, kThird, {kGroup}};
    struct Case {
        const char *name;
        bool rootOnly;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t folderMode;
        const OtherUser *saver;
        FileReplace::Way way;
    };
    const Case cases[] = {
        {"the saver's own file", false, self.uid, self.gid, 0640, 0755, nullptr, FileReplace::Way::Beside},
        {"a file of another owner saved by root", true, kOwner, kGroup, 0664, 0755, nullptr, FileReplace::Way::Beside},
        {"the saver's file of a group it is in", true, kMember, kGroup, 0664, 0777, &member, FileReplace::Way::Beside},
        {"a group's file saved by a member who is not its owner", true, kOwner, kGroup, 0664, 0777, &member,
         FileReplace::Way::InPlace},
        {"the same saved by another member", true, kOwner, kGroup, 0660, 0777, &third, FileReplace::Way::InPlace},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && !root)
            continue; // only root can act as the users of a group
        const QString db = database(QStringLiteral("case%1").arg(i++));
        openToOthers(QFileInfo(db).absolutePath());
        give(QFileInfo(db).absolutePath(), 0, kGroup, c.folderMode); // not root: the mode alone
        give(db, c.owner, c.group, c.mode);
        const Kept before = keptOf(db);
        const ChildEnd end = replace(db, c.saver);
        ASSERT_EQ(end.rc, int(c.way)) << end.said.toStdString();
        const Kept after = keptOf(db);
        EXPECT_EQ(readFile(db), kNew);
        EXPECT_EQ(after.uid, c.owner);
        EXPECT_EQ(after.gid, c.group);
        EXPECT_EQ(after.mode, c.mode);
        EXPECT_EQ(after.ino == before.ino, c.way == FileReplace::Way::InPlace);
        EXPECT_EQ(listing(QFileInfo(db).absolutePath()), QStringList{QStringLiteral("music.rld")});
        EXPECT_TRUE(listing(copies).isEmpty());
    }

    // A folder its saver may not write, a file it may.
    const QString db = database(QStringLiteral("ro"));
    const OtherUser *saver = readOnlyFolder(db);
    const Kept before = keptOf(db);
    const ChildEnd end = replace(db, saver);
    ASSERT_EQ(end.rc, int(FileReplace::Way::InPlace)) << end.said.toStdString();
    EXPECT_EQ(readFile(db), kNew);
    EXPECT_EQ(keptOf(db).ino, before.ino);
    EXPECT_EQ(keptOf(db).mode, before.mode);
    EXPECT_EQ(listing(QFileInfo(db).absolutePath()), QStringList{QStringLiteral("music.rld")});
    EXPECT_TRUE(listing(copies).isEmpty());
}

// A save killed at any step of its replace leaves the file with its old or
// its new content; what it left beside the file is found and removed, the
// user's own copies stay, and a write in place killed part way leaves a
// whole copy of the old content.
TEST_F(ReplaceTest, AReplaceKilledAtEachStepLeavesTheOldOrTheNewContent)
{
    using Step = FileReplace::Step;
    struct Case {
        Step step;
        bool inPlace;
        QByteArray content;  // the file's after the kill
        bool copyKept;       // a copy of the old content stays for the user
    };
    const Case cases[] = {
        {Step::Made, false, kOld, false},       {Step::Written, false, kOld, false},
        {Step::Flushed, false, kOld, false},    {Step::Moded, false, kOld, false},
        {Step::Renamed, false, kNew, false},    {Step::Locked, true, kOld, false},
        {Step::Copied, true, kOld, true},       {Step::Overwritten, true, kNew, true},
    };
    const QStringList userCopies{QStringLiteral(".music.rld.backup"), QStringLiteral(".music.rld.before"),
                                 QStringLiteral(".music.rld.copy01")};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "killed at step " << int(c.step));
        const QString db = database(QStringLiteral("kill%1").arg(i++));
        const QString folder = QFileInfo(db).absolutePath();
        for (const QString &name : userCopies) {
            writeFile(folder + u'/' + name, kOld);
            ::chmod(QFile::encodeName(folder + u'/' + name).constData(), 0600);
        }
        const OtherUser *saver = c.inPlace ? readOnlyFolder(db) : nullptr;
        const ChildEnd end = replace(db, saver, [&](Step s) {
            if (s == c.step)
                ::raise(SIGKILL);
        });
        ASSERT_EQ(end.rc, -1) << "the child was not killed: " << end.said.toStdString();
        fileops::removeLeftoversBeside(db, "RVLD");
        EXPECT_EQ(readFile(db), c.content);
        EXPECT_EQ(listing(folder), QStringList{userCopies} << QStringLiteral("music.rld"));
        for (const QString &name : userCopies)
            EXPECT_EQ(readFile(folder + u'/' + name), kOld) << name.toStdString();
        const QStringList kept = listing(copies);
        if (c.copyKept) {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_TRUE(kept.front().startsWith(QStringLiteral("music.rld.ravelune-before-save.")));
            EXPECT_EQ(readFile(copies + u'/' + kept.front()), kOld);
        } else {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();
        }
        for (const QString &name : kept)
            QFile::remove(copies + u'/' + name);
    }
}

// A write in place that fails part way puts the old content back, says so,
// and leaves no copy; one that fails before it wrote leaves the file as it
// was.
TEST_F(ReplaceTest, AWriteInPlaceThatFailsPutsTheOldContentBack)
{
    using Step = FileReplace::Step;
    struct Case {
        const char *name;
        std::function<void(Step)> hook;
        off_t limit;
        bool putBack;  // the message says the file was put back
    };
    const auto failAt = [](Step at) {
        return [at](Step s) {
            if (s == at)
                throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error writing"));
        };
    };
    const Case cases[] = {
        {"the flush after the write fails", failAt(Step::Overwritten), 0, true},
        // Room for the copy of the old content, not for the new.
        {"the disk fills part way", {}, off_t(kOld.size() + 100), true},
        {"a failure before the write", failAt(Step::Copied), 0, false},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString db = database(QStringLiteral("fail%1").arg(i++));
        const OtherUser *saver = readOnlyFolder(db);
        const Kept before = keptOf(db);
        const ChildEnd end = replace(db, saver, c.hook, c.limit);
        ASSERT_EQ(end.rc, 2);
        EXPECT_EQ(end.said.endsWith(QStringLiteral(".  The file was put back as it was before the save")), c.putBack)
            << end.said.toStdString();
        EXPECT_EQ(readFile(db), kOld);
        EXPECT_EQ(keptOf(db).ino, before.ino);
        EXPECT_EQ(listing(QFileInfo(db).absolutePath()), QStringList{QStringLiteral("music.rld")});
        EXPECT_TRUE(listing(copies).isEmpty());
    }
}

// A copy that fails (a full disk, a file size limit) takes back what it
// wrote: a file it made goes, a file it replaced is left empty, a device is
// left alone.
TEST_F(FileOpsTest, AFailedCopyTakesBackWhatItWrote)
{
    const QByteArray bytes = QByteArray(1 << 20, 'x');
    const QString from = path(QStringLiteral("big.rld"));
    writeFile(from, bytes);
    const QString made = path(QStringLiteral("made.tmp"));
    const QString there = path(QStringLiteral("there.tmp"));
    writeFile(there, "an older file");
    struct Case {
        const char *name;
        std::function<void()> copy;
        QString target;
        bool stays;  // left empty rather than removed
    };
    const Case cases[] = {
        {"a new copy", [&] { fileops::copyFile(from, made); }, made, false},
        {"a copy over a file", [&] { fileops::copyFile(from, there); }, there, true},
        {"a range", [&] { fileops::copyRange(from, 10, quint64(bytes.size()) - 10, made); }, made, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = inChild(
            [&](QString &said) {
                try {
                    c.copy();
                } catch (const RvError &e) {
                    said = e.description();
                    return 1;
                }
                return 0;
            },
            nullptr, 64 << 10);
        EXPECT_EQ(end.rc, 1) << "the copy went through";
        EXPECT_EQ(QFileInfo::exists(c.target), c.stays);
        if (c.stays)
            EXPECT_EQ(QFileInfo(c.target).size(), 0);
    }
    // The program never removes a device it was given as the target.
    try {
        fileops::copyFile(from, QStringLiteral("/dev/full"));
        ADD_FAILURE() << "copied to a full device";
    } catch (const RvError &e) {
        EXPECT_EQ(e.number(), RvError::DiskFull);
    }
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));

    // A small file system that fills: its room is free again.
    if (::geteuid() != 0)
        return; // only root mounts one; the file size limit above stands in
    const QString small = path(QStringLiteral("small"));
    QDir().mkdir(small);
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "root may not mount here: " << std::strerror(errno);
    struct statvfs empty {}, after {};
    ::statvfs(QFile::encodeName(small).constData(), &empty);
    try {
        fileops::copyFile(from, small + QStringLiteral("/copy.tmp"));
        ADD_FAILURE() << "copied more than there is room for";
    } catch (const RvError &e) {
        EXPECT_EQ(e.number(), RvError::DiskFull) << e.description().toStdString();
    }
    ::statvfs(QFile::encodeName(small).constData(), &after);
    EXPECT_EQ(after.f_bfree, empty.f_bfree);
    EXPECT_TRUE(QDir(small).isEmpty());
    ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
}
