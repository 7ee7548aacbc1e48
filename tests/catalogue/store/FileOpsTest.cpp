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

#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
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
// removed; a copy some running program still writes, and anything else,
// stays.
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
        {".music.rld.Ab12Cd", "RVLD\x10\0\0 half written", 0600, true},
        {".music.rld.zzzzzz", "", 0600, true},
        {".music.rld.q9Q9q9", "RV", 0600, true},
        {".music.rld.backup", "RVLD a copy the user made", 0644, false},
        {".music.rld.Ab12C", "RVLD", 0600, false},
        {".music.rld.Ab12Cde", "RVLD", 0600, false},
        {".music.rld.Ab-2Cd", "RVLD", 0600, false},
        {"music.rld.Ab12Cd", "RVLD", 0600, false},
        {".other.rld.Ab12Cd", "RVLD", 0600, false},
        {".music.rld.Zx81Zx", "PK\3\4 someone else's", 0600, false},
    };
    for (const auto &c : cases) {
        writeFile(path(QLatin1String(c.name)), c.bytes);
        setMode(path(QLatin1String(c.name)), c.mode);
    }
    // A copy a running save holds, a link and a folder of the same pattern.
    FileLock writer;
    const QString running = fileops::createBeside(db, writer);
    writeFile(running, "RVLD being written");
    EXPECT_TRUE(lockedElsewhere(running));
    const QString link = path(QStringLiteral(".music.rld.L1nk00"));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral(".music.rld.zzzzzz"))).constData(),
                        QFile::encodeName(link).constData()), 0);
    QDir().mkdir(path(QStringLiteral(".music.rld.F0lder")));

    fileops::removeLeftoversBeside(db, "RVLD");
    for (const auto &c : cases)
        EXPECT_NE(QFileInfo::exists(path(QLatin1String(c.name))), c.removed) << c.name;
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral(".music.rld.F0lder"))).isDir());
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
