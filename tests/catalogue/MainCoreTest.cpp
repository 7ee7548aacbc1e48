/*
 * Exercises MainCore's catalogue store and how it handles objects. ArtistAdd and TrackAdd write
 * keys into CF and rows into lvArtist; SetObject links or embeds a file; GetObject copies L, E and
 * F references out to TF under names from NextTF; lyrics and notes are stored as text files; held
 * texts become files only when a use needs one. Keys join AID, field name and TID, as in
 * "1Track1". Embedded copies and text files are listed in the Files register, which registered()
 * reads back. F references read byte ranges of the file named by CurTFile, which makeDatabaseCopy
 * writes.
 */
#include "catalogue/MainCore.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include "support/Headless.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

// Overrides ResetState only to record each Stp argument, so a test can check how many resets a
// call made and with which flag.
class Core : public MainCore {
public:
    void ResetState(bool Stp) override { resets << Stp; }
    QList<bool> resets;
};

// Matches a whole "yyyy/mm/dd hh:mm:ss" stamp. The added column of an artist row is checked
// against it because its time can't be known in advance.
const QRegularExpression kStamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));

} // namespace

class MainCoreTest : public Headless {
protected:
    // TF must exist before GetObject or NextTF copy into it, so a failed mkpath stops the test at
    // once.
    void SetUp() override
    {
        Headless::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("TF"))));
        core.TF = path(QStringLiteral("TF"));
    }

    // Adds an artist the way the add-artist command does: AID from
    // "NextAID", which then moves on.
    QString addArtist(const QString &name)
    {
        // A fresh core has no NextAID key. Starting it at "1" gives the first artist AID 1, which
        // the key names checked below rely on.
        if (!core.CF.Contains(QStringLiteral("NextAID")))
            core.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        core.Aid = core.CF.GetValue(QStringLiteral("NextAID"));
        core.ArtistAdd(name);
        // The counter moves on only after ArtistAdd, so the artist keeps the value read before:
        // Aid "2" is parsed to 2 and NextAID becomes 3.
        core.CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(core.Aid) + 1);
        return core.Aid;
    }

    // Genre, date and added stamp are fixed. An empty fn leaves the Filename key unwritten, and
    // the picture, lyrics and notes arguments are passed empty.
    void addTrack(const QString &aid, const QString &name, const QString &fn = {})
    {
        core.TrackAdd(aid, name, fn, QString(), QStringLiteral("13"), QStringLiteral("1999"), QString(), QString(),
                      QStringLiteral("2024/01/02 03:04:05"));
    }

    // The register holds its count under "Files" and the paths under "File1" to "FileN", so this
    // lists the registered paths in the order they were added.
    QStringList registered() const
    {
        QStringList l;
        const qint64 n = fmt::parseCount(core.Files.GetValue(QStringLiteral("Files")));
        for (qint64 i = 1; i <= n; ++i)
            l << core.Files.GetValue(QStringLiteral("File%1").arg(i));
        return l;
    }

    // A database copy whose bytes 12.. hold the given lump data.
    void makeDatabaseCopy(const QByteArray &data)
    {
        ::PWAD w;
        w.SetLumpField(data, 5, 1);
        w.SetLumpField(QByteArray("Lump1"), 3, 1);
        // GetObject and GetLyricsNotes read F references from the file named by CurTFile. Pointing
        // it at this copy is what makes offsets from 12 resolve to the given data.
        core.CurTFile = path(QStringLiteral("copy.tmp"));
        w.WriteArchive(core.CurTFile);
    }

    // Sorted names of the plain files in TF. NextTF tests use them to see which rotating copies
    // were removed.
    QStringList tfFiles() const { return QDir(core.TF).entryList(QDir::Files, QDir::Name); }

    Core core;
};

// A new core holds no keys, a register whose count reads "0", no artist rows and no unsaved
// change.
TEST_F(MainCoreTest, StartsWithAnEmptyStoreAndRegister)
{
    EXPECT_EQ(core.CF.Count(), 0);
    EXPECT_EQ(core.Files.GetValue(QStringLiteral("Files")), QStringLiteral("0"));
    EXPECT_EQ(core.lvArtist.count(), 0);
    EXPECT_FALSE(core.Changed);
}

TEST_F(MainCoreTest, ArtistAddStoresKeysAndAppendsARow)
{
    core.Aid = QStringLiteral("7");
    core.ArtistAdd(QStringLiteral("Zed"));
    core.Aid = QStringLiteral("8");
    core.ArtistAdd(QString::fromUtf8("Ärzte"));

    // Each artist writes exactly two keys: an empty Picture<AID> and NextTID<AID> set to "1".
    // Artist<AID> and Artists are never written, so GetValue returns its "[NOT FOUND]" default for
    // them, and two artists give a total of 4 keys.
    EXPECT_TRUE(core.CF.Contains(QStringLiteral("Picture7")));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Picture7")), QString());
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextTID7")), QStringLiteral("1"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Artist7")), QStringLiteral("[NOT FOUND]"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Artists")), QStringLiteral("[NOT FOUND]"));
    EXPECT_EQ(core.CF.Count(), 4);

    ASSERT_EQ(core.lvArtist.count(), 2);
    // Rows are found through the SIAID column, so the check does not depend on the position at
    // which a row was appended.
    EXPECT_EQ(core.lvArtist.text(core.lvArtist.find(core.SIAID, QStringLiteral("8")), 0), QString::fromUtf8("Ärzte"));
    const int r = core.lvArtist.find(core.SIAID, QStringLiteral("7"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(core.lvArtist.text(r, 0), QStringLiteral("Zed"));
    EXPECT_EQ(core.lvArtist.text(r, core.SIATracks), QStringLiteral("0"));
    EXPECT_EQ(core.lvArtist.text(r, core.SIAWebsite), QString());
    // The added column takes the current time, so only its format is checked.
    EXPECT_TRUE(kStamp.match(core.lvArtist.text(r, core.SIAAdded)).hasMatch()) << core.lvArtist.text(r, core.SIAAdded).toStdString();
    // Each ArtistAdd call resets state once, with true.
    EXPECT_EQ(core.resets, (QList<bool>{true, true}));
}

TEST_F(MainCoreTest, AIDsAreNeverReused)
{
    const QString a = addArtist(QStringLiteral("A"));
    addArtist(QStringLiteral("B"));
    // Removing A: its row and keys go, the counter stays.
    core.lvArtist.removeRow(core.lvArtist.find(core.SIAID, a));
    // Removes by hand the row and both keys that ArtistAdd wrote. NextAID stays at 3, so the next
    // artist gets AID 3 and not A's freed 1.
    core.CF.DeleteKey(QStringLiteral("Picture") + a);
    core.CF.DeleteKey(QStringLiteral("NextTID") + a);
    EXPECT_EQ(addArtist(QStringLiteral("C")), QStringLiteral("3"));
    EXPECT_EQ(core.lvArtist.text(core.lvArtist.find(core.SIAID, QStringLiteral("3"))), QStringLiteral("C"));
    EXPECT_EQ(core.lvArtist.count(), 2);
}

TEST_F(MainCoreTest, TrackAddStoresEveryFieldAndAppendsToTheTIDList)
{
    const QString aid = addArtist(QStringLiteral("A"));
    // Cleared so the check below shows that TrackAdd itself marks the database changed.
    core.Changed = false;
    core.TrackAdd(aid, QStringLiteral("Song"), QStringLiteral("L/music/song.mp3"), QString(), QStringLiteral("17"),
                  QStringLiteral("May 1999"), QStringLiteral("Etxt|/t/l"), QString(), QStringLiteral("2024/01/02 03:04:05"));
    // For artist 1's first track, "1TID1" is position 1 of the artist's TID list and holds TID
    // "1". The fields sit under keys such as "1Track1", and NextTID1 moves on to 2.
    const struct {
        const char *key;
        const char *value;
    } expected[] = {
        {"1TID1", "1"},        {"1Track1", "Song"},  {"1Filename1", "L/music/song.mp3"}, {"1Picture1", ""},
        {"1Genre1", "17"},     {"1Date1", "May 1999"}, {"1Added1", "2024/01/02 03:04:05"}, {"1Lyrics1", "Etxt|/t/l"},
        {"1Notes1", ""},       {"NextTID1", "2"},
    };
    for (const auto &e : expected) {
        EXPECT_TRUE(core.CF.Contains(QString::fromUtf8(e.key))) << e.key;
        EXPECT_EQ(core.CF.GetValue(QString::fromUtf8(e.key)), QString::fromUtf8(e.value)) << e.key;
    }
    EXPECT_EQ(core.lvArtist.text(core.lvArtist.find(core.SIAID, aid), core.SIATracks), QStringLiteral("1"));
    EXPECT_TRUE(core.Changed);

    // No file: the key stays absent; an empty picture is still stored.
    addTrack(aid, QStringLiteral("No file"));
    // With no filename TrackAdd writes no Filename key at all, while Picture is written even when
    // it is empty.
    EXPECT_FALSE(core.CF.Contains(QStringLiteral("1Filename2")));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Filename2")), QStringLiteral("[NOT FOUND]"));
    EXPECT_TRUE(core.CF.Contains(QStringLiteral("1Picture2")));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("1TID2")), QStringLiteral("2"));

    // Batch contents of two of the artist's tracks.
    for (int i = 3; i <= 12; ++i)
        addTrack(aid, QStringLiteral("T%1").arg(i));
    // Batch contents name tracks as "{AID_TID}", one brace pair per track. Here they hold tracks 2
    // and 12 of artist 1.
    const QString bc = QStringLiteral("{%1_%2}{%1_%3}")
                           .arg(aid, core.CF.GetValue(QStringLiteral("1TID2")), core.CF.GetValue(QStringLiteral("1TID12")));
    EXPECT_EQ(bc, QStringLiteral("{1_2}{1_12}"));
    EXPECT_EQ(bc.count(u'{'), 2);
}

TEST_F(MainCoreTest, TrackAddAtNineHundredNinetyNineShowsThousandsSeparator)
{
    const QString aid = addArtist(QStringLiteral("A"));
    const int row = core.lvArtist.find(core.SIAID, aid);
    // The row is set to 999 tracks and NextTID to 1500 without adding any tracks. This shows where
    // TrackAdd takes its values from: the list position comes from the row's count plus one, and
    // the TID from NextTID.
    core.lvArtist.setText(row, core.SIATracks, QStringLiteral("999"));
    core.CF.SetValue(QStringLiteral("NextTID1"), QStringLiteral("1500"));
    addTrack(aid, QStringLiteral("t"));
    // 999 + 1 is shown as "1,000", and list position 1000 holds TID 1500. The next add reads
    // "1,000" back as 1000 and gives position 1001 with TID 1501.
    EXPECT_EQ(core.lvArtist.text(row, core.SIATracks), QStringLiteral("1,000"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("1TID1000")), QStringLiteral("1500"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Track1500")), QStringLiteral("t"));
    addTrack(aid, QStringLiteral("u"));
    EXPECT_EQ(core.lvArtist.text(row, core.SIATracks), QStringLiteral("1,001"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("1TID1001")), QStringLiteral("1501"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextTID1")), QStringLiteral("1502"));
}

TEST_F(MainCoreTest, TrackAddFindsTheArtistRowExactly)
{
    // "1" and "11" must not be confused; the row is found after removals and sorts too.
    for (int i = 1; i <= 11; ++i)
        addArtist(QStringLiteral("Artist %1").arg(i));
    addTrack(QStringLiteral("11"), QStringLiteral("x"));
    // find matches the SIAID text exactly, so AID "11" never hits the row of "1".
    auto tracksOf = [&](const char *aid) {
        return core.lvArtist.text(core.lvArtist.find(core.SIAID, QString::fromLatin1(aid)), core.SIATracks);
    };
    EXPECT_EQ(tracksOf("11"), QStringLiteral("1"));
    EXPECT_EQ(tracksOf("1"), QStringLiteral("0"));

    core.lvArtist.removeRow(core.lvArtist.find(core.SIAID, QStringLiteral("1")));
    core.lvArtist.sortText(0, true); // Artist 11 .. Artist 2 (text order, descending)
    // After the removal and the sort the rows have moved, yet each track count still lands on the
    // row of its own AID.
    addTrack(QStringLiteral("11"), QStringLiteral("y"));
    addTrack(QStringLiteral("2"), QStringLiteral("z"));
    const int r11 = core.lvArtist.find(core.SIAID, QStringLiteral("11"));
    const int r2 = core.lvArtist.find(core.SIAID, QStringLiteral("2"));
    EXPECT_EQ(core.lvArtist.text(r11, 0), QStringLiteral("Artist 11"));
    EXPECT_EQ(core.lvArtist.text(r11, core.SIATracks), QStringLiteral("2"));
    EXPECT_EQ(core.lvArtist.text(r2, core.SIATracks), QStringLiteral("1"));
    // The list position follows that artist's own count: artist 11's second track sits at 11TID2
    // and artist 2's first at 2TID1.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("11TID2")), QStringLiteral("2"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("2TID1")), QStringLiteral("1"));
}

TEST_F(MainCoreTest, TrackAddForAnArtistWithoutRowStoresFieldsOnly)
{
    addArtist(QStringLiteral("A"));
    // Artist 9 has a NextTID key but no row in lvArtist.
    core.CF.SetValue(QStringLiteral("NextTID9"), QStringLiteral("4"));
    addTrack(QStringLiteral("9"), QStringLiteral("Orphan"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("9Track4")), QStringLiteral("Orphan"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("9Genre4")), QStringLiteral("13"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextTID9")), QStringLiteral("5"));
    // With no row there is no count to extend, so no 9TID list key is written. The track's fields
    // are still stored and NextTID9 still moves from 4 to 5.
    for (auto it = core.CF.map().constBegin(); it != core.CF.map().constEnd(); ++it)
        EXPECT_FALSE(it.key().startsWith(QStringLiteral("9TID"))) << it.key().toStdString();
    // The only row, artist 1's, keeps its count of 0.
    EXPECT_EQ(core.lvArtist.text(0, core.SIATracks), QStringLiteral("0"));
    EXPECT_TRUE(core.Changed);
}

TEST(MainCoreExt, GetExtAndSafeExt)
{
    // GetExt returns the text after the last dot, or the whole input when it has no dot, even when
    // that text crosses separators: "/music/a.b/song" gives "b/song". SafeExt keeps an extension
    // only when it is non-empty and made of ASCII letters and digits, and gives "bin" otherwise,
    // as for "jp g", "jpé" and "".
    const struct {
        const char *src, *ext, *safe;
    } cases[] = {
        {"C:\\Music\\a.b\\song.mp3", "mp3", "mp3"},
        {"C:\\Music\\readme", "C:\\Music\\readme", "bin"},
        {"/music/a.b/song", "b/song", "bin"},
        {"/music/song.WMA", "WMA", "WMA"},
        {"archive.tar.gz", "gz", "gz"},
        {"x.", "", "bin"},
        {".mp3", "mp3", "mp3"},
        {"", "", "bin"},
        {"a.../../x", "/x", "bin"},
        {"t.m4a", "m4a", "m4a"},
        {"pic.jp g", "jp g", "bin"},
        {"pic.jpé", "jpé", "bin"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MainCore::GetExt(QString::fromUtf8(c.src)), QString::fromUtf8(c.ext)) << c.src;
        EXPECT_EQ(MainCore::SafeExt(MainCore::GetExt(QString::fromUtf8(c.src))), QString::fromUtf8(c.safe)) << c.src;
    }
    // Dots or separators inside the extension itself also give "bin".
    EXPECT_EQ(MainCore::SafeExt(QStringLiteral("../../x")), QStringLiteral("bin"));
    EXPECT_EQ(MainCore::SafeExt(QStringLiteral("a/b")), QStringLiteral("bin"));
    EXPECT_EQ(MainCore::SafeExt(QStringLiteral("a\\b")), QStringLiteral("bin"));
}

TEST_F(MainCoreTest, SetObjectLinksEmbedsOrLeavesAlone)
{
    core.Aid = QStringLiteral("3");
    core.Tid = QStringLiteral("5");
    const QString src = path(QStringLiteral("song.mp3"));
    writeFile(src, "MP3DATA");

    QString pos;
    // Mode 0 links the file: the value is "L" followed by the source path. The empty pos is filled
    // in with the current Tid.
    core.SetObject(0, QStringLiteral("Filename"), src, pos);
    EXPECT_EQ(pos, QStringLiteral("5"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("3Filename5")), QStringLiteral("L") + src);
    // Linking an empty path stores an empty value and clears the reference. Without a pos argument
    // the call writes under Tid.
    core.SetObject(0, QStringLiteral("Filename"), QString());
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("3Filename5")), QString());

    QString other = QStringLiteral("9");
    // Mode 1 embeds: the source is copied into the archive's temp folder, and the value becomes
    // the extension, a bar and the copy's path, here "Emp3|...". A pos that is not empty is used
    // as given and left unchanged.
    core.SetObject(1, QStringLiteral("Picture"), src, other);
    EXPECT_EQ(other, QStringLiteral("9"));
    const QString ref = core.CF.GetValue(QStringLiteral("3Picture9"));
    ASSERT_TRUE(ref.startsWith(QStringLiteral("Emp3|"))) << ref.toStdString();
    // mid(5) skips "Emp3|" and leaves the copy's path.
    const QString t = ref.mid(5);
    EXPECT_EQ(readFile(t), QByteArray("MP3DATA"));
    EXPECT_EQ(QFileInfo(t).absolutePath(), core.PWAD.TempFolder());
    EXPECT_EQ(registered(), QStringList{t});

    // Another embed takes a fresh name: the first copy exists now.
    core.SetObject(1, QStringLiteral("Filename"), src);
    // The prefix stays "Emp3|"; only the copy's path after it differs, and both copies are
    // registered.
    const QString ref2 = core.CF.GetValue(QStringLiteral("3Filename5"));
    EXPECT_NE(ref2.mid(5), t);
    EXPECT_EQ(registered().size(), 2);

    // Mode 2 leaves the stored reference and the register untouched.
    core.SetObject(2, QStringLiteral("Filename"), src);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("3Filename5")), ref2);
    EXPECT_EQ(registered().size(), 2);
}

TEST_F(MainCoreTest, SetObjectEmbedOfAMissingFileKeepsTheOldReference)
{
    core.Aid = QStringLiteral("1");
    core.Tid = QStringLiteral("1");
    core.CF.SetValue(QStringLiteral("1Filename1"), QStringLiteral("L/old.mp3"));
    // A missing file, an empty path and a folder each throw RvError before anything is written.
    // The old link stays and nothing is registered.
    for (const QString &src : {path(QStringLiteral("missing.mp3")), QString(), scratch.path()}) {
        EXPECT_THROW(core.SetObject(1, QStringLiteral("Filename"), src), RvError) << src.toStdString();
        EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Filename1")), QStringLiteral("L/old.mp3"));
        EXPECT_EQ(registered().size(), 0);
    }
}

TEST_F(MainCoreTest, SetObjectEmbedWithAnOddExtensionStoresBin)
{
    core.Aid = QStringLiteral("1");
    core.Tid = QStringLiteral("1");
    // A folder named "a.b" makes GetExt return "b/noext", which SafeExt turns into "bin", so the
    // reference starts "Ebin|".
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a.b"))));
    const QString src = path(QStringLiteral("a.b/noext"));
    writeFile(src, "data");
    core.SetObject(1, QStringLiteral("Filename"), src);
    EXPECT_TRUE(core.CF.GetValue(QStringLiteral("1Filename1")).startsWith(QStringLiteral("Ebin|")));

    QString kind = QStringLiteral("Track");
    // Copying out into an empty TF takes the first rotating name, Track0, with the stored "bin"
    // extension.
    const QString d = core.GetObject(kind, core.CF.GetValue(QStringLiteral("1Filename1")));
    EXPECT_EQ(d, paths::join(core.TF, QStringLiteral("Track0.bin")));
    EXPECT_EQ(readFile(d), QByteArray("data"));
}

TEST_F(MainCoreTest, GetObjectResolvesEachKind)
{
    // kind is passed in and changed by the call. An empty, linked or unknown reference leaves it
    // as it was and gives the linked path or an empty string, without copying or registering
    // anything.
    QString kind = QStringLiteral("Track");
    EXPECT_EQ(core.GetObject(kind, QString()), QString());
    EXPECT_EQ(core.GetObject(kind, QStringLiteral("Lc:\\x.mp3")), QStringLiteral("c:\\x.mp3"));
    EXPECT_EQ(core.GetObject(kind, QStringLiteral("X/whatever")), QString());
    EXPECT_EQ(kind, QStringLiteral("Track"));
    EXPECT_EQ(registered().size(), 0);

    // Pending: copied into TF under the rotating name.
    const QString temp = path(QStringLiteral("pending.tmp"));
    writeFile(temp, "PENDING");
    // An E reference copies its pending file into TF under kind plus NextTF's number plus the
    // extension, and sets kind to the name it used.
    const QString d = core.GetObject(kind, QStringLiteral("Emp3|") + temp);
    EXPECT_EQ(kind, QStringLiteral("Track0"));
    EXPECT_EQ(d, paths::join(core.TF, QStringLiteral("Track0.mp3")));
    EXPECT_EQ(readFile(d), QByteArray("PENDING"));

    // Embedded: a byte range of the database copy.
    makeDatabaseCopy("0123456789");
    kind = QStringLiteral("Track");
    // Reads 5 bytes at offset 14 of CurTFile. The data starts at 12, so these are its bytes 2 to
    // 6, "23456". Track0.mp3 still exists, so the name moves on to Track1.
    const QString e = core.GetObject(kind, QStringLiteral("F14|5|mp3"));
    EXPECT_EQ(kind, QStringLiteral("Track1"));
    EXPECT_EQ(e, paths::join(core.TF, QStringLiteral("Track1.mp3")));
    EXPECT_EQ(readFile(e), QByteArray("23456"));

    // The artist picture: always the same name, replaced.
    QString artist = QStringLiteral("Artist");
    writeFile(temp, "NEWER PICTURE");
    // Artist copies always take the name "Artist.<ext>" and leave kind unchanged, so the F
    // extraction replaces the E one; F12|3 gives "012".
    const QString p1 = core.GetObject(artist, QStringLiteral("Ejpg|") + temp);
    const QString p2 = core.GetObject(artist, QStringLiteral("F12|3|jpg"));
    EXPECT_EQ(artist, QStringLiteral("Artist"));
    EXPECT_EQ(p1, paths::join(core.TF, QStringLiteral("Artist.jpg")));
    EXPECT_EQ(p2, p1);
    EXPECT_EQ(readFile(p2), QByteArray("012"));

    // Every extracted copy is registered under the path it was copied to.
    EXPECT_EQ(registered(), (QStringList{d, e, p1, p2}));
}

TEST_F(MainCoreTest, GetObjectFailuresReachTheCaller)
{
    makeDatabaseCopy("0123456789");
    const struct {
        const char *ref;
    } cases[] = {{"Emp3|/no/such/temp"}, {"Emp3|"}, {"F60|5|mp3"}, {"F12|999|mp3"}, {"Fx|5|mp3"}, {"F12|5"}};
    for (const auto &c : cases) {
        QString kind = QStringLiteral("Artist");
        EXPECT_THROW(core.GetObject(kind, QString::fromUtf8(c.ref)), RvError) << c.ref;
    }
    // A CurTFile that no longer exists makes even a valid F reference throw. None of the failures
    // registers anything.
    core.CurTFile = path(QStringLiteral("gone.tmp"));
    QString kind = QStringLiteral("Artist");
    EXPECT_THROW(core.GetObject(kind, QStringLiteral("F12|5|mp3")), RvError);
    EXPECT_EQ(registered().size(), 0);
}

TEST_F(MainCoreTest, ExtensionsFromReferencesStayInsideTF)
{
    makeDatabaseCopy("0123456789");
    const QString temp = path(QStringLiteral("pending.tmp"));
    writeFile(temp, "P");
    // Extensions with separators or dots, and an empty one, are reduced to "bin" for both kinds,
    // so every copy lands directly in TF.
    const QString refs[] = {QStringLiteral("E../../x|") + temp, QStringLiteral("Ea/b|") + temp,
                            QStringLiteral("F12|1|../../x"), QStringLiteral("F12|1|a/b"),
                            QStringLiteral("F12|1|")};
    for (const QString &ref : refs) {
        for (const char *name : {"Track", "Artist"}) {
            QString kind = QString::fromLatin1(name);
            const QString d = core.GetObject(kind, ref);
            EXPECT_EQ(QFileInfo(d).absolutePath(), QFileInfo(core.TF).absoluteFilePath()) << ref.toStdString();
            EXPECT_TRUE(d.endsWith(QStringLiteral(".bin"))) << d.toStdString();
        }
    }
    // No copy ended up in the scratch folder above TF, and no name was cut at a dot inside the
    // extension.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(paths::join(core.TF, QStringLiteral("Track0.a"))));
}

TEST_F(MainCoreTest, NextTFRotatesTheCopies)
{
    // With TF empty, number 0 is returned.
    EXPECT_EQ(core.NextTF(QStringLiteral("mp3")), QStringLiteral("Track0"));
    writeFile(paths::join(core.TF, QStringLiteral("Track0.mp3")), "0");
    writeFile(paths::join(core.TF, QStringLiteral("Track1.mp3")), "1");
    writeFile(paths::join(core.TF, QStringLiteral("Track3.mp3")), "3");
    writeFile(paths::join(core.TF, QStringLiteral("Track1.wma")), "w");
    // With these four files present, the call returns Track2 and removes Track1.mp3 and
    // Track3.mp3. Track0.mp3 and the .wma copy stay.
    EXPECT_EQ(core.NextTF(QStringLiteral("mp3")), QStringLiteral("Track2"));
    EXPECT_EQ(tfFiles(), (QStringList{QStringLiteral("Track0.mp3"), QStringLiteral("Track1.wma")}));

    // Only the file of another extension is looked at for that extension.
    EXPECT_EQ(core.NextTF(QStringLiteral("wma")), QStringLiteral("Track0"));
    // For "wma" the call returns Track0 and removes Track1.wma, leaving the .mp3 copy.
    EXPECT_EQ(tfFiles(), (QStringList{QStringLiteral("Track0.mp3")}));

    // An extension that is not letters and digits never reaches outside TF.
    writeFile(path(QStringLiteral("Track0.x")), "outside");
    // A file named Track0.x lies in the scratch folder outside TF, and the call must leave it in
    // place.
    EXPECT_EQ(core.NextTF(QStringLiteral("/../Track0.x")), QStringLiteral("Track0"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Track0.x"))));
}

TEST_F(MainCoreTest, LyricsAreStoredOnceInAPendingFileAndReadBack)
{
    core.Aid = QStringLiteral("2");
    core.Tid = QStringLiteral("4");
    QString pos;
    const QString first = QString::fromUtf8("Première ligne – ♫ 東京");
    // The first text for a track makes a new UTF-8 file in the temp folder, stores it as
    // "Etxt|<path>" and registers it. The empty pos is filled in with Tid.
    core.SetLyricsNotes(first, QStringLiteral("Lyrics"), pos);
    EXPECT_EQ(pos, QStringLiteral("4"));
    const QString ref = core.CF.GetValue(QStringLiteral("2Lyrics4"));
    ASSERT_TRUE(ref.startsWith(QStringLiteral("Etxt|"))) << ref.toStdString();
    const QString t = ref.mid(5);
    EXPECT_EQ(readFile(t), first.toUtf8());
    EXPECT_EQ(core.GetLyricsNotes(ref), first);
    EXPECT_EQ(registered(), QStringList{t});

    // A later text is written over the same file, so the reference and the register stay as they
    // were.
    core.SetLyricsNotes(QStringLiteral("second"), QStringLiteral("Lyrics"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("2Lyrics4")), ref);
    EXPECT_EQ(readFile(t), QByteArray("second"));
    EXPECT_EQ(registered(), QStringList{t});

    // Empty lyrics empty the key; the old file stays until shut-down.
    core.SetLyricsNotes(QString(), QStringLiteral("Lyrics"));
    // The key stays, with an empty value, rather than being deleted.
    EXPECT_TRUE(core.CF.Contains(QStringLiteral("2Lyrics4")));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("2Lyrics4")), QString());
    EXPECT_TRUE(QFileInfo::exists(t));

    // From empty again: a new file, registered.
    QString other = QStringLiteral("6");
    // Starting from an empty value, a new file is made and appended to the register, here under
    // the explicit TID 6.
    core.SetLyricsNotes(QStringLiteral("notes"), QStringLiteral("Notes"), other);
    EXPECT_EQ(other, QStringLiteral("6"));
    const QString notes = core.CF.GetValue(QStringLiteral("2Notes6"));
    EXPECT_TRUE(notes.startsWith(QStringLiteral("Etxt|")));
    EXPECT_EQ(registered().size(), 2);
    EXPECT_EQ(registered().last(), notes.mid(5));
}

TEST_F(MainCoreTest, LyricsOverAnEmbeddedOrMissingValueTakeANewFile)
{
    core.Aid = QStringLiteral("1");
    core.Tid = QStringLiteral("1");
    // A value that points into the database copy is not written in place: the new lyrics get a
    // fresh pending file.
    core.CF.SetValue(QStringLiteral("1Lyrics1"), QStringLiteral("F12|5|txt"));
    core.SetLyricsNotes(QStringLiteral("a"), QStringLiteral("Lyrics"));
    // "[NOT FOUND]": the key was never written.
    core.SetLyricsNotes(QStringLiteral("b"), QStringLiteral("Notes"));
    const QString l = core.CF.GetValue(QStringLiteral("1Lyrics1")).mid(5);
    const QString n = core.CF.GetValue(QStringLiteral("1Notes1")).mid(5);
    // Lyrics and notes of one track get separate files, registered in the order they were made.
    EXPECT_NE(l, n);
    EXPECT_EQ(readFile(l), QByteArray("a"));
    EXPECT_EQ(readFile(n), QByteArray("b"));
    EXPECT_EQ(registered(), (QStringList{l, n}));
}

TEST_F(MainCoreTest, APendingReferenceOutsideTheTempFolderIsNeverOverwritten)
{
    // A catalogue read from a file may carry any text: its "temporary" path
    // must not make the program delete or overwrite another file.
    core.Aid = QStringLiteral("1");
    core.Tid = QStringLiteral("1");
    const QString victim = path(QStringLiteral("victim.txt"));
    writeFile(victim, "keep me");
    for (const QString &ref : {QStringLiteral("Etxt|") + victim, QStringLiteral("Etxt|"), QStringLiteral("Etxt"),
                               QStringLiteral("Etxt|") + core.PWAD.TempFolder() + QStringLiteral("/../x.txt")}) {
        // Each value names a path outside the temp folder, or no path at all. In every case
        // SetLyricsNotes makes a fresh file inside the temp folder and doesn't write to the named
        // path.
        core.CF.SetValue(QStringLiteral("1Lyrics1"), ref);
        core.SetLyricsNotes(QStringLiteral("new words"), QStringLiteral("Lyrics"));
        const QString now = core.CF.GetValue(QStringLiteral("1Lyrics1"));
        ASSERT_TRUE(now.startsWith(QStringLiteral("Etxt|"))) << now.toStdString();
        EXPECT_EQ(QFileInfo(now.mid(5)).absolutePath(), core.PWAD.TempFolder()) << ref.toStdString();
        EXPECT_EQ(readFile(now.mid(5)), QByteArray("new words"));
        EXPECT_EQ(registered().last(), now.mid(5));
    }
    EXPECT_EQ(readFile(victim), QByteArray("keep me"));
    // The "/../x.txt" value would name x.txt beside the temp folder, and no file appears there.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(core.PWAD.TempFolder()).absolutePath() + QStringLiteral("/x.txt")));
}

// A held text reads as its file would, and a use that needs it as a file
// makes the file once, registered: storing new words over it, copying it out.
TEST_F(MainCoreTest, AHeldTextIsAFileOnlyOnceAFileIsNeeded)
{
    const QString text = QString::fromUtf8("Grüße\nline two");
    const struct {
        const char *use;
        std::function<void(const QString &ref)> run;
        QByteArray file;   // what the held name's file holds then
    } cases[] = {
        {"read", [&](const QString &ref) { EXPECT_EQ(core.GetLyricsNotes(ref), text); }, {}},
        {"stored over",
         [&](const QString &ref) {
             core.CF.SetValue(QStringLiteral("1Notes1"), ref);
             // SetLyricsNotesAt writes over the held name, so the reference keeps its value and
             // the new words become the file's content.
             core.SetLyricsNotesAt(QStringLiteral("1Notes1"), QStringLiteral("new words"));
             EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Notes1")), ref);
             EXPECT_EQ(core.GetLyricsNotes(ref), QStringLiteral("new words"));
         },
         "new words"},
        {"copied out",
         [&](const QString &ref) {
             QString track = QStringLiteral("Track");
             // Copying out reads the held bytes and makes the file under its held name on the way.
             EXPECT_EQ(readFile(core.GetObject(track, ref)), text.toUtf8());
         },
         text.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.use);
        const QStringList before = registered();
        // HoldText returns a name in the temp folder but doesn't create the file. Until some use
        // creates it, PendingBytes supplies the held bytes.
        const QString name = core.HoldText(text.toUtf8());
        const QString ref = QStringLiteral("Etxt|") + name;
        EXPECT_EQ(QFileInfo(name).absolutePath(), core.PWAD.TempFolder());
        EXPECT_FALSE(QFileInfo::exists(name));
        EXPECT_EQ(core.PendingBytes(name), text.toUtf8());
        c.run(ref);
        // Keeps only the entries added during this use that are the held name, so other
        // registrations don't count.
        QStringList made = registered().mid(before.size());
        made.removeIf([&](const QString &p) { return p != name; });
        // A read leaves the text held, with no file and no register entry. The other two uses
        // create the file once and register it once.
        if (c.file.isNull()) {
            EXPECT_FALSE(QFileInfo::exists(name));
            EXPECT_TRUE(made.isEmpty());
        } else {
            EXPECT_EQ(readFile(name), c.file);
            EXPECT_EQ(made, QStringList{name});
        }
        // Made or not, it reads the same from here on.
        EXPECT_EQ(core.PendingBytes(name), c.file.isNull() ? text.toUtf8() : c.file);
    }
    // Two held texts never share a name.
    EXPECT_NE(core.HoldText("a"), core.HoldText("a"));
}

// A file that took a held text's name meanwhile is never written over: the
// use that needs the held text as a file fails and both stay as they were.
TEST_F(MainCoreTest, AHeldTextNeverBecomesAFileOverAnother)
{
    const QByteArray text("held words");
    const struct {
        const char *use;
        std::function<void(const QString &ref)> run;
    } cases[] = {
        {"stored over",
         [&](const QString &ref) {
             core.CF.SetValue(QStringLiteral("1Notes1"), ref);
             // Storing new words throws instead of writing over the foreign file, and the
             // reference keeps its value.
             EXPECT_THROW(core.SetLyricsNotesAt(QStringLiteral("1Notes1"), QStringLiteral("new words")), RvError);
             EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Notes1")), ref);
         }},
        {"copied out",
         [&](const QString &ref) {
             QString track = QStringLiteral("Track");
             EXPECT_THROW(core.GetObject(track, ref), RvError);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.use);
        const QString name = core.HoldText(text);
        // Puts an unrelated file at the held name before any use needs it.
        writeFile(name, "not ours");
        c.run(QStringLiteral("Etxt|") + name);
        // Afterwards the foreign file, the register and the held bytes are all as they were.
        EXPECT_EQ(readFile(name), QByteArray("not ours"));
        EXPECT_FALSE(registered().contains(name));
        EXPECT_EQ(core.PendingBytes(name), text);
    }
}

// Held names are unique in the whole program: texts held one by one, by one
// pass, and by another catalogue sharing the temporary folder.
TEST_F(MainCoreTest, HeldTextsNeverShareAName)
{
    // This second core shares the temp folder, so names must stay unique across cores and not only
    // within one.
    Core other;
    ASSERT_EQ(other.PWAD.TempFolder(), core.PWAD.TempFolder());
    // Names from pass.hold are mixed with HoldText calls before and after it, and none of them may
    // clash.
    MainCore::TextHolder pass(core);
    const QStringList names{core.HoldText("a"), core.HoldText("a"), pass.hold("a"), pass.hold("a"),
                            other.HoldText("a"), core.HoldText("a")};
    // Every pair of the six names is compared, and each name lies in the shared temp folder.
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(QFileInfo(names[i]).absolutePath(), core.PWAD.TempFolder()) << names[i].toStdString();
        for (qsizetype j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]) << i << " and " << j;
    }
}

TEST_F(MainCoreTest, GetLyricsNotesReadsPendingAndEmbeddedText)
{
    const QString text = QString::fromUtf8("Grüße, 東京\nline two");
    const QByteArray bytes = text.toUtf8();
    ASSERT_GT(bytes.size(), text.size()); // a length is a byte count
    // The data starts at byte 12: "ABCDE" fills 12 to 16, the UTF-8 text starts at 17 and "tail"
    // follows it.
    makeDatabaseCopy(QByteArray("ABCDE") + bytes + QByteArray("tail"));

    EXPECT_EQ(core.GetLyricsNotes(QString()), QString());
    // Text is not read through a link: an L reference gives an empty string.
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("L/some/file.txt")), QString());
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("F12|5|txt")), QStringLiteral("ABCDE"));
    // The length counts bytes, so F17 with bytes.size() covers exactly the UTF-8 text and decodes
    // it whole.
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("F17|%1|txt").arg(bytes.size())), text);
    // A zero length gives an empty string.
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("F12|0|txt")), QString());

    const QString t = path(QStringLiteral("lyrics.tmp"));
    writeFile(t, bytes);
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("Etxt|") + t), text);
    // Text from an older single-byte file still reads.
    writeFile(t, QByteArray("caf\xE9"));
    // Bytes that are not valid UTF-8 are read as single-byte text, as "café" shows.
    EXPECT_EQ(core.GetLyricsNotes(QStringLiteral("Etxt|") + t), QString::fromUtf8("café"));

    // A missing pending file, a length past the copy and a non-numeric offset each throw RvError.
    EXPECT_THROW(core.GetLyricsNotes(QStringLiteral("Etxt|") + path(QStringLiteral("gone"))), RvError);
    EXPECT_THROW(core.GetLyricsNotes(QStringLiteral("F12|9999|txt")), RvError);
    EXPECT_THROW(core.GetLyricsNotes(QStringLiteral("Fabc|5|txt")), RvError);
}
