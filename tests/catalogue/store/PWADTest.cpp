/*
 * Tests PWAD as writer and reader of a binary archive. The layout is a 4-byte header, the
 * directory offset as 8 little-endian bytes, every lump's bytes back to back from byte 12, then a
 * 4-byte lump count and one 24-byte entry per lump (8-byte position, 8-byte size, name cut or
 * NUL-padded to 8 bytes). Lumps are built with SetLumpField(value, field, lump), where field 1 of
 * lump 0 takes the count and fields 1, 2, 3 and 5 of a lump are its position, size, name and data,
 * or with SetLumpFileRange and SetLumpData, and are then written by WriteArchive. OpenArchive
 * loads the directory that LumpCount, LumpName and GetLumpField(field, lump) read.
 */
#include "catalogue/store/PWAD.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include "support/Headless.h"

#include <QFileInfo>
#include <QtEndian>

#include <functional>

#include <unistd.h>

namespace {

// Four bytes of v in little-endian order, as the archive stores the lump count.
QByteArray u32le(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray u64le(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(v, b.data());
    return b;
}

// One 24-byte directory entry: position and size as 8 little-endian bytes each, then the name
// padded with NULs or cut to exactly 8 bytes.
QByteArray entry(quint64 pos, quint64 size, const char *name)
{
    return u64le(pos) + u64le(size) + QByteArray(name).leftJustified(8, '\0', true);
}

// An archive written by hand, for damaged variants.
QByteArray archive(const char *header, quint64 dirOffset, const QByteArray &data, const QByteArray &dir)
{
    // Only the first 4 bytes of header are used, and the offset is written as given, so it need
    // not match where the directory really lies.
    return QByteArray(header, 4) + u64le(dirOffset) + data + dir;
}

} // namespace

class PWADTest : public Headless {};

TEST_F(PWADTest, LumpsLieBackToBackFromByte12InTheFixedLayout)
{
    PWAD w;
    w.ClearLumps();
    // Lump 0's field 1 is set to the lump count before the lumps are filled.
    w.SetLumpField(qint64(2), 1, 0);
    w.SetLumpField(QByteArray("ABCDE"), 5, 1);
    w.SetLumpField(QByteArray("Five"), 3, 1);
    w.SetLumpField(QByteArray("1234567"), 5, 2);
    w.SetLumpField(QByteArray("CATALOGUE"), 3, 2); // cut to 8 characters
    const QString p = path(QStringLiteral("db.rld"));
    w.WriteArchive(p);

    // The directory starts at 12 + 5 + 7 = 24, and the lumps sit at 12 and 17 with sizes 5 and 7.
    const QByteArray expected = QByteArray("RVLD") + u64le(24) + "ABCDE" + "1234567" + u32le(2)
        + entry(12, 5, "Five") + entry(17, 7, "CATALOGU");
    EXPECT_EQ(readFile(p), expected);

    PWAD r;
    r.OpenArchive(p);
    ASSERT_EQ(r.LumpCount(), 2);
    EXPECT_EQ(r.GetLumpField(1, 1), 12u);
    EXPECT_EQ(r.GetLumpField(2, 1), 5u);
    EXPECT_EQ(r.GetLumpField(1, 2), 17u);
    EXPECT_EQ(r.GetLumpField(2, 2), 7u);
    EXPECT_EQ(r.LumpName(2), QStringLiteral("CATALOGU"));
    EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("Five")), QByteArray("ABCDE"));
    EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("CATALOGU")), QByteArray("1234567"));
    // An unknown name raises RvError rather than returning empty bytes.
    EXPECT_THROW(r.ReadLumpByName(p, QStringLiteral("None")), RvError);
    // Names are found whatever the letter case of either side.
    const struct {
        const char *name, *data;
    } byName[] = {{"five", "ABCDE"}, {"FIVE", "ABCDE"}, {"fIvE", "ABCDE"}, {"catalogu", "1234567"}, {"CataLogu", "1234567"}};
    for (const auto &c : byName) {
        QByteArray got;
        EXPECT_NO_THROW(got = r.ReadLumpByName(p, QLatin1String(c.name))) << c.name;
        EXPECT_EQ(got, QByteArray(c.data)) << c.name;
    }
    // Reading lump 3 of two, lump 0, or field 3 of a lump each raises RvError.
    EXPECT_THROW(r.GetLumpField(1, 3), RvError);
    EXPECT_THROW(r.GetLumpField(1, 0), RvError);
    EXPECT_THROW(r.GetLumpField(3, 1), RvError);
}

TEST_F(PWADTest, EmptyArchiveAndOtherHeaders)
{
    // With no lumps set, the file is just the chosen header, a directory offset of 12 and a zero
    // count.
    PWAD w(QStringLiteral("RVLS"));
    const QString p = path(QStringLiteral("s.rls"));
    w.WriteArchive(p);
    EXPECT_EQ(readFile(p), QByteArray("RVLS") + u64le(12) + u32le(0));
    w.OpenArchive(p);
    EXPECT_EQ(w.LumpCount(), 0);
    // An "RVLD" reader refuses it.
    PWAD db;
    // A default PWAD writes and expects RVLD, so this RVLS archive is refused.
    EXPECT_THROW(db.OpenArchive(p), RvError);
}

TEST_F(PWADTest, FileRangeLumpsAreStreamedAndRoundTrip)
{
    QByteArray music(3 * (1 << 20) + 123, '\0'); // more than one copy buffer
    for (int i = 0; i < music.size(); ++i)
        music[i] = char((i * 131 + 7) & 0xff);
    const QString src = path(QStringLiteral("music.bin"));
    writeFile(src, music);

    PWAD w;
    w.SetLumpField(qint64(3), 1, 0);
    // Lump 1 is the source file's bytes from 100 up to size - 100, copied from disk when the
    // archive is written; LumpDataSize already reports that length before any write.
    w.SetLumpFileRange(1, src, 100, quint64(music.size()) - 200);
    w.SetLumpField(QByteArray("F1"), 3, 1);
    // A zero-length range gives an empty lump.
    w.SetLumpFileRange(2, src, 0, 0);
    w.SetLumpField(QByteArray("F2"), 3, 2);
    const QByteArray cat("Title=x\n");
    w.SetLumpField(cat, 5, 3);
    w.SetLumpField(QByteArray("CF"), 3, 3);
    EXPECT_EQ(w.LumpDataSize(1), quint64(music.size()) - 200);
    const QString p = path(QStringLiteral("db.rld"));
    w.WriteArchive(p);

    PWAD r;
    r.OpenArchive(p);
    ASSERT_EQ(r.LumpCount(), 3);
    EXPECT_EQ(r.GetLumpField(1, 1), 12u);
    // Lump 2 starts right after lump 1's streamed bytes: 12 + (size - 200).
    EXPECT_EQ(r.GetLumpField(1, 2), 12u + quint64(music.size()) - 200);
    EXPECT_EQ(r.GetLumpField(2, 2), 0u);
    // Lump 2 is empty, so lump 3 starts where it does.
    EXPECT_EQ(r.GetLumpField(1, 3), r.GetLumpField(1, 2));
    EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("CF")), cat);
    EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("F1")), music.mid(100, music.size() - 200));

    const QString out = path(QStringLiteral("out.mp3"));
    writeFile(out, QByteArray(10 << 20, 'x')); // replaced, not appended to
    // Given a target path, ReadBytes writes the range into that file, truncating the 10 MiB
    // already there.
    r.ReadBytes(p, r.GetLumpField(1, 1), r.GetLumpField(2, 1), out);
    EXPECT_EQ(readFile(out), music.mid(100, music.size() - 200));
}

// A lump given as runs of shared buffers and made bytes is written as the
// runs joined, in order, whether the write is flushed or not; the lumps
// after it lie where they should.
TEST_F(PWADTest, LumpsOfRunsAreWrittenAsTheirBytesJoined)
{
    QByteArray big((8 << 20) + 4099, '\0'); // large enough that a write may take part of it
    quint32 x = 1; // bytes that do not repeat
    for (char &c : big) {
        // A linear congruential step; its top byte fills each position.
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const QByteArray small("alpha\nbeta\ngamma\n");
    const struct {
        const char *what;
        std::function<ByteRuns()> make;
        QByteArray bytes;
    } cases[] = {
        {"empty", [] { return ByteRuns(); }, QByteArray()},
        {"a whole buffer", [&] { return ByteRuns(small); }, small},
        {"parts and made bytes", [&] {
             ByteRuns r;
             // share registers a buffer and returns its index, take(b, offset, length) appends
             // that slice of buffer b, and text added through made() lands at that point in the
             // sequence; here take(b, 6, 5) gives "beta\n" and take(b, 0, 6) gives "alpha\n".
             const int b = r.share(small);
             r.take(b, 6, 5);
             r.made() += "made=1\n";
             r.take(b, 0, 6);
             r.take(b, 6, 5); // continues the run before
             r.made() += "tail\n";
             return r;
         },
         "beta\nmade=1\nalpha\nbeta\ntail\n"},
        {"a large buffer in parts", [&] {
             ByteRuns r;
             const int b = r.share(big);
             r.made() += "head\n";
             // Every byte but the first and last, then, after the made text, the first byte alone.
             r.take(b, 1, big.size() - 2);
             r.made() += "between\n";
             r.take(b, 0, 1);
             return r;
         },
         "head\n" + big.mid(1, big.size() - 2) + "between\n" + big.left(1)},
    };
    for (const auto &c : cases)
        for (const bool flushed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flushed ? ", flushed" : ""));
            const ByteRuns runs = c.make();
            const QByteArray &joined = c.bytes;
            // ByteRuns reports its joined size and bytes without being written anywhere.
            EXPECT_EQ(runs.size(), joined.size());
            EXPECT_EQ(runs.joined(), joined);
            PWAD w;
            w.SetLumpField(qint64(2), 1, 0);
            w.SetLumpData(1, runs);
            w.SetLumpField(QByteArray("RUNS"), 3, 1);
            w.SetLumpField(QByteArray("after"), 5, 2);
            w.SetLumpField(QByteArray("AFTER"), 3, 2);
            const QString p = path(QStringLiteral("runs.rld"));
            // The second argument selects a flushed write; both settings must give the same file.
            w.WriteArchive(p, flushed);
            // Header 12, the runs, the 5 bytes of "after", the 4-byte count and two 24-byte
            // entries.
            EXPECT_EQ(QFileInfo(p).size(), 12 + joined.size() + 5 + 4 + 2 * 24);
            PWAD r;
            r.OpenArchive(p);
            EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("RUNS")), joined);
            EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("AFTER")), QByteArray("after"));
        }
}

TEST_F(PWADTest, ARangePastTheEndOfItsSourceFailsBeforeTheTargetIsTouched)
{
    const QString src = path(QStringLiteral("short.bin"));
    writeFile(src, QByteArray(10, 'a'));
    const QString p = path(QStringLiteral("db.rld"));
    writeFile(p, QByteArray("previous database"));

    PWAD w;
    w.SetLumpField(QByteArray("ok"), 5, 1);
    // Bytes 5 to 11 of a 10-byte file: one byte past its end.
    w.SetLumpFileRange(2, src, 5, 6);
    // WriteArchive raises and p keeps its previous content, so the range is checked before p is
    // overwritten.
    EXPECT_THROW(w.WriteArchive(p), RvError);
    EXPECT_EQ(readFile(p), QByteArray("previous database"));

    w.SetLumpFileRange(2, path(QStringLiteral("missing.bin")), 0, 1);
    try {
        w.WriteArchive(p);
        ADD_FAILURE() << "no error for a missing source";
    } catch (const RvError &e) {
        // A missing source raises with the FileNotFound number, not a generic one.
        EXPECT_EQ(e.number(), RvError::FileNotFound);
    }
    EXPECT_EQ(readFile(p), QByteArray("previous database"));
}

TEST_F(PWADTest, DamagedOrForeignArchivesRaise)
{
    // The valid base: header RVLD, directory at 12 + 5 = 17, one 5-byte lump L1 at 12; most cases
    // below alter one part of it.
    const QByteArray good = archive("RVLD", 17, "ABCDE", u32le(1) + entry(12, 5, "L1"));
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"shorter than the header", QByteArray("RVLD\x11\0\0", 7)},
        {"truncated directory", good.left(good.size() - 3)},
        {"cut after the data", good.left(17)},
        {"foreign header", archive("PWAD", 17, "ABCDE", u32le(1) + entry(12, 5, "L1"))},
        {"text file", QByteArray("Title=New Database 1\nNextAID=1\n")},
        {"directory inside the header", archive("RVLD", 4, "ABCDE", u32le(1) + entry(12, 5, "L1"))},
        {"directory past the end", archive("RVLD", 1000, "ABCDE", u32le(1) + entry(12, 5, "L1"))},
        {"directory offset near 2^64", archive("RVLD", ~quint64(0) - 2, "ABCDE", u32le(1) + entry(12, 5, "L1"))},
        {"lump past the end", archive("RVLD", 17, "ABCDE", u32le(1) + entry(12, 6, "L1"))},
        {"lump start past the end", archive("RVLD", 17, "ABCDE", u32le(1) + entry(100, 1, "L1"))},
        {"lump size near 2^64", archive("RVLD", 17, "ABCDE", u32le(1) + entry(12, ~quint64(0), "L1"))},
        {"lump position + size wraps", archive("RVLD", 17, "ABCDE", u32le(1) + entry(~quint64(0) - 1, 5, "L1"))},
        {"huge lump count", archive("RVLD", 17, "ABCDE", u32le(0xFFFFFFFFu) + entry(12, 5, "L1"))},
        {"count one too many", archive("RVLD", 17, "ABCDE", u32le(2) + entry(12, 5, "L1"))},
    };
    const QString p = path(QStringLiteral("bad.rld"));
    const QString before = path(QStringLiteral("good.rld"));
    writeFile(before, good);
    for (const auto &c : cases) {
        writeFile(p, c.bytes);
        PWAD r;
        r.OpenArchive(before); // the previous archive's directory does not outlive a failed open
        ASSERT_EQ(r.LumpCount(), 1);
        EXPECT_THROW(r.OpenArchive(p), RvError) << c.what;
        // A failed open leaves no lumps, and name lookups on the damaged file raise as well.
        EXPECT_EQ(r.LumpCount(), 0) << c.what;
        EXPECT_THROW(r.ReadLumpByName(p, QStringLiteral("L1")), RvError) << c.what;
    }
    writeFile(p, good);
    PWAD r;
    // A PWAD that was never opened still finds the lump from the given path alone.
    EXPECT_EQ(r.ReadLumpByName(p, QStringLiteral("L1")), QByteArray("ABCDE"));

    try {
        r.OpenArchive(path(QStringLiteral("none.rld")));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const RvError &e) {
        EXPECT_EQ(e.number(), RvError::FileNotFound);
    }
    EXPECT_THROW(r.OpenArchive(scratch.path()), RvError); // a folder
}

TEST_F(PWADTest, ReadBytesRangesAndFileServices)
{
    const QString p = path(QStringLiteral("data.bin"));
    writeFile(p, QByteArray("0123456789ABCDEFGHIJ"));
    PWAD f;
    const struct {
        quint64 offset, length;
        const char *expected; // nullptr: raises
    } cases[] = {
        {12, 5, "CDEFG"},  {0, 20, "0123456789ABCDEFGHIJ"}, {19, 1, "J"}, {20, 0, ""}, {0, 0, ""},
        {19, 2, nullptr},  {20, 1, nullptr}, {21, 0, nullptr}, {5, ~quint64(0), nullptr},
        {~quint64(0), 2, nullptr},
    };
    const QString dest = path(QStringLiteral("dest.bin"));
    // Each good range is read both into memory and into dest; a range ending exactly at byte 20 is
    // allowed, while one ending past it or whose end wraps past 2^64 raises.
    for (const auto &c : cases) {
        writeFile(dest, QByteArray("old"));
        if (c.expected) {
            EXPECT_EQ(f.ReadBytes(p, c.offset, c.length), QByteArray(c.expected)) << c.offset << "+" << c.length;
            f.ReadBytes(p, c.offset, c.length, dest);
            EXPECT_EQ(readFile(dest), QByteArray(c.expected)) << c.offset << "+" << c.length;
        } else {
            EXPECT_THROW(f.ReadBytes(p, c.offset, c.length), RvError) << c.offset << "+" << c.length;
            EXPECT_THROW(f.ReadBytes(p, c.offset, c.length, dest), RvError) << c.offset << "+" << c.length;
            EXPECT_EQ(readFile(dest), QByteArray("old")) << "the target is untouched";
        }
    }
    const QString missing = path(QStringLiteral("missing"));
    EXPECT_THROW(f.ReadBytes(missing, 0, 0), RvError);
    EXPECT_THROW(f.ReadWholeFile(missing), RvError);
    EXPECT_FALSE(f.FileExists(missing));
    // An empty path and a folder both count as not existing.
    EXPECT_FALSE(f.FileExists(QString()));
    EXPECT_FALSE(f.FileExists(scratch.path()));
    EXPECT_TRUE(f.FileExists(p));
    EXPECT_EQ(f.ReadWholeFile(p), QByteArray("0123456789ABCDEFGHIJ"));
    const QByteArray bin("\x00\xff\x80\r\n\x1a", 6);
    writeFile(p, bin);
    // Bytes such as NUL, CR LF and 0x1A come back unchanged.
    EXPECT_EQ(f.ReadWholeFile(p), bin);
}

// Each call makes its own new empty file, open for writing, where
// TempFileName would put one; TempFileName then names another.
TEST_F(PWADTest, CreateTempFileMakesANewFileEachTime)
{
    // The arguments are the header, the instance whose temp folder is used and the base name of
    // the temp files, as the next test shows.
    PWAD w(QStringLiteral("RVLD"), QStringLiteral("Ravelune"), QStringLiteral("Ravelune"));
    QString a, b;
    const int fa = w.CreateTempFile(a);
    const int fb = w.CreateTempFile(b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    // The returned values are plain POSIX file descriptors, written and closed with write and
    // close.
    EXPECT_EQ(::write(fa, "note", 4), 4);
    ::close(fa);
    ::close(fb);
    EXPECT_EQ(w.ReadWholeFile(a), QByteArray("note"));
    EXPECT_EQ(w.ReadWholeFile(b), QByteArray());
    for (const QString &p : {a, b}) {
        EXPECT_EQ(QFileInfo(p).absolutePath(), w.TempFolder());
        EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QStringLiteral("Ravelune")));
        EXPECT_TRUE(p.endsWith(QStringLiteral(".tmp")));
    }
    // Both created paths now exist, so TempFileName names one that does not.
    const QString c = w.TempFileName();
    EXPECT_FALSE(QFileInfo::exists(c));
    QFile::remove(a);
    QFile::remove(b);
}

TEST_F(PWADTest, TempFileNameStaysUntilAFileExistsThere)
{
    PWAD w(QStringLiteral("RVLD"), QStringLiteral("Ravelune"), QStringLiteral("Ravelune"));
    const QString a = w.TempFileName();
    // Repeated calls return the same name while nothing exists there.
    EXPECT_EQ(w.TempFileName(), a);
    EXPECT_EQ(w.TempFileName(), a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(QFileInfo(a).absolutePath(), paths::instanceTemp(QStringLiteral("Ravelune")));
    EXPECT_EQ(w.TempFolder(), paths::instanceTemp(QStringLiteral("Ravelune")));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("Ravelune")));

    // Once a file stands at that name, the next call moves to a new name, which then stays the
    // same in turn.
    writeFile(a, "copied");
    const QString b = w.TempFileName();
    EXPECT_NE(b, a);
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(w.TempFileName(), b);

    // Another instance's settings: its own folder and base name.
    PWAD s(QStringLiteral("RVLS"), QStringLiteral("RvSearch"), QStringLiteral("srch"));
    // A different instance and base name change both the folder and the file name prefix.
    const QString c = s.TempFileName();
    EXPECT_EQ(QFileInfo(c).absolutePath(), paths::instanceTemp(QStringLiteral("RvSearch")));
    EXPECT_TRUE(QFileInfo(c).fileName().startsWith(QStringLiteral("srch")));
    QFile::remove(a);
}
