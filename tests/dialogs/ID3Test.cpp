/*
 * Tests how clsID3 reads the 128-byte ID3v1 trailer at the end of a music file, cleans each field
 * and answers through its getters and setters. Each case writes bytes into the scratch folder with
 * trailer() or musicBytes() and reads them back. Getters look at the file on each call, so a
 * removed file answers empty while the values held from the last read return once a file of that
 * name is back; setters change only values in memory.
 */
#include "dialogs/clsID3.h"
#include "TagFiles.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>

namespace {

class ID3Test : public Headless {};

// One row of the read table: the bytes written under name and what a read must give.
struct ReadCase {
    const char *what;
    QString name;        // file name in the scratch folder
    QByteArray bytes;
    bool read;           // a tag is found
    QString title;       // expected title when read
};

// A tag is read only from a visible file of at least 128 bytes whose name ends in .mp3 in any case
// and whose trailer starts with the upper-case marker; a miss leaves Filename and Title empty and
// genre 0.
TEST_F(ID3Test, ReadsTrailerOnlyWhenEveryConditionHolds)
{
    const QByteArray plain = trailer({"Song", "Band", "LP", "1999", "note", 17});
    // Replaces the first three bytes of the trailer, its marker, with lower case and keeps the
    // rest.
    const QByteArray lower = "tag" + plain.mid(3);
    const QByteArray exact = plain;                          // 128 bytes, nothing before the tag
    const QByteArray shorter = plain.left(127);
    const std::vector<ReadCase> cases = {
        {"exactly 128 bytes", "exact.mp3", exact, true, "Song"},
        {"127 bytes", "short.mp3", shorter, false, {}},
        {"extension in mixed case", "mixed.Mp3", musicBytes(nullptr) + plain, true, "Song"},
        {"upper-case extension", "UPPER.MP3", musicBytes(nullptr) + plain, true, "Song"},
        {"backup name", "song.mp3.bak", musicBytes(nullptr) + plain, false, {}},
        {"WMA", "song.wma", musicBytes(nullptr) + plain, false, {}},
        {"no extension", "mp3", musicBytes(nullptr) + plain, false, {}},
        {"lower-case marker", "lower.mp3", musicBytes(nullptr) + lower, false, {}},
        {"no tag", "untagged.mp3", musicBytes(nullptr), false, {}},
        {"hidden file", ".hidden.mp3", musicBytes(nullptr) + plain, false, {}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path(c.name), c.bytes);
        clsID3 id3;
        id3.setFilename(path(c.name));
        EXPECT_EQ(id3.isActive, c.read);
        EXPECT_EQ(id3.Filename(), c.read ? path(c.name) : QString());
        EXPECT_EQ(id3.Title(), c.title);
        EXPECT_EQ(id3.genre(), c.read ? 17 : 0);
    }
    clsID3 none;
    none.setFilename(QString());
    EXPECT_FALSE(none.isActive);
    EXPECT_EQ(none.Filename(), QString());
}

// Fields lose blanks at both ends first and then every NUL, so blanks followed by NUL padding stay
// while a field of only blanks becomes empty. Bytes decode as Windows-1252: 0x80 gives U+20AC and
// 0x9F gives U+0178, while 0x81, which that code page leaves unassigned, maps straight to U+0081.
TEST_F(ID3Test, FieldsAreTrimmedOfBlanksThenLoseEveryNul)
{
    struct Case {
        const char *what;
        QByteArray title;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"30 blanks", QByteArray(30, ' '), ""},
        {"blanks before the NUL padding survive", QByteArray("abcd  ") + QByteArray(24, '\0'), "abcd  "},
        {"leading blanks go", QByteArray("  hello") + QByteArray(23, '\0'), "hello"},
        {"a NUL inside closes up", QByteArray("a\0b", 3), "ab"},
        {"full width", QByteArray(30, 'x'), QString(30, u'x')},
        {"Windows-1252 bytes", "\x80 caf\xe9 \x81\x9f\xff", QStringLiteral("\u20AC caf\u00E9 \u0081\u0178\u00FF")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tag t;
        t.title = c.title;
        writeFile(path("t.mp3"), musicBytes(&t));
        clsID3 id3;
        id3.setFilename(path("t.mp3"));
        EXPECT_TRUE(id3.isActive);
        EXPECT_EQ(id3.Title(), c.expected);
    }
}

// Each getter reads its own field; the comment yields 29 characters, so the 'Z' written as the
// track byte never shows in it, and genre 255 passes through unchanged.
TEST_F(ID3Test, EveryFieldFromItsOwnPlaceAndTrackByteNeverInComment)
{
    Tag t{"T", "  Artist  ", QByteArray("Album\0x", 7), "2001", QByteArray(29, 'c'), 255, 'Z'};
    writeFile(path("f.mp3"), musicBytes(&t));
    clsID3 id3;
    id3.setFilename(path("f.mp3"));
    EXPECT_EQ(id3.Title(), "T");
    EXPECT_EQ(id3.Artist(), "Artist  ");   // the blanks stand before the NUL padding
    EXPECT_EQ(id3.Album(), "Albumx");
    EXPECT_EQ(id3.Year(), "2001");
    EXPECT_EQ(id3.Comment(), QString(29, u'c'));
    EXPECT_EQ(id3.genre(), 255);

    // The committed fixture: Latin-1 text and genre 255.
    clsID3 fixture;
    // A fixture stored with the tests, whose title keeps four trailing blanks that stand before
    // its padding.
    fixture.setFilename(testData("id3v1-latin1-genre255.mp3"));
    EXPECT_EQ(fixture.Title(), QStringLiteral("Caf\u00E9 Ol\u00E9    "));
    EXPECT_EQ(fixture.Artist(), "Art");
    EXPECT_EQ(fixture.Year(), "2001");
    EXPECT_EQ(fixture.genre(), 255);
}

// Reading a file without a tag wipes every value of the earlier read. After a good read, removing
// the file empties the getters but not Filename, and writing a file of that name again, even
// untagged, lets the held values answer.
TEST_F(ID3Test, NothingOfAnEarlierReadShowsAndGettersTestTheFileEachCall)
{
    clsID3 fresh;
    EXPECT_EQ(fresh.genre(), 0);   // 13 is held but no file is loaded
    EXPECT_EQ(fresh.Filename(), QString());

    Tag t{"Song", "Band", "LP", "1999", "note", 21};
    writeFile(path("a.mp3"), musicBytes(&t));
    writeFile(path("b.mp3"), musicBytes(nullptr));
    clsID3 id3;
    id3.setFilename(path("a.mp3"));
    ASSERT_EQ(id3.Artist(), "Band");
    id3.setFilename(path("b.mp3"));
    EXPECT_FALSE(id3.isActive);
    EXPECT_EQ(id3.Filename(), QString());
    for (const QString &v : {id3.Title(), id3.Artist(), id3.Album(), id3.Year(), id3.Comment()})
        EXPECT_EQ(v, QString());
    EXPECT_EQ(id3.genre(), 0);

    id3.setFilename(path("a.mp3"));
    ASSERT_EQ(id3.Title(), "Song");
    QFile::remove(path("a.mp3"));
    EXPECT_EQ(id3.Filename(), path("a.mp3"));
    EXPECT_EQ(id3.Title(), QString());
    EXPECT_EQ(id3.genre(), 0);
    writeFile(path("a.mp3"), musicBytes(nullptr));   // back again: the held values answer
    EXPECT_EQ(id3.Title(), "Song");
    EXPECT_EQ(id3.genre(), 21);
}

// A directory and a named pipe whose names end in .mp3 are both refused.
TEST_F(ID3Test, FoldersAndFifosAreNoTag)
{
    QDir(scratch.path()).mkdir("folder.mp3");
    clsID3 id3;
    id3.setFilename(path("folder.mp3"));
    EXPECT_FALSE(id3.isActive);

    // Opening a FIFO for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(path("pipe.mp3").toLocal8Bit().constData(), 0600), 0);
    id3.setFilename(path("pipe.mp3"));
    EXPECT_FALSE(id3.isActive);
}

// While one lives, the process may open no file: an open fails for every
// user, root included.
class NoFileHandles {
public:
    // Keeps the current limits, lowers only the soft limit on open files to 0 and records whether
    // that worked.
    NoFileHandles()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        struct rlimit none = m_old;
        none.rlim_cur = 0;
        m_set = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
    }
    // Puts the old limits back only if the constructor changed them.
    ~NoFileHandles()
    {
        if (m_set)
            ::setrlimit(RLIMIT_NOFILE, &m_old);
    }
    bool set() const { return m_set; }

private:
    struct rlimit m_old {};
    bool m_set = false;
};

// When setFilename cannot open a file that does hold a tag, the object reports no tag and drops
// the values of its previous read; a case whose block cannot take effect is skipped.
TEST_F(ID3Test, AFileThatCannotBeOpenedIsNoTag)
{
    Tag old;
    old.title = "Old";
    writeFile(path("old.mp3"), musicBytes(&old));
    Tag t;
    t.title = "Song";
    writeFile(path("locked.mp3"), musicBytes(&t));
    {
        clsID3 id3;   // the file itself holds a tag a read finds
        id3.setFilename(path("locked.mp3"));
        ASSERT_EQ(id3.Title(), "Song");
    }

    const struct {
        const char *what;
        std::function<bool(clsID3 &)> readBlocked;   // false: the block does not bind here
    } cases[] = {
        {"no file handle left",
         [&](clsID3 &id3) {
             // The limit holds only while this lambda runs, so it covers the single setFilename
             // call.
             NoFileHandles none;
             EXPECT_TRUE(none.set());   // lowering one's own limit is always allowed
             id3.setFilename(path("locked.mp3"));
             return true;
         }},
        {"no permission",
         [&](clsID3 &id3) {
             QFile::setPermissions(path("locked.mp3"), QFileDevice::Permissions());
             QFile probe(path("locked.mp3"));
             // A process that can still open the file, such as one run as root, skips this case.
             const bool binds = !probe.open(QIODevice::ReadOnly);   // permissions do not bind root
             if (binds)
                 id3.setFilename(path("locked.mp3"));
             // Owner read and write come back so later steps can use the file again.
             QFile::setPermissions(path("locked.mp3"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             return binds;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clsID3 id3;
        // A good read first, so a failed open must also clear values already held.
        id3.setFilename(path("old.mp3"));
        ASSERT_EQ(id3.Title(), "Old");
        if (!c.readBlocked(id3))
            continue;
        // Nothing of the earlier read answers either.
        EXPECT_FALSE(id3.isActive);
        EXPECT_EQ(id3.Filename(), QString());
        EXPECT_EQ(id3.Title(), QString());
        EXPECT_EQ(id3.genre(), 0);
    }
}

// Setters pad short text with NULs to 30 characters, cut longer text to 30 and a year to 4, and
// turn any genre outside 0 to 255 into 255; none of this reaches the file.
TEST_F(ID3Test, SettersPadInMemoryOnlyWhileTheFileExists)
{
    Tag t{"Song", "Band", "LP", "1999", "note", 21};
    const QByteArray bytes = musicBytes(&t);
    writeFile(path("s.mp3"), bytes);
    clsID3 id3;
    id3.setFilename(path("s.mp3"));
    id3.setTitle("abc");
    EXPECT_EQ(id3.Title(), QStringLiteral("abc") + QString(27, QChar(0)));
    id3.setArtist(QString(40, u'x'));
    EXPECT_EQ(id3.Artist(), QString(30, u'x'));
    id3.setAlbum("");
    EXPECT_EQ(id3.Album(), QString(30, QChar(0)));
    id3.setYear("19999");
    EXPECT_EQ(id3.Year(), "1999");
    id3.setComment(QString(31, u'c'));
    EXPECT_EQ(id3.Comment(), QString(30, u'c'));
    for (int g : {-1, 256, 1000}) {
        id3.setGenre(g);
        EXPECT_EQ(id3.genre(), 255) << g;
    }
    id3.setGenre(0);
    EXPECT_EQ(id3.genre(), 0);
    EXPECT_EQ(readFile(path("s.mp3")), bytes);   // nothing written

    // Once the file is gone a setter changes nothing.
    id3.setFilename(path("s.mp3"));
    QFile::rename(path("s.mp3"), path("away.mp3"));
    id3.setTitle("gone");
    id3.setGenre(3);
    QFile::rename(path("away.mp3"), path("s.mp3"));
    EXPECT_EQ(id3.Title(), "Song");
    EXPECT_EQ(id3.genre(), 21);
}

} // namespace
