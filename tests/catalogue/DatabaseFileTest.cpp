// New, open, save and the change of description through real files.
#include "FileFixture.h"

#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/PWAD.h"
#include "catalogue/frmMain.h"
#include "platform/Errors.h"

#include "support/OddFiles.h"

#include <QElapsedTimer>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <optional>
#include <cstring>
#include <thread>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One lump as lumpsOf reads it: its name, the position of its first byte in the file, and its
// length in bytes.
struct Lump {
    QString name;
    quint64 position, size;
};

// Opens the file in a PWAD of its own and reads lumps 1 to LumpCount(), taking field 1 as the
// position and field 2 as the size; no core is involved.
QVector<Lump> lumpsOf(const QString &file)
{
    PWAD w;
    w.OpenArchive(file);
    QVector<Lump> out;
    for (int i = 1; i <= w.LumpCount(); ++i)
        out.push_back({w.LumpName(i), w.GetLumpField(1, i), w.GetLumpField(2, i)});
    return out;
}

QStringList namesOf(const QVector<Lump> &lumps)
{
    QStringList n;
    for (const Lump &l : lumps)
        n << l.name;
    return n;
}

// The start of every open error message: the path in quotes, a full stop and two spaces, then
// rest; passing an empty rest gives the prefix alone.
QString openError(const QString &file, const QString &rest)
{
    return QStringLiteral("An error occurred when trying to open the file '") + file + QStringLiteral("'.  ") + rest;
}

} // namespace

// Adds a sample database, a writer of pending temporary files, a core built for a child process,
// and the check of the state a refused open leaves.
class DatabaseFileTest : public FileTest {
protected:
    // A database of two artists: the first with an embedded picture and two
    // tracks (music, picture, lyrics, notes in different mixes, one linked
    // picture), the second with none; one batch.
    void fillSample(FileCore &c)
    {
        // Starts from a new database, so the sample is the same whatever the core held before.
        fresh(c);
        const QString a1 = addArtist(c, QStringLiteral("Ann Aurora"));
        c.Aid = a1;
        // The 'E' reference gives the type before the '|' and a pending file after it; the first
        // save embeds it.
        c.CF.SetValue(QStringLiteral("Picture") + a1,
                      QStringLiteral("Ejpg|") + copyToTemp(c, bytesOf(300, 'p')));
        addTrack(c, a1, QStringLiteral("First"), bytesOf(5000, 'm'), bytesOf(200, 'q'), QStringLiteral("la la ü"),
                 QStringLiteral("note one"));
        const QString t2 = addTrack(c, a1, QStringLiteral("Second"), bytesOf(7000, 'n'), {}, {}, QStringLiteral("n2"));
        // An 'L' reference names a file outside the database; the round trip expects it back as
        // the same text, not as an object.
        c.CF.SetValue(a1 + QStringLiteral("Picture") + t2, QStringLiteral("L/elsewhere/pic.jpg"));
        addArtist(c, QStringLiteral("Bo"));
        c.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("1"));
        c.CF.SetValue(QStringLiteral("BID1"), QStringLiteral("1"));
        c.CF.SetValue(QStringLiteral("BN1"), QStringLiteral("Mix"));
        // Lists tracks 1 and 2 of artist 1 in batch 1, in the {artist_track} form a new batch
        // writes.
        c.CF.SetValue(QStringLiteral("BC1"), QStringLiteral("{1_1}{1_2}"));
        // One past BID1, so a new batch would take id 2.
        c.CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("2"));
    }

    QString copyToTemp(FileCore &c, const QByteArray &bytes)
    {
        // The name comes from the core's PWAD, so the file lies in the temporary folder whose
        // pending files open and save accept.
        const QString t = c.PWAD.TempFileName();
        writeFile(t, bytes);
        // Registered with the core like the temporary files it makes itself.
        c.RegisterTemp(t);
        return t;
    }

    // For a child process: a core of no statistics whose temporary files go
    // to temp, with no prompt asked yet.
    std::unique_ptr<FileCore> coreIn(const QString &temp)
    {
        // Set before the core is made, so its temporary files go under temp; this changes the
        // environment of the whole process, which is why it is meant for a child.
        qputenv("TMPDIR", QFile::encodeName(temp));
        // Cleared so the last record a child reports is one of its own prompts.
        prompts.clear();
        auto c = std::make_unique<FileCore>();
        c->TF = paths::instanceTemp(QStringLiteral("Ravelune"));
        return c;
    }

    // The state a refused open must leave: no file, nothing changed, a new database of four keys
    // and no artists, nothing busy or shown, and the new-database window logged.
    void expectNewDatabase(FileCore &c)
    {
        EXPECT_TRUE(c.CurFile.isEmpty());
        EXPECT_FALSE(c.Changed);
        EXPECT_TRUE(c.CF.GetValue(QStringLiteral("Title")).startsWith(QStringLiteral("New Database ")));
        EXPECT_EQ(c.CF.Count(), 4);
        EXPECT_EQ(c.lvArtist.count(), 0);
        EXPECT_FALSE(c.PB.Visible);
        EXPECT_FALSE(c.busyNow);
        EXPECT_TRUE(c.log.contains(QStringLiteral("NewDatabaseWindow")));
    }
};

// Two NewFile calls give number 2, so each new database counts up; the log shows the window once
// per call.
TEST_F(DatabaseFileTest, NewDatabaseHoldsTheFourKeysAndTheCaption)
{
    core.NewFile();
    core.NewFile();
    EXPECT_EQ(core.Caption, QStringLiteral("New Database 2 - Ravelune"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Title")), QStringLiteral("New Database 2"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextAID")), QStringLiteral("1"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextBID")), QStringLiteral("1"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Batches")), QStringLiteral("0"));
    EXPECT_EQ(core.CF.Count(), 4);
    // The statistics take the new title as their stored one.
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("New Database 2"));
    EXPECT_EQ(core.log.count(QStringLiteral("NewDatabaseWindow")), 2);
}

// After each save every object reads its own bytes from the saved file
// itself, whether objects stayed where they lay, were removed, added or
// moved, or a text was stored; no copy of the database is made.
TEST_F(DatabaseFileTest, EveryObjectReadsItsBytesFromTheSavedFileAfterEachSave)
{
    fresh(core);
    const QString a = addArtist(core, QStringLiteral("Ann"));
    core.CF.SetValue(QStringLiteral("Picture") + a, QStringLiteral("Ejpg|") + copyToTemp(core, bytesOf(300, 'p')));
    const QString t1 = addTrack(core, a, QStringLiteral("First"), bytesOf(5000, 'm'), bytesOf(200, 'q'));
    const QString t2 = addTrack(core, a, QStringLiteral("Second"), bytesOf(7000, 'n'));
    // The expected bytes behind each reference, edited alongside the store as objects are removed
    // or added.
    QMap<QString, QByteArray> objects{{QStringLiteral("Picture") + a, bytesOf(300, 'p')},
                                      {a + QStringLiteral("Filename") + t1, bytesOf(5000, 'm')},
                                      {a + QStringLiteral("Picture") + t1, bytesOf(200, 'q')},
                                      {a + QStringLiteral("Filename") + t2, bytesOf(7000, 'n')}};
    const QString f = path(QStringLiteral("music.rld"));
    // Marks the database changed so even the no-change save writes; after each save every
    // reference is read back through the core, and no file of the temporary folder may equal the
    // saved file byte for byte.
    const auto save = [&](const char *step) {
        core.Changed = true;
        core.SaveFile(f);
        ASSERT_EQ(core.CurFile, f) << step;
        // The core's reader must now be on the file just saved.
        EXPECT_TRUE(core.DatabaseReader.isSameFile(f)) << step;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            EXPECT_EQ(objectBytes(core, core.CF.GetValue(it.key())), it.value()) << step << ": " << it.key().toStdString();
        const QByteArray saved = readFile(f);
        for (const QString &name : QDir(core.PWAD.TempFolder()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_NE(readFile(paths::join(core.PWAD.TempFolder(), name)), saved) << step << ": a copy " << name.toStdString();
    };
    save("first save");
    save("no change");

    // An empty reference drops the first music, so the objects after it move 5000 bytes towards
    // the start and their rewritten references must follow.
    core.CF.SetValue(a + QStringLiteral("Filename") + t1, QString());
    objects.remove(a + QStringLiteral("Filename") + t1);
    save("the first music removed, the objects after it moved");

    core.Aid = a;
    QString pos = t1;
    // Sets the first track's music from a new source file after saves have already embedded the
    // rest; the next save embeds it.
    core.SetObject(1, QStringLiteral("Filename"), source(QStringLiteral("new.mp3"), bytesOf(4000, 'z')), pos);
    objects[a + QStringLiteral("Filename") + t1] = bytesOf(4000, 'z');
    save("a music added");

    pos = t2;
    // Stores text as the second track's lyrics; the two saves check it is embedded once and then
    // found in place.
    core.SetLyricsNotes(QStringLiteral("words"), QStringLiteral("Lyrics"), pos);
    save("lyrics stored");
    save("lyrics saved again");
    // The text reads back through GetLyricsNotes from wherever the last save put it.
    EXPECT_EQ(core.GetLyricsNotes(core.CF.GetValue(a + QStringLiteral("Lyrics") + t2)), QStringLiteral("words"));
}

// Another program that replaces or truncates the open database file: a
// replaced file's objects still read as they were saved; a truncated one
// says so on the read that meets its end, and a save then keeps the file.
TEST_F(DatabaseFileTest, AFileChangedByAnotherProgramNeverShowsAnotherObject)
{
    // Replaced puts a new file at the same path; Truncated cuts the file that is open.
    enum class Change { Replaced, Truncated };
    const struct {
        const char *name;
        Change change;
    } cases[] = {{"renamed over", Change::Replaced}, {"truncated", Change::Truncated}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        fillSample(core);
        const QString f = path(QStringLiteral("changed.rld"));
        core.SaveFile(f);
        ASSERT_EQ(core.CurFile, f);
        // References taken after the save; the checks below read through them once the file has
        // changed.
        const QString music = core.CF.GetValue(QStringLiteral("1Filename1"));
        const QString lyrics = core.CF.GetValue(QStringLiteral("1Lyrics1"));
        const QByteArray saved = readFile(f);
        if (k.change == Change::Replaced) {
            const QString other = path(QStringLiteral("other.rld"));
            // A file of the same length with other bytes, so only reading the file that was opened
            // gives back the saved objects.
            writeFile(other, QByteArray(saved.size(), 'x'));
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(f).constData()), 0);
            // Still the saved bytes after the rename, so reads go to the file as opened, not to
            // whatever the path names now.
            EXPECT_EQ(objectBytes(core, music), bytesOf(5000, 'm'));
            EXPECT_EQ(core.GetLyricsNotes(lyrics), QStringLiteral("la la ü"));
            continue;
        }
        // The first track's music lies after the 12-byte header and the 300-byte artist picture,
        // from byte 312 to 5312, so 100 bytes leave none of it.
        ASSERT_EQ(::truncate(QFile::encodeName(f).constData(), 100), 0);
        try {
            objectBytes(core, music);
            ADD_FAILURE() << "a music past the end was read";
        } catch (const RvError &e) {
            // The error names the damaged file by its path.
            EXPECT_EQ(e.number(), RvError::BadFileFormat);
            EXPECT_TRUE(e.description().contains(f)) << e.description().toStdString();
        }
        EXPECT_THROW(core.GetLyricsNotes(lyrics), RvError);
        const QString elsewhere = path(QStringLiteral("elsewhere.rld"));
        // Save As elsewhere and a save over the file itself are both refused while the open file
        // is damaged.
        for (const QString &target : {elsewhere, f}) {
            prompts.answerMessage(MsgAnswer::OK);
            core.SaveFile(target);
            EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File")) << target.toStdString();
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("The database file '") + f + QStringLiteral("' is damaged")))
                << prompts.last().text.toStdString();
            // A refused save leaves the references as they were.
            EXPECT_EQ(core.CF.GetValue(QStringLiteral("1Filename1")), music);
        }
        // The other target is never created, and the truncated file keeps exactly its first 100
        // bytes.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        EXPECT_EQ(readFile(f), saved.left(100));
    }
}

// Saved as a file in another folder, on another file system where root may
// mount one, the objects read from the new file: the file opened before can
// go, and the one saved is held.
TEST_F(DatabaseFileTest, ObjectsReadFromTheFileSavedAsElsewhere)
{
    const QString other = path(QStringLiteral("other"));
    QDir().mkdir(other);
    // Only root may mount; otherwise the folder stays on the same file system and the same checks
    // run.
    const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(other).constData(), "tmpfs", 0, "size=1m") == 0;
    fillSample(core);
    const QString first = path(QStringLiteral("first.rld"));
    core.SaveFile(first);
    // Released and opened again so the reader is on first before the save as.
    core.HeldFile.release();
    core.OpenFile(first);
    ASSERT_EQ(core.CurFile, first);
    const QString moved = paths::join(other, QStringLiteral("moved.rld"));
    core.SaveFile(moved);
    ASSERT_EQ(core.CurFile, moved);
    // Removing first shows nothing is read from it after the save as.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_TRUE(core.DatabaseReader.isSameFile(moved));
    EXPECT_EQ(objectBytes(core, core.CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
    EXPECT_EQ(objectBytes(core, core.CF.GetValue(QStringLiteral("1Filename2"))), bytesOf(7000, 'n'));
    EXPECT_EQ(core.GetLyricsNotes(core.CF.GetValue(QStringLiteral("1Lyrics1"))), QStringLiteral("la la ü"));
    auto second = another();
    prompts.answerMessage(MsgAnswer::OK);
    second->OpenFile(moved);
    // The saved file is held by core, so the second open is refused with the queued message.
    EXPECT_TRUE(second->CurFile.isEmpty()) << "the saved file is held";
    second.reset();
    core.HeldFile.release();
    // Closing the reader and the hold leaves no open file on the mount before it is detached.
    core.DatabaseReader.close();
    if (mounted)
        ::umount2(QFile::encodeName(other).constData(), MNT_DETACH);
}

TEST_F(DatabaseFileTest, SaveOpenSaveGivesTheSameBytesAndObjects)
{
    fillSample(core);
    const QString a = path(QStringLiteral("a.rld")), b = path(QStringLiteral("b.rld")), c2 = path(QStringLiteral("c.rld"));
    core.SaveFile(a);
    ASSERT_EQ(core.CurFile, a);
    EXPECT_FALSE(core.Changed);
    // A saved database begins with these four bytes; a file beginning with RVLS instead is refused
    // in the damaged-file test.
    EXPECT_EQ(readFile(a).left(4), QByteArray("RVLD"));
    // Saving again at once gives the same file.
    core.SaveFile(c2);
    EXPECT_EQ(readFile(a), readFile(c2));

    auto other = another();
    other->OpenFile(a);
    ASSERT_EQ(other->CurFile, a);
    // The caption joins the title kept in the file with the path.
    EXPECT_EQ(other->Caption, QStringLiteral("New Database 1 (") + a + QStringLiteral(") - Ravelune"));
    ASSERT_EQ(other->lvArtist.count(), 2);
    EXPECT_EQ(other->lvArtist.cells(0),
              (QStringList{QStringLiteral("Ann Aurora"), QStringLiteral("2"), QString(), QStringLiteral("1"),
                           core.lvArtist.text(0, core.SIAAdded)}));
    // The artist keys were read into the list and are not in the store while the file is open.
    EXPECT_EQ(other->CF.GetValue(QStringLiteral("Artists")), ConfigFile::NotFound);
    EXPECT_EQ(other->CF.GetValue(QStringLiteral("Artist1")), ConfigFile::NotFound);
    EXPECT_EQ(objectBytes(*other, other->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
    EXPECT_EQ(objectBytes(*other, other->CF.GetValue(QStringLiteral("1Filename2"))), bytesOf(7000, 'n'));
    EXPECT_EQ(objectBytes(*other, other->CF.GetValue(QStringLiteral("Picture1"))), bytesOf(300, 'p'));
    // The linked picture comes back as its text, untouched by the save.
    EXPECT_EQ(other->CF.GetValue(QStringLiteral("1Picture2")), QStringLiteral("L/elsewhere/pic.jpg"));
    EXPECT_EQ(other->GetLyricsNotes(other->CF.GetValue(QStringLiteral("1Lyrics1"))), QStringLiteral("la la ü"));
    EXPECT_EQ(other->GetLyricsNotes(other->CF.GetValue(QStringLiteral("1Notes2"))), QStringLiteral("n2"));
    EXPECT_EQ(other->CF.GetValue(QStringLiteral("BC1")), QStringLiteral("{1_1}{1_2}"));

    // A second core that opened the file and saves it unchanged writes the same bytes.
    other->SaveFile(b);
    EXPECT_EQ(readFile(a), readFile(b));
}

// The catalogue of an opened file is kept as read, with the changes of a
// save beside it: a save that failed leaves none behind that the next save
// would write.
TEST_F(DatabaseFileTest, AnOpenedFileSavedAfterAFailedSaveGivesTheSameBytes)
{
    fillSample(core);
    const QString a = path(QStringLiteral("a.rld")), b = path(QStringLiteral("b.rld"));
    core.SaveFile(a);
    core.HeldFile.release();
    auto other = another();
    other->OpenFile(a);
    ASSERT_EQ(other->CurFile, a);
    prompts.answerMessage(MsgAnswer::OK);
    // A folder that does not exist makes this save fail with a message.
    other->SaveFile(path(QStringLiteral("no/such/folder/x.rld")));
    ASSERT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
    other->SaveFile(b);
    ASSERT_EQ(other->CurFile, b);
    // The failed save left nothing in the store that changes the next file.
    EXPECT_EQ(readFile(b), readFile(a));
}

TEST_F(DatabaseFileTest, LumpsFollowTheArtistAndTrackOrderWithTheirOffsets)
{
    fresh(core);
    const QString aid = addArtist(core, QStringLiteral("Solo"));
    // A 321-byte pending picture for the artist, the only object of the first save.
    core.CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("Egif|") + copyToTemp(core, bytesOf(321, 'g')));
    const QString first = path(QStringLiteral("first.rld"));
    core.SaveFile(first);
    // Embedded right after the 12-byte header: offset 12, length 321, type gif.
    ASSERT_EQ(core.CF.GetValue(QStringLiteral("Picture") + aid), QStringLiteral("F12|321|gif"));

    // Now the picture is embedded; a track with pending music and lyrics.
    addTrack(core, aid, QStringLiteral("Song"), bytesOf(1000, 'x'), {}, QStringLiteral("words"));
    const QString f = path(QStringLiteral("order.rld"));
    core.SaveFile(f);
    // The artist picture comes before the track's objects, and the catalogue lump comes last.
    const QVector<Lump> l = lumpsOf(f);
    EXPECT_EQ(namesOf(l), (QStringList{QStringLiteral("APICTURE"), QStringLiteral("MUSIC"), QStringLiteral("LYRICS"),
                                       QStringLiteral("RAVELUNE")}));
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].position, 12u);
    // 12 + 321 = 333, where the music starts; its 1000 bytes end at 1333, where the lyrics start.
    EXPECT_EQ(l[1].position, 12u + 321u);
    EXPECT_EQ(l[2].position, 12u + 321u + 1000u);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Picture") + aid), QStringLiteral("F12|321|gif"));
    EXPECT_EQ(core.CF.GetValue(aid + QStringLiteral("Filename1")), QStringLiteral("F333|1000|mp3"));
    EXPECT_EQ(core.CF.GetValue(aid + QStringLiteral("Lyrics1")), QStringLiteral("F1333|5|txt"));
    // A track with no notes keeps an empty reference.
    EXPECT_EQ(core.CF.GetValue(aid + QStringLiteral("Notes1")), QString());
    // The catalogue lump is the store's text with the artist keys.
    ConfigFile lump;
    // The catalogue lump read straight from the file by its position and size.
    lump.LoadText(PWAD().ReadBytes(f, l[3].position, l[3].size));
    EXPECT_EQ(lump.GetValue(QStringLiteral("Artists")), QStringLiteral("1"));
    EXPECT_EQ(lump.GetValue(QStringLiteral("AID1")), aid);
    EXPECT_EQ(lump.GetValue(QStringLiteral("Artist") + aid), QStringLiteral("Solo"));
    EXPECT_EQ(lump.GetValue(QStringLiteral("Tracks") + aid), QStringLiteral("1"));
    EXPECT_EQ(lump.GetValue(aid + QStringLiteral("Filename1")), QStringLiteral("F333|1000|mp3"));
    // While open, the artist keys are not in the store.
    EXPECT_FALSE(core.CF.Contains(QStringLiteral("Artists")));
    EXPECT_FALSE(core.CF.Contains(QStringLiteral("Artist") + aid));
}

TEST_F(DatabaseFileTest, ACatalogueWithoutBatchCountersStartsThemAtOneAndZero)
{
    // A catalogue with one artist and one track but no "NextBID" or "Batches".
    ConfigFile text;
    const QStringList lines{"Title=Old", "NextAID=2", "Artists=1", "AID1=1", "Artist1=Ann", "Tracks1=1",
                            "Website1=", "Added1=2020/01/01 00:00:00", "Picture1=", "NextTID1=2", "1TID1=1",
                            "1Track1=Song", "1Added1=2020/01/01 00:00:00"};
    for (const QString &l : lines)
        text.SetValue(l.section(u'=', 0, 0), l.section(u'=', 1));
    ::PWAD w;
    // Only the catalogue lump: this file has no objects.
    w.SetLumpField(QByteArray("RAVELUNE"), 3, 1);
    w.SetLumpField(text.GetText(), 5, 1);
    const QString f = path(QStringLiteral("old.rld"));
    w.WriteArchive(f);

    core.OpenFile(f);
    ASSERT_EQ(core.CurFile, f);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextBID")), QStringLiteral("1"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Batches")), QStringLiteral("0"));

    // Shows artist 1, highlights its only track and makes a batch named by the queued input.
    core.lvArtist.setCurrentRow(0);
    core.lvArtist_ItemClick();
    core.lvTrack.setCurrentRow(0);
    core.lvTrack.setHighlighted(0, true);
    prompts.answerInput(QStringLiteral("First"));
    core.mnuBatchTNew_Click();
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BID1")), QStringLiteral("1"));
    // The new batch lists artist 1's track 1.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC1")), QStringLiteral("{1_1}"));
    // Both counters moved on from the defaults the open filled in.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextBID")), QStringLiteral("2"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Batches")), QStringLiteral("1"));
}

TEST_F(DatabaseFileTest, ATrackCountGroupedByAnyMarkOpensWhole)
{
    // 1,000 tracks as a locale wrote the count: Swiss German, Adlam, and a
    // mark no locale groups with, in the shape a count is written.
    const struct {
        const char *what;
        QChar mark;
    } cases[] = {{"right single quotation mark", QChar(0x2019)},
                 {"reversed comma", QChar(0x2E41)},
                 {"full-width comma", QChar(0xFF0C)}};
    // Each case writes a file whose Tracks1 groups 1,000 with one mark, opens it in a new core and
    // adds a track.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConfigFile text;
        const QStringList lines{"Title=Grouped", "NextAID=2", "NextBID=1", "Batches=0", "Artists=1", "AID1=1",
                                "Artist1=Ann", "Website1=", "Added1=2020/01/01 00:00:00", "Picture1=",
                                "NextTID1=1001"};
        for (const QString &l : lines)
            text.SetValue(l.section(u'=', 0, 0), l.section(u'=', 1));
        // The count is "1", the mark and "000"; read only up to the mark, it would be 1.
        text.SetValue(QStringLiteral("Tracks1"), QStringLiteral("1") + c.mark + QStringLiteral("000"));
        // All 1,000 tracks are present, with TIDs equal to their positions.
        for (int n = 1; n <= 1000; ++n) {
            text.SetValue(QStringLiteral("1TID%1").arg(n), QString::number(n));
            text.SetValue(QStringLiteral("1Track%1").arg(n), QStringLiteral("Song %1").arg(n));
        }
        ::PWAD w;
        w.SetLumpField(QByteArray("RAVELUNE"), 3, 1);
        w.SetLumpField(text.GetText(), 5, 1);
        const QString f = path(QStringLiteral("grouped.rld"));
        // Removed so each case writes a new file rather than one over the previous case's.
        QFile::remove(f);
        w.WriteArchive(f);

        auto c2 = another();
        c2->OpenFile(f);
        ASSERT_EQ(c2->CurFile, f);
        // The list shows the count formatted by fmt::count, not the text as stored.
        EXPECT_EQ(c2->lvArtist.text(0, c2->SIATracks), fmt::count(1000));
        c2->lvArtist.setCurrentRow(0);
        c2->lvArtist_ItemClick();
        ASSERT_EQ(c2->lvTrack.count(), 1000);
        EXPECT_EQ(c2->lvTrack.text(999), QStringLiteral("Song 1000"));
        // A new track goes after the thousandth, not over the second.
        c2->TrackAdd(QStringLiteral("1"), QStringLiteral("New"), QString(), QString(), QStringLiteral("0"), QString(),
                     QString(), QString(), QStringLiteral("2024/01/02 03:04:05"));
        EXPECT_EQ(c2->lvArtist.text(0, c2->SIATracks), fmt::count(1001));
        // With NextTID1=1001 the new track gets TID 1001 at position 1001; TID2 still holds 2 only
        // if the count was read as 1000.
        EXPECT_EQ(c2->CF.GetValue(QStringLiteral("1TID2")), QStringLiteral("2"));
        EXPECT_EQ(c2->CF.GetValue(QStringLiteral("1TID1001")), QStringLiteral("1001"));
        // c2 still holds the file; released before the next case writes it again.
        c2->HeldFile.release();
    }
}

TEST_F(DatabaseFileTest, TrackWhoseIdDiffersFromItsPositionKeepsItsObjects)
{
    fresh(core);
    const QString aid = addArtist(core, QStringLiteral("A"));
    // Three tracks with different mixes of objects, so what remains after the first is removed is
    // easy to tell apart.
    addTrack(core, aid, QStringLiteral("gone"), bytesOf(100, 'a'), {}, QStringLiteral("l1"));
    addTrack(core, aid, QStringLiteral("two"), bytesOf(200, 'b'), bytesOf(20, 'c'), QStringLiteral("l2"),
             QStringLiteral("n2"));
    addTrack(core, aid, QStringLiteral("three"), bytesOf(300, 'd'), {}, {}, QStringLiteral("n3"));
    // Track 1 removed: positions 1 and 2 now hold TIDs 2 and 3.
    for (const char *w : {"Track", "Filename", "Picture", "Genre", "Date", "Added", "Lyrics", "Notes"})
        core.CF.DeleteKey(aid + QLatin1String(w) + QStringLiteral("1"));
    // The count key is put in the store only for RemoveListItem, which renumbers the TID entries,
    // and is deleted again, since artist keys stay out of the store while a database is open; the
    // list's cell carries the new count.
    core.CF.SetValue(QStringLiteral("Tracks") + aid, QStringLiteral("2"));
    core.CF.RemoveListItem(QStringLiteral("Tracks") + aid, aid + QStringLiteral("TID"), 1);
    core.CF.DeleteKey(QStringLiteral("Tracks") + aid);
    core.lvArtist.setText(0, core.SIATracks, QStringLiteral("2"));

    const QString f = path(QStringLiteral("tid.rld"));
    core.SaveFile(f);
    // Track two's four objects, then track three's music and notes, then the catalogue: nothing of
    // the removed track is saved.
    EXPECT_EQ(namesOf(lumpsOf(f)), (QStringList{QStringLiteral("MUSIC"), QStringLiteral("MP3"), QStringLiteral("LYRICS"),
                                                QStringLiteral("NOTES"), QStringLiteral("MUSIC"), QStringLiteral("NOTES"),
                                                QStringLiteral("RAVELUNE")}));
    core.HeldFile.release();
    auto c = another();
    c->OpenFile(f);
    // Position 1 holds TID 2, and the per-track keys are named by TID, so Track2 is the second
    // track's title.
    EXPECT_EQ(c->CF.GetValue(aid + QStringLiteral("TID1")), QStringLiteral("2"));
    EXPECT_EQ(c->CF.GetValue(aid + QStringLiteral("Track2")), QStringLiteral("two"));
    EXPECT_EQ(objectBytes(*c, c->CF.GetValue(aid + QStringLiteral("Filename2"))), bytesOf(200, 'b'));
    EXPECT_EQ(objectBytes(*c, c->CF.GetValue(aid + QStringLiteral("Picture2"))), bytesOf(20, 'c'));
    EXPECT_EQ(c->GetLyricsNotes(c->CF.GetValue(aid + QStringLiteral("Lyrics2"))), QStringLiteral("l2"));
    EXPECT_EQ(c->GetLyricsNotes(c->CF.GetValue(aid + QStringLiteral("Notes2"))), QStringLiteral("n2"));
    EXPECT_EQ(objectBytes(*c, c->CF.GetValue(aid + QStringLiteral("Filename3"))), bytesOf(300, 'd'));
    EXPECT_EQ(c->GetLyricsNotes(c->CF.GetValue(aid + QStringLiteral("Notes3"))), QStringLiteral("n3"));
    // No key is left for TID 1.
    EXPECT_FALSE(c->CF.Contains(aid + QStringLiteral("Filename1")));
}

TEST_F(DatabaseFileTest, SavingOverTheOpenedFileKeepsEveryObject)
{
    fillSample(core);
    const QString f = path(QStringLiteral("same.rld"));
    core.SaveFile(f);
    core.HeldFile.release();
    auto c = another();
    c->OpenFile(f);
    c->Aid = QStringLiteral("1");
    QString pos = QStringLiteral("2");
    // New lyrics for the second track of artist 1; the first track's lyrics must survive the save
    // over the same file.
    c->SetLyricsNotes(QStringLiteral("new words"), QStringLiteral("Lyrics"), pos);
    c->Changed = true;
    // Saves to the current file, the one opened, and keeps it held afterwards.
    c->mnuSave_Click();
    EXPECT_FALSE(c->Changed);
    EXPECT_TRUE(c->HeldFile.held());

    auto d = another();
    prompts.answerMessage(MsgAnswer::OK);
    d->OpenFile(f);
    EXPECT_TRUE(d->CurFile.isEmpty()) << "the file is held by the other core";
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Opening File"));
    // A held file is refused with the number 70.
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70")));
    prompts.clear();
    c->HeldFile.release();
    // Once released, the file opens and shows both the kept and the new objects.
    d->OpenFile(f);
    EXPECT_EQ(objectBytes(*d, d->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
    EXPECT_EQ(objectBytes(*d, d->CF.GetValue(QStringLiteral("Picture1"))), bytesOf(300, 'p'));
    EXPECT_EQ(d->GetLyricsNotes(d->CF.GetValue(QStringLiteral("1Lyrics2"))), QStringLiteral("new words"));
    EXPECT_EQ(d->GetLyricsNotes(d->CF.GetValue(QStringLiteral("1Lyrics1"))), QStringLiteral("la la ü"));
}

TEST_F(DatabaseFileTest, SaveOfADeletedFileAsksForANameAndCaptionFollows)
{
    fillSample(core);
    const QString gone = path(QStringLiteral("gone.rld")), next = path(QStringLiteral("next.rld"));
    core.SaveFile(gone);
    core.HeldFile.release();
    // The file is deleted behind the core's back after the save.
    QFile::remove(gone);
    core.Changed = true;
    // Queued for the save dialog the missing file brings up.
    prompts.answerSaveFile(next);
    core.mnuSave_Click();
    // Only the save dialog: no message comes before or after it.
    ASSERT_EQ(prompts.records().size(), 1);
    const auto &r = prompts.last();
    EXPECT_EQ(r.kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(r.file.title, QStringLiteral("Save the Ravelune Database"));
    EXPECT_EQ(r.file.filter, QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*"));
    EXPECT_EQ(r.file.filterIndex, 1);
    // The dialog opens with no name filled in.
    EXPECT_TRUE(r.file.fileName.isEmpty());
    EXPECT_EQ(core.CurFile, next);
    EXPECT_FALSE(core.Changed);
    EXPECT_EQ(core.Caption, QStringLiteral("New Database 1 (") + next + QStringLiteral(") - Ravelune"));
    // The deleted file is not made again.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(DatabaseFileTest, AFailedSaveAsOfANeverSavedDatabaseKeepsTheCaption)
{
    fillSample(core);
    const QString before = core.Caption;
    // A fillSample database was never saved, so its caption shows no path.
    ASSERT_EQ(before, QStringLiteral("New Database 1 - Ravelune"));
    prompts.answerSaveFile(path(QStringLiteral("no/such/folder/x.rld")));
    prompts.answerMessage(MsgAnswer::OK);
    core.mnuSaveAs_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
    // CurFile and the caption stay as they were when the new file cannot be made.
    EXPECT_TRUE(core.CurFile.isEmpty());
    EXPECT_EQ(core.Caption, before);
}

TEST_F(DatabaseFileTest, CancelledDialogsChangeNothing)
{
    fillSample(core);
    const QString f = path(QStringLiteral("keep.rld"));
    core.SaveFile(f);
    core.Changed = true;
    // Store text, caption, file and changed flag before the cases; every case must leave all of
    // them as they are.
    const QByteArray text = core.CF.GetText();
    const QString caption = core.Caption;

    struct Case {
        const char *name;
        std::function<void()> queue;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"New, Cancel", [&] { prompts.answerMessage(MsgAnswer::Cancel); }, [&] { core.mnuNew_Click(); }},
        {"Open, Cancel", [&] { prompts.answerMessage(MsgAnswer::Cancel); }, [&] { core.mnuOpen_Click(); }},
        {"Open, No, file dialog cancelled", [&] {
             // Declining to save leads on to the open dialog, which is then cancelled.
             prompts.answerMessage(MsgAnswer::No);
             prompts.answerOpenFile(QString());
         }, [&] { core.mnuOpen_Click(); }},
        {"Save As cancelled", [&] { prompts.answerSaveFile(QString()); }, [&] { core.mnuSaveAs_Click(); }},
        {"Description cancelled", [&] { prompts.answerInput(QString()); }, [&] { core.mnuDesc_Click(); }},
        {"New, Yes, Save As cancelled", [&] {
             prompts.answerMessage(MsgAnswer::Yes);
             prompts.answerSaveFile(QString());
         }, [&] {
             // Points CurFile at a file that does not exist, so Yes brings up a Save As dialog as
             // for a deleted file; it is restored afterwards.
             core.CurFile = path(QStringLiteral("nowhere.rld"));
             core.mnuNew_Click();
             core.CurFile = f;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.queue();
        c.run();
        // Every queued answer was used, so each command asked exactly what was queued.
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(core.CF.GetText(), text);
        EXPECT_EQ(core.Caption, caption);
        EXPECT_EQ(core.CurFile, f);
        EXPECT_TRUE(core.Changed);
        EXPECT_EQ(core.lvArtist.count(), 2);
    }
    // The first record is the question the first case asked, naming the changed file.
    const auto &q = prompts.records().front();
    EXPECT_EQ(q.text, QStringLiteral("The file '") + f + QStringLiteral("' has changed.  Do you want to save the changes?"));
    EXPECT_EQ(q.title, QStringLiteral("File Has Changed"));
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
    // The open dialog comes from the third case.
    const auto open = std::find_if(prompts.records().begin(), prompts.records().end(),
                                   [](const auto &r) { return r.kind == ScriptedPrompts::Kind::OpenFile; });
    ASSERT_NE(open, prompts.records().end());
    EXPECT_EQ(open->file.title, QStringLiteral("Open Ravelune Database"));
    EXPECT_EQ(open->file.filter, QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*"));
    EXPECT_EQ(open->file.filterIndex, 1);
}

TEST_F(DatabaseFileTest, ConfirmOnANewDatabaseNamesNoFileAndYesSaves)
{
    fillSample(core);
    const QString f = path(QStringLiteral("yes.rld"));
    prompts.answerMessage(MsgAnswer::Yes);
    prompts.answerSaveFile(f);
    core.mnuNew_Click();
    // A never-saved database has no path, so the question names no file.
    EXPECT_EQ(prompts.records().front().text,
              QStringLiteral("The file has changed.  Do you want to save the changes?"));
    EXPECT_TRUE(QFileInfo::exists(f));
    // Yes saved under the chosen name, then New made the second new database, which holds no file.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Title")), QStringLiteral("New Database 2"));
    EXPECT_FALSE(core.HeldFile.held());
    // With No the change is dropped and ConfirmFileChange lets the caller go on.
    prompts.answerMessage(MsgAnswer::No);
    core.Changed = true;
    EXPECT_TRUE(core.ConfirmFileChange());
}

TEST_F(DatabaseFileTest, DamagedTruncatedAndForeignFilesEndInANewDatabase)
{
    fillSample(core);
    const QString good = path(QStringLiteral("good.rld"));
    core.SaveFile(good);
    core.HeldFile.release();
    const QByteArray bytes = readFile(good);

    // A file whose catalogue points past its end.
    PWAD w;
    // A catalogue-only archive whose music reference claims 999999 bytes from offset 12.
    w.SetLumpField(QByteArray("RAVELUNE"), 3, 1);
    w.SetLumpField(QByteArray("Title=X\n1Filename1=F12|999999|mp3\nArtists=0\n"), 5, 1);
    const QString pastEnd = path(QStringLiteral("pastend.rld"));
    w.WriteArchive(pastEnd);
    // One whose artist picture points past its end.
    w.SetLumpField(QByteArray("Title=X\nPicture1=F12|999999|jpg\nArtists=0\n"), 5, 1);
    const QString picturePastEnd = path(QStringLiteral("picpastend.rld"));
    w.WriteArchive(picturePastEnd);
    // One that claims more artists than it has keys.
    w.SetLumpField(QByteArray("Title=X\nArtists=2000000000\n"), 5, 1);
    const QString tooMany = path(QStringLiteral("toomany.rld"));
    w.WriteArchive(tooMany);
    // An archive without lumps, and one whose catalogue is not text.
    PWAD empty;
    const QString noLumps = path(QStringLiteral("nolumps.rld"));
    empty.WriteArchive(noLumps);
    w.SetLumpField(QByteArray("\xff\xfe no store", 12), 5, 1);
    const QString binary = path(QStringLiteral("binary.rld"));
    w.WriteArchive(binary);
    QByteArray badDir = bytes;
    ASSERT_GT(badDir.size(), 12) << "a saved database has its whole header";
    // The last byte of the 12-byte header changed in a copy of a good file; the open must refuse
    // the result.
    badDir[11] = char(0x7f);
    const QString dirPast = path(QStringLiteral("dirpast.rld"));
    writeFile(dirPast, badDir);

    struct Case {
        QString file;
        QByteArray content; // written first when not empty
        int number;
        QString says = {};  // the description, when it matters
    };
    // Cases with content are written first; the rest are the archives made above, and the missing
    // file is never written.
    const std::vector<Case> cases{
        {path(QStringLiteral("truncated.rld")), bytes.left(bytes.size() / 2), 321},
        {path(QStringLiteral("short.rld")), QByteArray("RVLD"), 321},
        {path(QStringLiteral("text.rld")), QByteArray("just some text, not an archive\n"), 321},
        {path(QStringLiteral("search.rls")), QByteArray("RVLS") + bytes.mid(4), 321},
        // Told as a sentence, never as the store's key or the reference.
        {pastEnd, {}, 321, QStringLiteral("The database file is damaged: the music of a track lies outside the file")},
        {tooMany, {}, 321, QStringLiteral("The database file is damaged: its list of artists cannot be read")},
        {picturePastEnd, {}, 321},
        {noLumps, {}, 5},
        {binary, {}, 321},
        {dirPast, {}, 321},
        {path(QStringLiteral("missing.rld")), {}, 53},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (!c.content.isEmpty())
            writeFile(c.file, c.content);
        const QByteArray before = readFile(c.file);
        // A sample database is open before each case, so the checks below show the refused open
        // replaced it with a new one.
        fillSample(core);
        // Log cleared so the new-database window must come from this open.
        core.log.clear();
        prompts.clear();
        prompts.answerMessage(MsgAnswer::OK);
        core.OpenFile(c.file);
        ASSERT_EQ(prompts.records().size(), 1);
        const auto &m = prompts.last();
        EXPECT_EQ(m.title, QStringLiteral("Error Opening File"));
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_EQ(m.buttons, MsgButtons::OK);
        // Every message starts with the standard prefix and ends with the case's number.
        EXPECT_TRUE(m.text.startsWith(openError(c.file, QString()))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral(", ") + QString::number(c.number))) << m.text.toStdString();
        if (!c.says.isEmpty()) {
            EXPECT_EQ(m.text, openError(c.file, c.says + QStringLiteral(", ") + QString::number(c.number)));
        }
        // No message shows a store key name or a reference's '|'.
        EXPECT_FALSE(m.text.contains(QStringLiteral("Filename")) || m.text.contains(u'|')) << m.text.toStdString();
        expectNewDatabase(core);
        // The refused file keeps its bytes.
        EXPECT_EQ(readFile(c.file), before);
    }
}

// A named pipe, a device or a folder given as the database is refused at
// once, as a damaged file is, instead of being waited on or read for ever.
TEST_F(DatabaseFileTest, APipeADeviceOrAFolderIsRefusedAtOnce)
{
    const QString fifo = path(QStringLiteral("pipe.rld"));
    // Reading a FIFO with no writer would wait; the open must refuse it instead.
    ASSERT_TRUE(makeFifo(fifo));
    HangGuard guard;
    // A FIFO, a device that never ends, and a folder.
    for (const QString &odd : {fifo, QStringLiteral("/dev/zero"), scratch.path()}) {
        SCOPED_TRACE(odd.toStdString());
        fillSample(core);
        core.log.clear();
        prompts.clear();
        prompts.answerMessage(MsgAnswer::OK);
        core.OpenFile(odd);
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Error Opening File"));
        // Number and wording are the same for all three.
        EXPECT_EQ(prompts.last().text,
                  openError(odd, QStringLiteral("Path/File access error: '") + odd + QStringLiteral("' is not a regular file, 75")));
        expectNewDatabase(core);
    }
}

// A database on a read-only medium, or one this user may not write, opens
// and its objects play; saving over it fails with the usual message and
// keeps it held, and Save As writes it elsewhere. Both a folder and a file
// alone that cannot be written.
TEST_F(DatabaseFileTest, AReadOnlyDatabaseOpensAndSavesElsewhere)
{
    for (bool wholeFolder : {true, false}) {
        SCOPED_TRACE(wholeFolder ? "read-only folder" : "read-only file");
        prompts.clear();
        fillSample(core);
        // Separate folders for the two rounds, so the read-only folder of the first does not touch
        // the second.
        const QString folder = path(wholeFolder ? QStringLiteral("ro") : QStringLiteral("rw"));
        QDir().mkdir(folder);
        const QString f = folder + QStringLiteral("/music.rld");
        core.SaveFile(f);
        core.HeldFile.release();
        const QByteArray bytes = readFile(f);
        ReadOnlyPath ro(wholeFolder ? folder : f);
        // Where the path cannot be made read-only the test is skipped, which also ends the loop.
        if (!ro.ok())
            GTEST_SKIP() << ro.why.toStdString();

        auto c = another();
        fresh(*c);
        c->OpenFile(f);
        // The open shows no message at all, although the file cannot be written.
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.last().text.toStdString();
        ASSERT_EQ(c->CurFile, f);
        EXPECT_TRUE(c->HeldFile.held());
        EXPECT_EQ(c->lvArtist.count(), 2);
        EXPECT_EQ(objectBytes(*c, c->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));

        // Held by one instance, it is refused to another, as a writable one is.
        auto third = another();
        fresh(*third);
        prompts.answerMessage(MsgAnswer::OK);
        third->OpenFile(f);
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();

        c->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Changed"));
        c->Changed = true;
        prompts.clear();
        prompts.answerMessage(MsgAnswer::OK);
        // Saving over the read-only file fails with one message ending in 70.
        c->SaveFile(f);
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
        // The file keeps its bytes, the database stays changed and open, and the file is held
        // again.
        EXPECT_EQ(readFile(f), bytes);
        EXPECT_TRUE(c->Changed);
        EXPECT_EQ(c->CurFile, f);
        EXPECT_TRUE(c->HeldFile.held()) << "held again after the failed save";
        EXPECT_EQ(objectBytes(*c, c->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
        // The failed save leaves nothing else in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("music.rld")});

        const QString elsewhere = path(QStringLiteral("elsewhere.rld"));
        // Save As to a writable place goes through and moves the database there.
        c->SaveFile(elsewhere);
        EXPECT_EQ(c->CurFile, elsewhere);
        EXPECT_FALSE(c->Changed);
        c->HeldFile.release();
        auto d = another();
        fresh(*d);
        d->OpenFile(elsewhere);
        EXPECT_EQ(d->CF.GetValue(QStringLiteral("Title")), QStringLiteral("Changed"));
        // A new core reads the changed title and an object from the file saved elsewhere.
        EXPECT_EQ(objectBytes(*d, d->CF.GetValue(QStringLiteral("1Filename2"))), bytesOf(7000, 'n'));
    }
}

// The copy a killed save left beside the database goes at the next open or
// save; the copy a running save of another instance writes stays, and so
// does the user's own copy of the database, named and moded as it may be.
TEST_F(DatabaseFileTest, ACopyAKilledSaveLeftGoesAtTheNextOpenOrSave)
{
    fillSample(core);
    const QString f = path(QStringLiteral("music.rld"));
    core.SaveFile(f);
    core.HeldFile.release();
    const QByteArray bytes = readFile(f);
    // Made as a save makes its copy, whose writer is then gone.
    const auto leftover = [&] {
        // No lock is passed, unlike the copy below, so this copy counts as abandoned.
        const QString p = fileops::createBeside(f);
        writeFile(p, bytes.left(bytes.size() / 2));
        return p;
    };
    FileLock running;
    // This copy's lock stays in running for the whole test, as a save of another instance would
    // hold it.
    const QString theirs = fileops::createBeside(f, running);
    writeFile(theirs, bytes.left(100));
    // A user's copy that matches the .music.rld.* pattern of the copies and has mode 0600; it must
    // never be removed.
    const QString backup = path(QStringLiteral(".music.rld.backup"));
    writeFile(backup, bytes);
    ::chmod(QFile::encodeName(backup).constData(), 0600);

    const QString first = leftover();
    // The open removes the abandoned copy but not the locked one.
    core.OpenFile(f);
    ASSERT_EQ(core.CurFile, f);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(theirs));

    const QString second = leftover();
    core.Changed = true;
    // The save removes the second abandoned copy as well.
    core.SaveFile(f);
    EXPECT_FALSE(core.Changed);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(theirs));
    // Sorted by name, only the user's copy and the locked copy remain beside the file.
    EXPECT_EQ(QDir(scratch.path()).entryList(QStringList{QStringLiteral(".music.rld.*")}, QDir::Hidden | QDir::Files, QDir::Name),
              (QStringList{QStringLiteral(".music.rld.backup"), QFileInfo(theirs).fileName()}));
    EXPECT_EQ(readFile(backup), bytes);
}

TEST_F(DatabaseFileTest, ADatabaseWithNoArtistsLeavesTheProgressMaximum)
{
    fresh(core);
    const QString f = path(QStringLiteral("empty.rld"));
    core.SaveFile(f);
    // With no artists the file holds one lump, the catalogue.
    EXPECT_EQ(lumpsOf(f).size(), 1);
    core.HeldFile.release();
    auto c = another();
    // A value set before the open, which must survive it.
    c->PB.Max = 77;
    c->OpenFile(f);
    EXPECT_EQ(c->CurFile, f);
    EXPECT_EQ(c->PB.Max, 77);
    EXPECT_FALSE(c->PB.Visible);
    EXPECT_EQ(c->lvArtist.count(), 0);
    // The artist keys stay out of the store even with none to list.
    EXPECT_FALSE(c->CF.Contains(QStringLiteral("Artists")));
}

TEST_F(DatabaseFileTest, BatchChooserRunsAfterOpeningWithBatchesWhenAsked)
{
    fillSample(core);
    const QString f = path(QStringLiteral("boo.rld"));
    core.SaveFile(f);
    core.HeldFile.release();
    for (int boo : {0, 1}) {
        auto c = another();
        // Set per core; the chooser is logged only when it is 1.
        c->BOO = boo;
        c->OpenFile(f);
        EXPECT_EQ(c->log.contains(QStringLiteral("BatchChooser")), boo == 1);
    }
}

namespace {
// A main window whose batch chooser only records that it was shown.
class ChooserMain : public frmMain {
public:
    int chooserShown = 0;
    void ShowBatchChooser() override { ++chooserShown; }
    // Does nothing, so no new-database window appears in the test.
    void ShowNewDatabaseWindow() override {}
};
} // namespace

TEST_F(DatabaseFileTest, TheMainWindowShowsTheBatchChooserOnlyForADatabaseWithBatches)
{
    fillSample(core);
    const QString withBatches = path(QStringLiteral("batches.rld"));
    core.SaveFile(withBatches);
    // Batches set to 0 before a second save, giving a file that records no batches.
    core.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
    const QString noBatches = path(QStringLiteral("nobatches.rld"));
    core.SaveFile(noBatches);
    core.HeldFile.release();

    struct Case {
        QString file;
        int boo;
        bool shown;
    };
    // The chooser shows for a file with a batch when BOO is 1, and not when BOO is 0 or the file
    // has no batches.
    const Case cases[] = {{withBatches, 1, true}, {withBatches, 0, false}, {noBatches, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString() + " BatchesOnOpen " + std::to_string(c.boo));
        // A new window per case, so chooserShown counts only that case's open.
        ChooserMain w;
        w.BOO = c.boo;
        w.OpenFile(c.file);
        ASSERT_EQ(w.CurFile, c.file);
        EXPECT_EQ(w.chooserShown, c.shown ? 1 : 0);
    }
}

TEST_F(DatabaseFileTest, ChangingTheDescription)
{
    fresh(core);
    // Row 0 carries the current database's title and the open mark; row 1 is another database's.
    stats.lvStats.addRow(QStringList{QStringLiteral("New Database 1"), QStringLiteral("Y")});
    stats.lvStats.addRow(QStringList{QStringLiteral("Other"), QString()});
    prompts.answerInput(QStringLiteral("My Music"));
    core.mnuDesc_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Change the database description:"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Change Description"));
    // The dialog offers the current title.
    EXPECT_EQ(prompts.last().defaultText, QStringLiteral("New Database 1"));
    EXPECT_EQ(core.Caption, QStringLiteral("My Music - Ravelune"));
    EXPECT_TRUE(core.Changed);
    // Only the row marked open takes the new description.
    EXPECT_EQ(stats.lvStats.text(0, 0), QStringLiteral("My Music"));
    EXPECT_EQ(stats.lvStats.text(1, 0), QStringLiteral("Other"));
    // The stored title changes only once the database is saved.
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("New Database 1"));

    const QString f = path(QStringLiteral("desc.rld"));
    core.SaveFile(f);
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("My Music"));
    prompts.answerInput(QStringLiteral("Renamed"));
    core.mnuDesc_Click();
    // A saved database's caption includes its path.
    EXPECT_EQ(core.Caption, QStringLiteral("Renamed (") + f + QStringLiteral(") - Ravelune"));
}

TEST_F(DatabaseFileTest, OpeningReconcilesTheStatistics)
{
    fillSample(core);
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Mine"));
    const QString f = path(QStringLiteral("stats.rld"));
    core.SaveFile(f);
    core.HeldFile.release();
    const QString added1 = core.lvArtist.text(0, core.SIAAdded);

    auto c = another();
    fresh(*c); // "New Database 2"
    // Rows marked open take this title when another database opens.
    stats.OrigTitle = QStringLiteral("Previous");
    ReportList &s = stats.lvStats;
    s.clear();
    // Rows counted in the file f, but for the one open before and another file's.
    auto row = [&](const QString &db, const QString &open, const QString &aid, const QString &tid,
                   const QString &file) {
        s.addRow(QStringList{db, open, QStringLiteral("old artist"), QStringLiteral("old track"), aid, tid,
                             QStringLiteral("1,234"), QStringLiteral("2024/05/06 07:08:09"), QString(), QString()},
                 file);
    };
    const QString third = path(QStringLiteral("third.rld"));
    row(QStringLiteral("Mine"), QString(), QStringLiteral("1"), QStringLiteral("2"), f);       // matches
    row(QStringLiteral("Mine"), QString(), QStringLiteral("1"), QStringLiteral("9"), f);       // no such track
    row(QStringLiteral("Mine"), QString(), QStringLiteral("7"), QStringLiteral("1"), f);       // no such artist
    row(QStringLiteral("Else"), QStringLiteral("Y"), QStringLiteral("1"), QStringLiteral("1"), QString()); // was open
    row(QStringLiteral("Mine"), QString(), QStringLiteral("1"), QStringLiteral("1"), f);       // matches
    row(QStringLiteral("Third"), QString(), QStringLiteral("3"), QStringLiteral("3"), third);

    c->OpenFile(f);
    // The rows of f naming TID 9 or AID 7 are dropped, as the file has no such track or artist;
    // four rows remain in their order.
    ASSERT_EQ(s.count(), 4);
    // A matching row takes the file's title, the open mark, the current artist and track names and
    // the two added times, and keeps its own seventh and eighth cells.
    EXPECT_EQ(s.cells(0), (QStringList{QStringLiteral("Mine"), QStringLiteral("Y"), QStringLiteral("Ann Aurora"),
                                       QStringLiteral("Second"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("1,234"), QStringLiteral("2024/05/06 07:08:09"), added1,
                                       QStringLiteral("2024/01/02 03:04:05")}));
    // The row marked open before gets the stored title and loses its mark.
    EXPECT_EQ(s.cells(1).mid(0, 2), (QStringList{QStringLiteral("Previous"), QString()}));
    EXPECT_EQ(s.cells(2).mid(0, 4), (QStringList{QStringLiteral("Mine"), QStringLiteral("Y"),
                                                 QStringLiteral("Ann Aurora"), QStringLiteral("First")}));
    // Another file's row is left alone.
    EXPECT_EQ(s.cells(3).mid(0, 2), (QStringList{QStringLiteral("Third"), QString()}));
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("Mine"));

    // A new database gives the open rows their stored title back, also
    // after an unsaved change of description gave them another, and clears
    // "Open".
    prompts.answerInput(QStringLiteral("Unsaved description"));
    c->mnuDesc_Click();
    ASSERT_EQ(s.text(0, 0), QStringLiteral("Unsaved description"));
    c->NewFile();
    EXPECT_EQ(s.text(0, 0), QStringLiteral("Mine"));
    EXPECT_EQ(s.text(1, 0), QStringLiteral("Previous"));
    EXPECT_EQ(s.text(2, 0), QStringLiteral("Mine"));
    // No row is marked open after the new database.
    for (int r = 0; r < s.count(); ++r)
        EXPECT_EQ(s.text(r, stats.SIOpen), QString());
}

TEST_F(DatabaseFileTest, AFailedWriteKeepsTheOldFileAndEveryObjectReadable)
{
    fillSample(core);
    const QString f = path(QStringLiteral("old.rld"));
    core.SaveFile(f);
    const QByteArray old = readFile(f);
    // A pending 900-byte music for artist 2, with a title change, gives the save something to
    // write.
    addTrack(core, QStringLiteral("2"), QStringLiteral("late"), bytesOf(900, 'z'));
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Renamed"));
    core.Changed = true;
    // The copy the core reads objects from before the failed save.
    const QString copyBefore = core.CurTFile;

    // The folder of the target does not exist: the new file cannot be made.
    const QString bad = path(QStringLiteral("no/such/folder/x.rld"));
    prompts.answerMessage(MsgAnswer::OK);
    core.SaveFile(bad);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error occurred when trying to save the file '") + bad +
                                               QStringLiteral("'.  ")));
    EXPECT_TRUE(core.Changed);
    // CurFile still names the old file, which keeps its bytes.
    EXPECT_EQ(core.CurFile, f);
    EXPECT_FALSE(core.PB.Visible);
    EXPECT_FALSE(core.busyNow);
    EXPECT_EQ(readFile(f), old);
    // The rescue copy holds the objects where the rewritten references say.
    EXPECT_EQ(objectBytes(core, core.CF.GetValue(QStringLiteral("2Filename1"))), bytesOf(900, 'z'));
    EXPECT_EQ(objectBytes(core, core.CF.GetValue(QStringLiteral("1Filename2"))), bytesOf(7000, 'n'));
    EXPECT_EQ(core.GetLyricsNotes(core.CF.GetValue(QStringLiteral("1Lyrics1"))), QStringLiteral("la la ü"));
    EXPECT_FALSE(core.CF.Contains(QStringLiteral("Artists")));
    // The statistics keep the title the file on disk still holds.
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("New Database 1")) << "the title the file still has";
    // The objects are read from a rescue copy, not from the copy of the old
    // file with the references put back: the rescue copy is the database
    // as it was gathered, and the new track's reference points into it.
    EXPECT_NE(core.CurTFile, copyBefore);
    EXPECT_TRUE(core.CF.GetValue(QStringLiteral("2Filename1")).startsWith(u'F'));
    {
        auto rescue = another();
        // Cleared so this open leaves the statistics checked below alone.
        rescue->Stats = nullptr;
        // The rescue copy is itself a database file that another core can open.
        rescue->OpenFile(core.CurTFile);
        ASSERT_EQ(rescue->CurFile, core.CurTFile);
        EXPECT_EQ(rescue->CF.GetValue(QStringLiteral("Title")), QStringLiteral("Renamed"));
        EXPECT_EQ(objectBytes(*rescue, rescue->CF.GetValue(QStringLiteral("2Filename1"))), bytesOf(900, 'z'));
        EXPECT_EQ(objectBytes(*rescue, rescue->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
        // Nine lumps: the artist picture, the first track's four objects, the second track's music
        // and notes, the new track's music, then the catalogue.
        EXPECT_EQ(namesOf(lumpsOf(core.CurTFile)),
                  (QStringList{QStringLiteral("APICTURE"), QStringLiteral("MUSIC"), QStringLiteral("MP3"),
                               QStringLiteral("LYRICS"), QStringLiteral("NOTES"), QStringLiteral("MUSIC"),
                               QStringLiteral("NOTES"), QStringLiteral("MUSIC"), QStringLiteral("RAVELUNE")}));
    }
    // And the next save goes through.
    core.SaveFile(f);
    EXPECT_FALSE(core.Changed);
    // The stored title follows the successful save.
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("Renamed"));
    auto c = another();
    // Released so the other core can open f.
    core.HeldFile.release();
    c->OpenFile(f);
    EXPECT_EQ(objectBytes(*c, c->CF.GetValue(QStringLiteral("2Filename1"))), bytesOf(900, 'z'));
}

// Each step of a save failing in turn, over the opened file itself: the
// error is said, the file is the old database whole (or, once replaced, the
// new one), the open database's objects are still read, and the next save
// goes through.
TEST_F(DatabaseFileTest, ASaveFailingAtAnyStepLeavesAWholeFileAndTheOpenDatabaseUsable)
{
    using Step = DatabaseFile::SaveStep;
    // A case fails one save step or one moment of the file replacement, may fail the rescue too,
    // and says whether the file holds the new database afterwards.
    struct Case {
        const char *what;
        std::optional<Step> step;                    // the save's step that fails
        std::optional<FileReplace::Step> moment;     // or the moment of the replace
        bool rescueFails;                            // and the rescue's file cannot be written
        bool replaced;                               // the file holds the new database
    };
    const Case cases[] = {
        {"planning the objects", Step::PlanObjects, {}, false, false},
        {"planning the catalogue", Step::PlanCatalogue, {}, false, false},
        {"planning the catalogue, and the rescue", Step::PlanCatalogue, {}, true, false},
        {"writing beside", {}, FileReplace::Step::Written, false, false},
        {"replacing", {}, FileReplace::Step::Moded, false, false},
        {"replacing, and the rescue", {}, FileReplace::Step::Moded, true, false},
        {"reading from the new file", Step::ReadFromNewFile, {}, false, true},
        {"reading from the new file, and the rescue", Step::ReadFromNewFile, {}, true, true},
    };
    // Every failure is the same RvError, so the message's text and number are the same in every
    // case.
    const auto failure = [](const char *where) {
        return RvError(RvError::DeviceIO, QStringLiteral("Device I/O error ") + QLatin1String(where));
    };
    // A copy of the file opened by a core of its own: the file itself stays
    // held by the core that saved it.
    const auto openCopy = [&](const QString &file) {
        const QString copy = path(QStringLiteral("copy.rld"));
        QFile::remove(copy);
        writeFile(copy, readFile(file));
        auto other = another();
        // Stats cleared so the copy's open leaves the shared statistics alone.
        other->Stats = nullptr;
        other->OpenFile(copy);
        return other;
    };
    // Reads four objects: the new track's music, the first track's music, the artist picture and
    // the lyrics; a throw becomes a test failure naming the error.
    const auto objectsRead = [&](FileCore &c) {
        try {
            EXPECT_EQ(objectBytes(c, c.CF.GetValue(QStringLiteral("2Filename1"))), bytesOf(900, 'z'));
            EXPECT_EQ(objectBytes(c, c.CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
            EXPECT_EQ(objectBytes(c, c.CF.GetValue(QStringLiteral("Picture1"))), bytesOf(300, 'p'));
            EXPECT_EQ(c.GetLyricsNotes(c.CF.GetValue(QStringLiteral("1Lyrics1"))), QStringLiteral("la la ü"));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "an object cannot be read: " << errorInfo(e).description.toStdString();
        }
    };

    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const QString f = path(QStringLiteral("steps.rld"));
        {
            // maker exists only in this block; the open of f below succeeds only once maker no
            // longer holds it.
            auto maker = another();
            fillSample(*maker);
            maker->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Before"));
            // The previous case's file is removed before the new sample is saved.
            QFile::remove(f);
            maker->SaveFile(f);
        }
        const QByteArray old = readFile(f);
        auto c = another();
        c->OpenFile(f);
        ASSERT_EQ(c->CurFile, f);
        addTrack(*c, QStringLiteral("2"), QStringLiteral("late"), bytesOf(900, 'z'));
        c->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Renamed"));
        c->Changed = true;

        // s == k.step is false when k.step is empty, so cases that fail in the replace never throw
        // here; the rescue step throws only where the case asks.
        c->DBFile.SaveStepHook = [&](Step s) {
            if (s == k.step)
                throw failure("in a step");
            if (s == Step::Rescue && k.rescueFails)
                throw failure("in the rescue");
        };
        // A process-wide hook, cleared right after this save so the retry and the copies' opens
        // run without it.
        FileReplace::setStepHook([&](FileReplace::Step m) {
            if (m == k.moment)
                throw failure("in the replace");
        });
        prompts.clear();
        prompts.answerMessage(MsgAnswer::OK);
        c->SaveFile(f);
        FileReplace::setStepHook({});
        c->DBFile.SaveStepHook = {};

        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error occurred when trying to save the file '") + f +
                                                   QStringLiteral("'.  Device I/O error ")))
            << prompts.last().text.toStdString();
        // The number 57 comes with the "Device I/O error" text that failure() gave.
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 57"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(c->Changed);
        EXPECT_FALSE(c->PB.Visible);
        EXPECT_FALSE(c->busyNow);
        // Every case leaves f held by c.
        EXPECT_TRUE(c->HeldFile.held()) << "the database's file stays held";
        // The statistics take the new title only where the file was replaced.
        EXPECT_EQ(stats.OrigTitle, k.replaced ? QStringLiteral("Renamed") : QStringLiteral("Before"));
        // No file of any step is left beside f.
        EXPECT_TRUE(QDir(scratch.path())
                        .entryList(QStringList{QStringLiteral(".steps.rld.*")}, QDir::Hidden | QDir::Files)
                        .isEmpty())
            << "nothing is left beside the file";
        if (k.replaced) {
            auto saved = openCopy(f);
            EXPECT_EQ(saved->CF.GetValue(QStringLiteral("Title")), QStringLiteral("Renamed"));
            objectsRead(*saved);
        } else {
            // Otherwise the file keeps every byte of the old database.
            EXPECT_EQ(readFile(f), old);
        }
        // The open core still reads every object, wherever the failure stopped the save.
        objectsRead(*c);

        // The retry runs with no hooks and must add no message.
        c->SaveFile(f);
        EXPECT_EQ(prompts.records().size(), 1) << "the next save says nothing";
        EXPECT_FALSE(c->Changed);
        EXPECT_EQ(c->CurFile, f);
        objectsRead(*c);
        // A copy of the retried file opens with the new title and every object.
        auto reopened = openCopy(f);
        EXPECT_EQ(reopened->CF.GetValue(QStringLiteral("Title")), QStringLiteral("Renamed"));
        objectsRead(*reopened);
    }
}

// Opening a file another program holds fails at the end; the rows of the
// database open before keep its title.
TEST_F(DatabaseFileTest, AFailedOpenLeavesTheStatisticsOfTheDatabaseOpenBefore)
{
    auto other = another();
    fresh(*other);
    other->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Theirs"));
    const QString theirs = path(QStringLiteral("theirs.rld"));
    other->SaveFile(theirs); // and keeps holding it
    fillSample(core);
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Mine"));
    core.SaveFile(path(QStringLiteral("mine.rld")));
    stats.lvStats.clear();
    // Row 0 is the open database's, marked open; row 1 is that of the file about to be opened.
    stats.lvStats.addRow(QStringList{QStringLiteral("Mine"), QStringLiteral("Y"), QStringLiteral("Ann Aurora"),
                                     QStringLiteral("First"), QStringLiteral("1"), QStringLiteral("1"),
                                     QStringLiteral("4")});
    stats.lvStats.addRow(QStringList{QStringLiteral("Theirs"), QString(), QStringLiteral("x"), QStringLiteral("y"),
                                     QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")});

    prompts.answerMessage(MsgAnswer::OK);
    // theirs is held by other, so the open fails.
    core.OpenFile(theirs);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Opening File"));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
    // The row of the database open before keeps its title and only loses its mark.
    EXPECT_EQ(stats.lvStats.cells(0).mid(0, 2), (QStringList{QStringLiteral("Mine"), QString()}));
    // That row now carries mine.rld, the file of the database open before, as its key.
    EXPECT_EQ(stats.lvStats.key(0), path(QStringLiteral("mine.rld")));
    EXPECT_EQ(stats.lvStats.cells(1).mid(0, 2), (QStringList{QStringLiteral("Theirs"), QString()}));
    // The refused open ends in a new database, and the statistics and caption take its title.
    EXPECT_EQ(stats.OrigTitle, QStringLiteral("New Database 2"));
    EXPECT_EQ(core.Caption, QStringLiteral("New Database 2 - Ravelune"));
}

TEST_F(DatabaseFileTest, AMissingPendingFileLeavesTheStoreAsItWas)
{
    fillSample(core);
    const QString f = path(QStringLiteral("pend.rld"));
    core.SaveFile(f);
    const QByteArray old = readFile(f);
    addTrack(core, QStringLiteral("2"), QStringLiteral("lost"), bytesOf(50, 'l'));
    // The new track's music is a pending reference: 'E', a type, '|' and the path.
    const QString ref = core.CF.GetValue(QStringLiteral("2Filename1"));
    // Deletes the file after the '|', so the save cannot find it.
    QFile::remove(ref.mid(ref.indexOf(u'|') + 1));
    const QByteArray text = core.CF.GetText();
    const QString copy = core.CurTFile;

    prompts.answerMessage(MsgAnswer::OK);
    core.SaveFile(f);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
    // The missing file ends the save with the number 53.
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 53")));
    // Unlike a failed write, no reference is rewritten and no rescue copy replaces CurTFile.
    EXPECT_EQ(core.CF.GetText(), text);
    EXPECT_EQ(core.CurTFile, copy);
    EXPECT_EQ(readFile(f), old);
    EXPECT_EQ(objectBytes(core, core.CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
    EXPECT_TRUE(core.HeldFile.held());
}

TEST_F(DatabaseFileTest, SavingOverAFileHeldElsewhereRetriesThenReports70)
{
    fillSample(core);
    const QString f = path(QStringLiteral("held.rld"));
    core.SaveFile(f);
    core.HeldFile.release();
    const QByteArray old = readFile(f);
    FileLock other;
    // Another lock holds f, so the step that replaces it is refused.
    other.hold(f);
    core.Changed = true;
    prompts.answerMessage(MsgAnswer::OK);
    const QDir temp(core.PWAD.TempFolder());
    // Files in the temporary folder before the save, to find what the failed save adds.
    const QStringList tempBefore = temp.entryList(QDir::Files);
    QElapsedTimer t;
    t.start();
    core.SaveFile(f);
    // The save waits at least half a second, retrying, before it reports.
    EXPECT_GE(t.elapsed(), 500) << "the refused step is tried again";
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error Saving File"));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
    EXPECT_EQ(readFile(f), old);
    EXPECT_TRUE(core.Changed);
    // The working copy made for the file that never took its place is gone;
    // what the failed save added is the copy the references now point into.
    QStringList added = temp.entryList(QDir::Files);
    for (const QString &name : tempBefore)
        added.removeOne(name);
    EXPECT_EQ(added, QStringList{QFileInfo(core.CurTFile).fileName()});

    // Released while the save retries: the save goes through.
    core.SaveFile(path(QStringLiteral("elsewhere.rld")));
    other.hold(f);
    // Released 250 ms into the save, inside the half second of retries seen above.
    std::thread releaser([&] {
        QThread::msleep(250);
        other.release();
    });
    core.SaveFile(f);
    releaser.join();
    EXPECT_EQ(core.CurFile, f);
    EXPECT_FALSE(core.Changed);
    QDir folder(scratch.path());
    // Nothing is left beside f.
    EXPECT_TRUE(folder.entryList(QStringList{QStringLiteral(".held.rld.*")}, QDir::Hidden | QDir::Files).isEmpty());
}

// A child process saves and is killed at a random moment; the file is then
// always a database with the old or the new content.
TEST_F(DatabaseFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewDatabase)
{
    fresh(core);
    const QString aid = addArtist(core, QStringLiteral("Big"));
    for (int i = 0; i < 4; ++i)
        addTrack(core, aid, QStringLiteral("t%1").arg(i), bytesOf(3 << 20, char('a' + i)));
    const QString f = path(QStringLiteral("kill.rld"));
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("OLD"));
    core.SaveFile(f);
    core.HeldFile.release();
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("NEW"));

    // Round 0 lets the child finish and measures how long its save takes;
    // the kills of the later rounds are spread over that time.
    qint64 span = 0;
    int olds = 0, news = 0, killedDuringSave = 0;
    for (int round = 0; round < 25; ++round) {
        int ready[2];
        // The child writes 's' just before its save and 'd' right after, so the parent can tell
        // when a kill struck.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child runs the save on its copy of core, then leaves with _exit so none of the test
        // process's exit handling runs in it.
        if (pid == 0) {
            ::close(ready[0]);
            ::write(ready[1], "s", 1);
            core.SaveFile(f);
            ::write(ready[1], "d", 1);
            ::_exit(0);
        }
        // The kill comes at a random moment after the child began to save.
        ::close(ready[1]);
        char started = 0;
        // Waits for 's', so the timer starts as the save begins.
        ASSERT_EQ(::read(ready[0], &started, 1), 1);
        QElapsedTimer t;
        t.start();
        int status = 0;
        // Round 0 waits for the child to finish; each later round sleeps a random time below 1.2
        // times span and then kills, so some kills land after the save is done.
        if (round == 0) {
            ::waitpid(pid, &status, 0);
            // The time of one full save in microseconds, at least 1000.
            span = std::max<qint64>(t.nsecsElapsed() / 1000, 1000);
        } else {
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(span * 6 / 5)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // The child says when its save is done; killed before that, it was
        // killed during the save.
        char done = 0;
        // The parent closed its write end above and the child is gone, so the read gives 0 bytes
        // unless 'd' was written.
        const bool saveDone = ::read(ready[0], &done, 1) == 1;
        ::close(ready[0]);
        if (round == 0)
            ASSERT_TRUE(saveDone && WIFEXITED(status)) << "the measuring round saves to the end";
        else if (WIFSIGNALED(status) && !saveDone)
            ++killedDuringSave;

        auto c = another();
        // The open must succeed whatever moment the kill came.
        c->OpenFile(f);
        ASSERT_EQ(c->CurFile, f) << "round " << round;
        EXPECT_TRUE(QDir(scratch.path()).entryList(QStringList{QStringLiteral(".kill.rld.*")}, QDir::Hidden | QDir::Files).isEmpty())
            << "the killed save's copy is gone after the next open, round " << round;
        const QString title = c->CF.GetValue(QStringLiteral("Title"));
        // The title is OLD or NEW, never anything in between, and every music reads whole.
        ASSERT_TRUE(title == QLatin1String("OLD") || title == QLatin1String("NEW")) << title.toStdString();
        (title == QLatin1String("OLD") ? olds : news)++;
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(objectBytes(*c, c->CF.GetValue(aid + QStringLiteral("Filename%1").arg(i + 1))),
                      bytesOf(3 << 20, char('a' + i)));
        c->HeldFile.release();
        // A round that ends with NEW is set back to OLD, so the next round again shows whether the
        // kill came before or after the replace.
        if (title == QLatin1String("NEW")) {
            // Back to the old content for the next round.
            core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("OLD"));
            core.SaveFile(f);
            core.HeldFile.release();
            core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("NEW"));
        }
    }
    // At least one of the 24 later rounds must have killed the child between 's' and 'd'.
    EXPECT_GT(killedDuringSave, 0) << "no kill landed while a save was running";
    // The counts go into the test report.
    RecordProperty("killed_during_save", killedDuringSave);
    RecordProperty("span_us", int(span));
    RecordProperty("old", olds);
    RecordProperty("new", news);
}

// A database whose file cannot be replaced by its saver (its folder may not
// be written, or it belongs to another member of the group that shares it)
// is saved in place: it keeps its owner, group and mode, each member can
// save it in turn, and nothing is left beside it. Where the disk fills part
// way, the file is put back as it was and the message says so.
TEST_F(DatabaseFileTest, ADatabaseItsSaverCannotReplaceIsSavedInPlace)
{
    const bool root = ::geteuid() == 0;
    constexpr uid_t owner = 4241;
    constexpr gid_t group = 4243;
    // Two users outside the file's owner, each with the shared group as a supplementary group.
    const OtherUser member{4242, 4242, {group}}, third{4244, 4244, {group}};
    // A folder for each saver's temporary files.
    const QString temps = path(QStringLiteral("temps"));
    // A shared folder for the savers' temporary files; mode 01777 lets every user create files
    // there, while each may remove only its own.
    QDir().mkdir(temps);
    ::chmod(QFile::encodeName(temps).constData(), 01777);
    openToOthers(temps);

    // Opens f as user, changes its title, saves it; says whether it is
    // still open, still changed, and the last message.
    const auto saveAs = [&](const QString &f, const OtherUser *user, const QString &title, off_t limit = 0) {
        return inChild(
            [&](QString &said) {
                const auto owned = coreIn(temps);
                FileCore &c = *owned;
                c.OpenFile(f);
                if (c.CurFile == f) {
                    c.CF.SetValue(QStringLiteral("Title"), title);
                    c.Changed = true;
                    prompts.answerMessage(MsgAnswer::OK);
                    c.SaveFile(f);
                }
                // Four lines joined by newlines; the last is empty when no message was shown, so
                // "open\nsaved\nheld\n" means a quiet save.
                said = QStringList{c.CurFile == f ? QStringLiteral("open") : QStringLiteral("not open"),
                                   c.Changed ? QStringLiteral("changed") : QStringLiteral("saved"),
                                   c.HeldFile.held() ? QStringLiteral("held") : QStringLiteral("not held"),
                                   prompts.records().isEmpty() ? QString() : prompts.last().title + u'|' + prompts.last().text}
                           .join(u'\n');
                return 0;
            },
            user, limit);
    };
    const auto titleOf = [&](const QString &f) {
        auto c = another();
        c->OpenFile(f);
        const QString title = c->CF.GetValue(QStringLiteral("Title"));
        EXPECT_EQ(objectBytes(*c, c->CF.GetValue(QStringLiteral("1Filename2"))), bytesOf(7000, 'n'));
        return title;
    };
    // What an in-place save must keep: owner, group, permission bits and inode; a new inode would
    // show the file was replaced.
    struct Kept {
        uid_t uid;
        gid_t gid;
        mode_t mode;
        ino_t ino;
        bool operator==(const Kept &) const = default;
    };
    const auto keptOf = [](const QString &f) {
        struct stat st {};
        ::stat(QFile::encodeName(f).constData(), &st);
        // The mode masked to 07777, its permission, setuid, setgid and sticky bits, without the
        // file type.
        return Kept{st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
    };
    const auto database = [&](const QString &name) {
        const QString folder = path(name);
        QDir().mkdir(folder);
        openToOthers(folder);
        const QString f = folder + QStringLiteral("/music.rld");
        // Each database is the sample saved as music.rld in a folder open to other users.
        fillSample(core);
        core.SaveFile(f);
        core.HeldFile.release();
        return f;
    };

    {
        SCOPED_TRACE("a folder the saver may not write");
        const QString f = database(QStringLiteral("ro"));
        const QString folder = QFileInfo(f).absolutePath();
        // As root the file is given to member, who may write it but not its folder; without root
        // the saver owns the file and the folder is made read-only for it.
        if (root)
            ::chown(QFile::encodeName(f).constData(), member.uid, member.gid);
        ::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555);
        const Kept before = keptOf(f);
        const ChildEnd end = saveAs(f, root ? &member : nullptr, QStringLiteral("Saved in place"));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Saved quietly, still open and held.
        EXPECT_EQ(end.said, QStringLiteral("open\nsaved\nheld\n"));
        // Same owner, group, mode and inode: the file was written in place.
        EXPECT_EQ(keptOf(f), before);
        EXPECT_EQ(titleOf(f), QStringLiteral("Saved in place"));
        // Nothing was left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("music.rld")});

        // The disk fills: the copy of the old file fits, the new one not.
        const QByteArray bytes = readFile(f);
        ::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555);
        // A 200000-character title makes the new file far bigger, while the limit lets through
        // only 4096 bytes more than the old file.
        const ChildEnd full = saveAs(f, root ? &member : nullptr, QString(200000, u'x'), bytes.size() + 4096);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        const QStringList said = full.said.split(u'\n');
        ASSERT_EQ(said.size(), 4) << full.said.toStdString();
        // The database is still open, changed and held after the failed save.
        EXPECT_EQ(said.mid(0, 3), (QStringList{QStringLiteral("open"), QStringLiteral("changed"), QStringLiteral("held")}));
        EXPECT_TRUE(said[3].startsWith(QStringLiteral("Error Saving File|An error occurred when trying to save the file '") + f))
            << said[3].toStdString();
        EXPECT_TRUE(said[3].contains(QStringLiteral(".  The file was put back as it was before the save, "))) << said[3].toStdString();
        EXPECT_EQ(readFile(f), bytes);
        EXPECT_EQ(keptOf(f), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("music.rld")});

        // Another database, its objects elsewhere in its file, saved over
        // it: they come from their own file, not from the one overwritten.
        fillSample(core);
        // Drops the first music, so the other database's objects lie at offsets unlike those in f.
        core.CF.SetValue(QStringLiteral("1Filename1"), QString());
        // Saved in the shared folder, where the saver can read it.
        const QString other = paths::join(temps, QStringLiteral("other.rld"));
        core.SaveFile(other);
        core.HeldFile.release();
        ::chmod(QFile::encodeName(other).constData(), 0644);
        ::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555);
        // The saver opens other and saves it over f, whose folder again may not be written.
        const ChildEnd over = inChild(
            [&](QString &said) {
                const auto owned = coreIn(temps);
                FileCore &c = *owned;
                c.OpenFile(other);
                c.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Saved over"));
                prompts.answerMessage(MsgAnswer::OK);
                c.SaveFile(f);
                // Either "saved" or the last message's text.
                said = c.CurFile == f && !c.Changed ? QStringLiteral("saved") : prompts.last().text;
                return 0;
            },
            root ? &member : nullptr);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(over.said, QStringLiteral("saved"));
        EXPECT_EQ(keptOf(f), before) << "written in place";
        // The title is read from f, and titleOf also finds an object from f's own bytes.
        EXPECT_EQ(titleOf(f), QStringLiteral("Saved over"));
    }
    if (!root)
        return; // only root can act as the members of a group

    SCOPED_TRACE("a file a group shares, saved by its members in turn");
    const QString f = database(QStringLiteral("shared"));
    const QString folder = QFileInfo(f).absolutePath();
    ::chown(QFile::encodeName(folder).constData(), 0, group);
    ::chmod(QFile::encodeName(folder).constData(), 02775);
    ::chown(QFile::encodeName(f).constData(), owner, group);
    ::chmod(QFile::encodeName(f).constData(), 0664);
    // The folder belongs to root and the group, with setgid and group write; the file belongs to
    // owner, who never saves, with group read and write.
    const Kept before = keptOf(f);
    // Two members save in turn and the first saves again, each a group member who does not own the
    // file.
    for (const OtherUser *saver : {&member, &third, &member}) {
        const QString title = QStringLiteral("Saved by %1").arg(saver->uid);
        const ChildEnd end = saveAs(f, saver, title);
        EXPECT_EQ(end.said, QStringLiteral("open\nsaved\nheld\n")) << saver->uid;
        EXPECT_EQ(keptOf(f), before);
        EXPECT_EQ(titleOf(f), title);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("music.rld")});
    }
}

// A database opens, and its objects read, with a temporary folder far
// smaller than the database: the open copies nothing there.
TEST_F(DatabaseFileTest, AnOpenTakesNoRoomInTheTemporaryFolder)
{
    fresh(core);
    const QString aid = addArtist(core, QStringLiteral("Big"));
    // One MiB of music, four times the limits used below.
    const QString tid = addTrack(core, aid, QStringLiteral("Long"), bytesOf(1 << 20, 'b'));
    const QString f = path(QStringLiteral("big.rld"));
    core.SaveFile(f);
    core.HeldFile.release();

    // Opens f with its temporary files in temp and reads its music; says
    // the messages, whether the music read whole, and what is in the
    // instance's temporary folder.
    const auto openIn = [&](const QString &temp, off_t limit) {
        return inChild(
            [&](QString &said) {
                const auto owned = coreIn(temp);
                FileCore &c = *owned;
                prompts.answerMessage(MsgAnswer::OK);
                c.OpenFile(f);
                const ObjectRef music = ObjectRef::parse(c.CF.GetValue(aid + QStringLiteral("Filename") + tid));
                // Reads the whole music at its reference's offset and length from CurTFile.
                const bool read = c.PWAD.ReadBytes(c.CurTFile, music.offset, music.length) == bytesOf(1 << 20, 'b');
                said = (prompts.records().isEmpty() ? QString() : prompts.last().title + u'|' + prompts.last().text) +
                       u'\n' + (read ? QStringLiteral("read") : QStringLiteral("not read")) + u'\n' +
                       QDir(c.PWAD.TempFolder()).entryList(QDir::Files | QDir::Hidden).join(u' ');
                // The exit code says whether the open took the file.
                return c.CurFile == f ? 1 : 0;
            },
            nullptr, limit);
    };
    const auto expectOpened = [&](const ChildEnd &end) {
        EXPECT_EQ(end.rc, 1) << "opened";
        // No message, the music read, and nothing in the temporary folder.
        EXPECT_EQ(end.said, QStringLiteral("\nread\n")) << "said, read and left in the temporary folder";
    };
    {
        SCOPED_TRACE("a file size limit");
        const QString temp = path(QStringLiteral("temp"));
        QDir().mkdir(temp);
        // 256 << 10 = 262,144 bytes, a quarter of the music, so any copy of the database into the
        // temporary folder would break this limit.
        expectOpened(openIn(temp, 256 << 10));
    }
    if (::geteuid() != 0)
        return; // only root mounts a small file system; the limit above stands in
    SCOPED_TRACE("a small temporary file system");
    const QString small = path(QStringLiteral("small"));
    QDir().mkdir(small);
    // A 256 KiB file system as the temporary folder; a failed mount skips the rest.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "root may not mount here: " << std::strerror(errno);
    struct statvfs empty {}, after {};
    ::statvfs(QFile::encodeName(small).constData(), &empty);
    expectOpened(openIn(small, 0));
    ::statvfs(QFile::encodeName(small).constData(), &after);
    // Not one block of the small file system was used by the open.
    EXPECT_EQ(after.f_bfree, empty.f_bfree);
    ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
}

// The artist keys stay out of the store while a database is open, whatever
// is done to the list, and the saved catalogue holds exactly the list as it
// stands: the store's text with every artist key of the list set in it.
TEST_F(DatabaseFileTest, SavedArtistKeysFollowEveryEditOfTheListAndStayOutOfTheStore)
{
    struct Case {
        const char *name;
        std::function<void(FileCore &)> edit;
    };
    // The row whose AID column holds aid.
    const auto rowOf = [](FileCore &c, const char *aid) { return c.lvArtist.find(c.SIAID, QString::fromLatin1(aid)); };
    const std::vector<Case> cases{
        {"nothing changed", [](FileCore &) {}},
        {"an artist added", [](FileCore &c) { addArtist(c, QStringLiteral("Cleo")); }},
        {"an artist renamed", [&](FileCore &c) { c.lvArtist_AfterLabelEdit(rowOf(c, "2"), QStringLiteral("Bob")); }},
        {"an artist removed",
         [&](FileCore &c) {
             c.lvArtist.setCurrentRow(rowOf(c, "1"));
             // Yes confirms the removal.
             prompts.answerMessage(MsgAnswer::Yes);
             c.mnuARemove_Click();
         }},
        {"the list sorted the other way", [](FileCore &c) { c.lvArtist_ColumnClick(0); }},
        {"a track added", [&](FileCore &c) { addTrack(c, QStringLiteral("2"), QStringLiteral("Third")); }},
        {"a track removed",
         [&](FileCore &c) {
             c.lvArtist.setCurrentRow(rowOf(c, "1"));
             c.lvArtist_ItemClick();
             c.lvTrack.setCurrentRow(0);
             // Deletes the first track of the artist shown.
             c.DelTrack();
         }},
        {"a website typed",
         [&](FileCore &c) {
             c.lvArtist.setCurrentRow(rowOf(c, "2"));
             c.lvArtist_ItemClick();
             // Typed into the website box of artist 2.
             c.txtWebsite_Change(QStringLiteral("http://bo.example"));
         }},
        // As a damaged file may list an artist: two rows of one AID, each
        // renamed; the later row's values win, as they always did.
        {"an artist listed twice, both rows renamed",
         [&](FileCore &c) {
             QStringList cells;
             for (int col = 0; col < c.lvArtist.columns(); ++col)
                 cells << c.lvArtist.text(rowOf(c, "2"), col);
             // A second row with artist 2's AID under another name; then the first such row is
             // renamed.
             cells[0] = QStringLiteral("Cy");
             c.lvArtist.addRow(cells);
             c.lvArtist_AfterLabelEdit(rowOf(c, "2"), QStringLiteral("Bob"));
         }},
    };
    fillSample(core);
    const QString first = path(QStringLiteral("artists.rld"));
    core.SaveFile(first);
    core.HeldFile.release();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto c = another();
        c->OpenFile(first);
        ASSERT_EQ(c->CurFile, first);
        k.edit(*c);
        // Artists, and AID, Artist, Tracks, Website or Added followed by digits, each at the start
        // of a line; Picture keys are not among them.
        const QRegularExpression artistKey(QStringLiteral("^(Artists|(AID|Artist|Tracks|Website|Added)\\d+)="));
        const auto artistLines = [&](const QByteArray &text) {
            QStringList found;
            for (const QByteArray &line : text.split('\n'))
                if (artistKey.match(QString::fromUtf8(line)).hasMatch())
                    found << QString::fromUtf8(line);
            return found;
        };
        // The open core's store holds no artist key, whatever the edit.
        EXPECT_EQ(artistLines(c->CF.GetText()), QStringList()) << "while open";
        // The catalogue as it was always written: the store's text (its
        // references as the save rewrote them) with the list's artist keys
        // set in it.
        const auto expected = [&] {
            // Built from the store after each save, so it holds the references that save wrote;
            // for a duplicated AID the later row's SetValue overwrites the earlier row's keys,
            // while each row gets its own AID entry.
            ConfigFile e;
            e.LoadText(c->CF.GetText());
            e.SetValue(QStringLiteral("Artists"), c->lvArtist.count());
            for (int r = 0; r < c->lvArtist.count(); ++r) {
                const QString aid = c->lvArtist.text(r, c->SIAID);
                e.SetValue(QStringLiteral("AID") + QString::number(r + 1), aid);
                e.SetValue(QStringLiteral("Artist") + aid, c->lvArtist.text(r, 0));
                e.SetValue(QStringLiteral("Tracks") + aid, c->lvArtist.text(r, c->SIATracks));
                e.SetValue(QStringLiteral("Website") + aid, c->lvArtist.text(r, c->SIAWebsite));
                e.SetValue(QStringLiteral("Added") + aid, c->lvArtist.text(r, c->SIAAdded));
            }
            return e.GetText();
        };
        // Saved twice: the second save finds its references where the
        // first put them.
        for (const char *name : {"edited.rld", "again.rld"}) {
            const QString saved = path(QString::fromLatin1(name));
            // Each save moves the core onto the new file, and the second save starts from the
            // references the first wrote.
            c->SaveFile(saved);
            ASSERT_EQ(c->CurFile, saved);
            c->HeldFile.release();
            EXPECT_EQ(artistLines(c->CF.GetText()), QStringList()) << "after the save";
            const QVector<Lump> l = lumpsOf(saved);
            // The last lump is the catalogue and must equal the expected text byte for byte.
            EXPECT_EQ(PWAD().ReadBytes(saved, l.last().position, l.last().size), expected()) << name;
        }
        c->HeldFile.release();
    }
}

// A save embeds every waiting object, whether its reference came with the
// file, was set after the open, or came with a text loaded by other means.
TEST_F(DatabaseFileTest, ASaveEmbedsObjectsOfTheFileOfLaterEditsAndOfALoadedText)
{
    fillSample(core);
    const QString first = path(QStringLiteral("refs.rld"));
    core.SaveFile(first);
    core.HeldFile.release();
    auto c = another();
    c->OpenFile(first);
    ASSERT_EQ(c->CurFile, first);
    // Released so the second core can open the same file.
    c->HeldFile.release();
    // The AID text of the row whose AID is 2, that is 2 itself.
    const QString bo = c->lvArtist.text(c->lvArtist.find(c->SIAID, QStringLiteral("2")), c->SIAID);
    // A new track with pending music and lyrics under that artist.
    const QString tid = addTrack(*c, bo, QStringLiteral("Late"), bytesOf(900, 'z'), {}, QStringLiteral("late words"));
    // The whole text loaded again by hand: the open's list of references
    // no longer speaks for it.
    auto d = another();
    d->OpenFile(first);
    d->HeldFile.release();
    // d's store takes c's text, pending references included, while d's open recorded only the
    // references of the file.
    d->CF.LoadText(c->CF.GetText());
    for (FileCore *x : {c.get(), d.get()}) {
        const QString saved = path(x == c.get() ? QStringLiteral("c.rld") : QStringLiteral("d.rld"));
        x->SaveFile(saved);
        ASSERT_EQ(x->CurFile, saved);
        x->HeldFile.release();
        auto back = another();
        back->OpenFile(saved);
        ASSERT_EQ(back->CurFile, saved);
        EXPECT_EQ(objectBytes(*back, back->CF.GetValue(QStringLiteral("1Filename1"))), bytesOf(5000, 'm'));
        // 'F' starts an embedded reference.
        EXPECT_EQ(back->CF.GetValue(QStringLiteral("1Lyrics1")).left(1), QStringLiteral("F"));
        // Embedded in the file, not left waiting in a temporary copy.
        EXPECT_EQ(back->CF.GetValue(bo + QStringLiteral("Filename") + tid).left(1), QStringLiteral("F"));
        EXPECT_EQ(back->CF.GetValue(bo + QStringLiteral("Lyrics") + tid).left(1), QStringLiteral("F"));
        EXPECT_EQ(objectBytes(*back, back->CF.GetValue(bo + QStringLiteral("Filename") + tid)), bytesOf(900, 'z'));
        EXPECT_EQ(back->GetLyricsNotes(back->CF.GetValue(bo + QStringLiteral("Lyrics") + tid)), QStringLiteral("late words"));
        back->HeldFile.release();
    }
}
