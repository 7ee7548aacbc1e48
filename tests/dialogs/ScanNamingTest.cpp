// Naming a file from its tag and its path, and collecting files from folders.
#include "dialogs/MusicScan.h"
#include "TagFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstdio>

using scan::Naming;

namespace {

// No additions to Headless; the fixture only groups the naming tests.
class ScanNaming : public Headless {};

TEST_F(ScanNaming, MethodsInOrderFillOnlyEmptyFields)
{
    // One-letter names for the three methods keep the case table narrow.
    const Naming T = Naming::Tag, D = Naming::ArtistDashTrack, F = Naming::FolderTrack;
    Tag noArtist;
    noArtist.title = "Tag Title";
    noArtist.year = "1984";
    noArtist.genre = 147;
    Tag shouting;
    shouting.artist = "AC/DC";
    shouting.title = "hells BELLS";
    shouting.genre = 148;
    Tag quiet;
    quiet.artist = "ac/dc";
    quiet.title = "o'brien's song";
    quiet.genre = 255;
    quiet.comment = "live";
    Tag zero;
    zero.artist = "Band";
    zero.title = "Blues";
    zero.genre = 0;

    struct Case {
        const char *what;
        QString file;        // in the scratch folder; a leading "/" is used as it stands and never read
        const Tag *tag;
        QVector<Naming> order;
        bool casing;
        QString artist, track, genre, date, notes;
    };
    // Methods run in the given order, and each fills only fields that are still empty. For
    // example, in "folder first", F sets Band and x, so T adds only genre 147 and year 1984. Genre
    // and date fall back to 7 and 2000 when nothing fills them: tag genres 148 and 255 give 7,
    // while 0 and 147 are kept. "Last dash" splits at the final " - ".
    const std::vector<Case> cases = {
        {"dash in the file name", "Music/A-ha - Take On Me.mp3", nullptr, {D, T, F}, false, "A-ha", "Take On Me", "7", "2000", ""},
        {"last dash wins", "Music/Artist - Song - Live.mp3", nullptr, {D}, false, "Artist - Song", "Live", "7", "2000", ""},
        {"dash only in the folder", "My-Music/Song.mp3", nullptr, {D, F}, false, "My-Music", "Song", "7", "2000", ""},
        {"file at the root", "/Song.mp3", nullptr, {F}, false, "", "Song", "7", "2000", ""},
        {"empty tag artist falls through", "Band/x.mp3", &noArtist, {T, F}, false, "Band", "Tag Title", "147", "1984", ""},
        {"folder first keeps its names", "Band/x.mp3", &noArtist, {F, T}, false, "Band", "x", "147", "1984", ""},
        {"untagged: next method, default genre", "Folk/tune.mp3", nullptr, {T, F}, true, "Folk", "Tune", "7", "2000", ""},
        {"casing: AC/DC", "a/b.mp3", &shouting, {T}, true, "Ac/dc", "Hells Bells", "7", "2000", ""},
        {"casing: ac/dc, genre 255, notes", "a/c.mp3", &quiet, {T}, true, "Ac/dc", "O'brien's Song", "7", "2000", "live"},
        {"no casing keeps the tag", "a/d.mp3", &shouting, {T}, false, "AC/DC", "hells BELLS", "7", "2000", ""},
        {"genre byte 0 stays", "a/e.mp3", &zero, {T}, false, "Band", "Blues", "0", "2000", ""},
        {"no method", "a/f.mp3", &zero, {}, false, "", "", "7", "2000", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A path starting with "/" is passed on with no file behind it. Other paths get their
        // folders and a file made from musicBytes, which has no trailer when the tag is null.
        QString p = c.file;
        if (!p.startsWith(u'/')) {
            p = path(c.file);
            QDir().mkpath(QFileInfo(p).absolutePath());
            writeFile(p, musicBytes(c.tag));
        }
        scan::NamingOptions o;
        o.order = c.order;
        o.properCase = c.casing;
        // These defaults differ from every tag's values, so the result shows which source filled
        // each field.
        o.defaultGenre = 7;
        o.defaultDate = QStringLiteral("2000");
        const scan::Names n = scan::nameFile(p, o);
        EXPECT_EQ(n.artist, c.artist);
        EXPECT_EQ(n.track, c.track);
        EXPECT_EQ(n.genre, c.genre);
        EXPECT_EQ(n.date, c.date);
        EXPECT_EQ(n.notes, c.notes);
    }
}

TEST_F(ScanNaming, ProperCaseSplitsAtEveryBlankKind)
{
    // After each blank of any kind, including tab, newline, VT, FF, CR and NUL, the next letter is
    // uppercased and the rest lowercased. Runs of blanks are kept, apostrophes and hyphens start
    // no word, accented letters are cased too, and empty input gives empty output.
    const struct {
        QString in, out;
    } cases[] = {
        {"the  BEATLES", "The  Beatles"},
        {QStringLiteral("a\tb\nc\vd\fe\rf") + QChar(0) + "g", QStringLiteral("A\tB\nC\vD\fE\rF") + QChar(0) + "G"},
        {"o'BRIEN-smith", "O'brien-smith"},
        {QStringLiteral("\u00E9COLE \u00C9T\u00C9"), QStringLiteral("\u00C9cole \u00C9t\u00E9")},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan::properCase(c.in), c.out) << c.in.toStdString();
}

TEST_F(ScanNaming, EntriesAreKnownByTheirLength)
{
    ASSERT_EQ(scan::kNamingEntries.size(), 3);
    EXPECT_EQ(scan::namingOf(scan::kNamingEntries[0]), Naming::Tag);
    EXPECT_EQ(scan::namingOf(scan::kNamingEntries[1]), Naming::ArtistDashTrack);
    EXPECT_EQ(scan::namingOf(scan::kNamingEntries[2]), Naming::FolderTrack);
    EXPECT_EQ(scan::kNamingEntries[2], QStringLiteral("Based on 'artist\\track.?\?\?'"));
    // Any text not among the entries gives Naming::None.
    EXPECT_EQ(scan::namingOf(QStringLiteral("Anything else")), Naming::None);
}

class ScanWalk : public Headless {
protected:
    void touch(const QString &relative)
    {
        // The parent folders are created first, then a one-byte file.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        writeFile(path(relative), "x");
    }
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out << QDir(scratch.path()).relativeFilePath(p);
        return out;
    }
};

TEST_F(ScanWalk, SortedFilesBeforeSubfoldersSkippingHiddenAndOddEntries)
{
    // The tree includes a hidden file, a hidden folder, a folder and a FIFO both named like .mp3,
    // and a link back to the top. None of these may appear in the results.
    for (const char *f : {"root/b.mp3", "root/A.MP3", "root/c.wma", "root/notes.txt", "root/.hidden.mp3",
                          "root/z/x.mp3", "root/m/y.Mp3", "root/m/deep/w.mp3", "root/.secret/s.mp3"})
        touch(QString::fromLatin1(f));
    QDir().mkpath(path("root/folder.mp3"));
    ASSERT_EQ(::mkfifo(path("root/pipe.mp3").toLocal8Bit().constData(), 0600), 0);
    // A link back to the top: the walk must not follow it.
    ASSERT_TRUE(QFile::link(path("root"), path("root/m/loop")));

    // Within each folder, files come first, sorted without regard to case, then subfolders in name
    // order (m before z; m's y.Mp3 before m/deep). Pattern matching also ignores case.
    EXPECT_EQ(relative(scan::collect(path("root"), QStringLiteral("*.mp3"), true)),
              (QStringList{"root/A.MP3", "root/b.mp3", "root/m/y.Mp3", "root/m/deep/w.mp3", "root/z/x.mp3"}));
    // A trailing slash is accepted, and patterns are separated by ';'. false keeps the walk to the
    // top folder.
    EXPECT_EQ(relative(scan::collect(path("root") + u'/', QStringLiteral("*.MP3;*.wma"), false)),
              (QStringList{"root/A.MP3", "root/b.mp3", "root/c.wma"}));
    EXPECT_EQ(relative(scan::collect(path("root"), QStringLiteral("*.wma"), true)), (QStringList{"root/c.wma"}));
    // A missing folder yields an empty list, not an error.
    EXPECT_TRUE(scan::collect(path("missing"), QStringLiteral("*.mp3"), true).isEmpty());
}

TEST_F(ScanWalk, ATypedRelativeFolderBecomesAbsolute)
{
    touch(QStringLiteral("rel/a.mp3"));
    const QString before = QDir::currentPath();
    // The working directory is changed only around the call and restored at once, so later tests
    // are unaffected. The result must come back absolute.
    QDir::setCurrent(scratch.path());
    const QStringList found = scan::collect(QStringLiteral("rel"), QStringLiteral("*.mp3"), false);
    QDir::setCurrent(before);
    EXPECT_EQ(found, QStringList{path("rel/a.mp3")});
}

TEST_F(ScanWalk, NamesThatAreNotUtf8AreCountedNotLinked)
{
    // An old collection's Latin-1 names: "Café - Latin.mp3", and a folder
    // "Café" with a track in it. No text holds such a name, so no link can.
    touch(QStringLiteral("latin/ok.mp3"));
    // encodeName gives the path as local 8-bit bytes, so the raw name bytes can be appended to it
    // directly.
    const QByteArray top = QFile::encodeName(path("latin"));
    auto rawFile = [](const QByteArray &name) {
        FILE *f = std::fopen(name.constData(), "w");
        // ASSERT_NE inside the lambda returns from the lambda only; the test goes on.
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    };
    rawFile(top + "/Caf\xe9 - Latin.mp3");
    rawFile(top + "/Caf\xe9 - Latin.txt");
    ASSERT_EQ(::mkdir(top + "/Caf\xe9", 0700), 0);
    rawFile(top + "/Caf\xe9/song.mp3");

    struct Case {
        bool subfolders;
        int skipped;
    };
    // The skip count is 2 when subfolders are walked and 1 when not, so the undecodable folder
    // adds one only when it would be entered.
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.subfolders);
        // Starting at -1 proves that collect wrote the count.
        int skipped = -1;
        EXPECT_EQ(relative(scan::collect(path("latin"), QStringLiteral("*.mp3"), c.subfolders, &skipped)),
                  QStringList{QStringLiteral("latin/ok.mp3")});
        EXPECT_EQ(skipped, c.skipped);
    }
}

} // namespace
