// The music scan: matching and adding through MusicScan, and the window's
// controls, messages, batches and closing.
#include "DialogFixture.h"

#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/ObjectRef.h"
#include "dialogs/MusicScan.h"
#include "dialogs/frmFindMP3s.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

class MusicScanTest : public DialogTest {
protected:
    // Builds a tag for an artist and title with an optional comment, genre 17 and year 1969; the
    // store takes the genre and year as the track's Genre and Date keys.
    Tag tagged(const char *artist, const char *title, const char *comment = "")
    {
        Tag t;
        t.artist = artist;
        t.title = title;
        t.comment = comment;
        t.genre = 17;
        t.year = "1969";
        return t;
    }
    // Tracks of an artist as "name=file reference" in TID order.
    QStringList tracksOf(const QString &aid) const
    {
        QStringList out;
        // Walks TID1, TID2 and so on until a key is not found, so the list stops at the first gap.
        for (int n = 1;; ++n) {
            const QString tid = value(aid + QStringLiteral("TID") + QString::number(n));
            if (tid == ConfigFile::NotFound)
                break;
            out << value(aid + QStringLiteral("Track") + tid) + u'=' + value(aid + QStringLiteral("Filename") + tid);
        }
        return out;
    }
    // Finds the artist's row by the text of column 0 and returns its id cell.
    QString aidOf(const QString &name) const
    {
        return w->lvArtist.text(w->lvArtist.find(0, name), w->SIAID);
    }
};

// Tagged artists match stored ones ignoring case, and among rows that compare equal the last in
// the list takes the track. Two spellings of an unknown artist make one new artist named after the
// first file; with proper casing set that name and the titles are recased, SOS becoming Sos.
TEST_F(MusicScanTest, ArtistsMatchIgnoringCaseAndTheLastEqualRowWins)
{
    for (bool casing : {false, true}) {
        SCOPED_TRACE(casing ? "casing" : "no casing");
        // SetUp and TearDown are called by hand so each pass starts from a fresh fixture.
        SetUp();
        const QString beatles = artist(QStringLiteral("The Beatles"));
        artist(QStringLiteral("Abba"));
        const QString lastAbba = artist(QStringLiteral("ABBA"));   // sorts after "Abba": the last equal row
        const Tag a = tagged("THE BEATLES", "Help"), b = tagged("abba", "SOS"), c = tagged("newcomer", "One"),
                  d = tagged("NEWCOMER", "Two");
        const QStringList files{music("in/1.mp3", &a), music("in/2.mp3", &b), music("in/3.mp3", &c),
                                music("in/4.mp3", &d)};
        scan::NamingOptions o;
        o.properCase = casing;
        MusicScan s(*w);
        s.addFiles(files, o, false);
        EXPECT_EQ(s.added(), 4);
        EXPECT_EQ(w->lvArtist.count(), 4);   // one new artist for both spellings
        EXPECT_EQ(tracksOf(beatles), QStringList{QStringLiteral("Help=L") + files[0]});
        EXPECT_EQ(tracksOf(lastAbba), QStringList{(casing ? QStringLiteral("Sos=L") : QStringLiteral("SOS=L")) + files[1]});
        // Three artists were stored before the scan, so the one it makes takes id 4 and leaves
        // NextAID at 5.
        const QString newcomer = value(QStringLiteral("NextAID")).toInt() == 5 ? QStringLiteral("4") : QString();
        ASSERT_EQ(newcomer, QStringLiteral("4"));
        EXPECT_EQ(w->lvArtist.text(w->lvArtist.find(w->SIAID, newcomer)), casing ? "Newcomer" : "newcomer");
        EXPECT_EQ(w->lvArtist.text(w->lvArtist.find(w->SIAID, newcomer), w->SIATracks), "2");
        EXPECT_EQ(value(beatles + QStringLiteral("Genre1")), "17");
        EXPECT_EQ(value(beatles + QStringLiteral("Date1")), "1969");
        // The scan leaves the new artist current.
        EXPECT_EQ(w->Aid, newcomer);
        TearDown();
    }
}

// A tag comment becomes the track's notes as a pending reference, and storeBatch records every
// added track. Old already has one track, so Second takes track id 2 and its notes go to Notes2;
// Fresh, made as artist 2, has no comment and gets no notes. The batch lists each track as
// {artist_track}, here {1_2}{2_1}.
TEST_F(MusicScanTest, NotesFromTheCommentAndTheBatchOfEveryAddedTrack)
{
    const QString old = artist(QStringLiteral("Old"));
    track(old, QStringLiteral("First"));
    const Tag noted = tagged("Old", "Second", "Great take"), plain = tagged("Fresh", "Song");
    const QStringList files{music("n/1.mp3", &noted), music("n/2.mp3", &plain)};
    MusicScan s(*w);
    s.addFiles(files, {}, true);
    s.storeBatch(QStringLiteral("Mine"));

    const ObjectRef notes = ObjectRef::parse(value(old + QStringLiteral("Notes2")));
    ASSERT_EQ(notes.kind, ObjectRef::Pending);
    EXPECT_EQ(w->GetLyricsNotes(value(old + QStringLiteral("Notes2"))), "Great take");
    EXPECT_EQ(value(QStringLiteral("2Notes1")), QString());
    EXPECT_EQ(value(QStringLiteral("Batches")), "1");
    EXPECT_EQ(value(QStringLiteral("NextBID")), "2");
    EXPECT_EQ(value(QStringLiteral("BID1")), "1");
    EXPECT_EQ(value(QStringLiteral("BN1")), "Mine");
    EXPECT_EQ(value(QStringLiteral("BC1")), "{1_2}{2_1}");
    EXPECT_EQ(value(QStringLiteral("BA1")).size(), 19);
}

// Every track gets its own comment as its notes, a pending text of a file
// that is not made (none registered), read back the same after a save.
TEST_F(MusicScanTest, EveryCommentBecomesTheNotesOfItsOwnTrack)
{
    QStringList files;
    QVector<Tag> tags;
    for (int n = 0; n < 80; ++n) {
        const QByteArray title = "Song " + QByteArray::number(n), comment = "Words " + QByteArray::number(n);
        // Every third track, n divisible by 3, gets an empty comment and so no notes.
        tags << tagged("Band", title.constData(), n % 3 == 0 ? "" : comment.constData());
    }
    for (int n = 0; n < 80; ++n)
        files << music(QStringLiteral("many/%1.mp3").arg(n, 2, 10, QChar(u'0')), &tags[n]);
    // The registered file list, which must stay the same after the scan: pending notes are not
    // registered.
    const QString registeredBefore = w->Files.GetValue(QStringLiteral("Files"));
    MusicScan s(*w);
    s.addFiles(files, {}, false);
    ASSERT_EQ(s.added(), 80);

    const QString band = aidOf(QStringLiteral("Band"));
    QStringList notesKeys, names;
    for (int n = 0; n < 80; ++n) {
        SCOPED_TRACE(n);
        const QString key = band + QStringLiteral("Notes") + value(band + QStringLiteral("TID") + QString::number(n + 1));
        const ObjectRef r = ObjectRef::parse(value(key));
        if (n % 3 == 0) {
            EXPECT_EQ(value(key), QString());
            continue;
        }
        ASSERT_EQ(r.kind, ObjectRef::Pending);
        EXPECT_EQ(r.ext, "txt");
        EXPECT_EQ(w->GetLyricsNotes(value(key)), QStringLiteral("Words %1").arg(n));
        // The pending text has a path but no file on disk yet.
        EXPECT_FALSE(QFileInfo::exists(r.path));
        names << r.path;
        notesKeys << key;
    }
    // No two tracks share a pending path.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    EXPECT_EQ(w->Files.GetValue(QStringLiteral("Files")), registeredBefore);

    // After a save every notes reference starts with F and still reads as the text held for its
    // pending path; reopening the saved file gives back the first noted track's text, Words 1,
    // since track 0 had none.
    w->SaveFile(path(QStringLiteral("many.rvd")));
    for (int i = 0; i < notesKeys.size(); ++i) {
        const QString ref = value(notesKeys[i]);
        EXPECT_TRUE(ref.startsWith(u'F')) << ref.toStdString();
        EXPECT_EQ(w->GetLyricsNotes(ref), MainCore::BytesText(w->PendingBytes(names[i])));
    }
    w->OpenFile(path(QStringLiteral("many.rvd")));
    EXPECT_EQ(w->GetLyricsNotes(value(notesKeys.first())), QStringLiteral("Words 1"));
}

// Find is enabled only for an existing folder, not a file, with at least one of MP3 and WMA
// checked; an empty folder box disables it.
TEST_F(MusicScanTest, FindButtonNeedsAnExistingFolderAndAType)
{
    frmFindMP3s dlg(*w);
    music("ok/a.mp3");
    const struct {
        QString folder;
        bool mp3, wma, enabled;
    } cases[] = {
        {path("ok"), true, false, true},
        {path("ok"), false, true, true},
        {path("ok"), false, false, false},
        {path("missing"), true, true, false},
        {path("ok/a.mp3"), true, true, false},
        {QString(), true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        dlg.chkMP3->setChecked(c.mp3);
        dlg.chkWMA->setChecked(c.wma);
        // A different text first, so the real one is always a change even when it equals the
        // previous case's folder.
        dlg.txtFolder->setText(c.folder + u'x');
        dlg.txtFolder->setText(c.folder);
        EXPECT_EQ(dlg.cmdFind->isEnabled(), c.enabled);
    }
}

// Up and Down move the selected naming entry one place and are disabled at the ends, where a click
// changes nothing. The dialog opens on row 0 with genre Pop (13) chosen among 151 entries.
TEST_F(MusicScanTest, ArrowsMoveTheSelectedEntryAndNeverPastAnEnd)
{
    frmFindMP3s dlg(*w);
    // Entries are compared by their first 12 characters only, joined with a bar.
    auto order = [&] {
        QStringList out;
        for (int i = 0; i < dlg.lstNaming->count(); ++i)
            out << dlg.lstNaming->item(i)->text().left(12);
        return out.join(u'|');
    };
    // Gives 1 or 0 for Up then Down, so 01 means only Down is enabled.
    auto arrows = [&] { return QString("%1%2").arg(dlg.cmdNUp->isEnabled()).arg(dlg.cmdNDown->isEnabled()); };
    EXPECT_EQ(dlg.lstNaming->currentRow(), 0);
    EXPECT_EQ(arrows(), "01");
    EXPECT_EQ(dlg.cmbGenre->currentText(), "Pop (13)");
    EXPECT_EQ(dlg.cmbGenre->count(), 151);

    dlg.cmdNDown_Click();
    EXPECT_EQ(order(), "Based on 'ar|ID3 Tags|Based on 'ar");
    EXPECT_EQ(dlg.lstNaming->currentRow(), 1);
    EXPECT_EQ(arrows(), "11");
    dlg.cmdNDown_Click();
    EXPECT_EQ(dlg.lstNaming->currentRow(), 2);
    EXPECT_EQ(arrows(), "10");
    dlg.cmdNDown_Click();   // already last
    EXPECT_EQ(dlg.lstNaming->currentRow(), 2);
    EXPECT_EQ(dlg.lstNaming->item(2)->text(), "ID3 Tags");
    dlg.cmdNUp_Click();
    dlg.cmdNUp_Click();
    EXPECT_EQ(dlg.lstNaming->currentRow(), 0);
    EXPECT_EQ(dlg.lstNaming->item(0)->text(), "ID3 Tags");
    EXPECT_EQ(arrows(), "01");
    dlg.cmdNUp_Click();     // already first
    EXPECT_EQ(dlg.lstNaming->item(0)->text(), "ID3 Tags");
    EXPECT_EQ(dlg.namingOptions().order.first(), scan::Naming::Tag);
}

// With Batches at 2 and NextBID at 5, the batch box proposes Batch 3, the scan stores it under id
// 5 with BID3 holding 5, and the dialog resets for Batch 4. A folder without music still records a
// batch, id 6, with an empty track list.
TEST_F(MusicScanTest, ScanReportsAddsTheBatchAndResets)
{
    // The C locale fixes the digit grouping of the count, giving 1,000; the default is restored at
    // the end.
    QLocale::setDefault(QLocale::c());
    w->CF.SetValue(QStringLiteral("Batches"), QStringLiteral("2"));
    w->CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("5"));
    for (int i = 0; i < 1000; ++i)
        music(QStringLiteral("many/t%1.mp3").arg(i, 4, 10, QChar(u'0')));
    QDir().mkpath(path("empty"));

    frmFindMP3s dlg(*w);
    dlg.chkMP3->click();
    dlg.chkBatch->click();
    EXPECT_EQ(dlg.txtBatch->text(), "Batch 3");
    EXPECT_TRUE(dlg.txtBatch->isEnabled());
    dlg.txtFolder->setText(path("many"));
    ASSERT_TRUE(dlg.cmdFind->isEnabled());
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdFind_Click();
    EXPECT_EQ(prompts.last().text, "1,000 tracks added successfully");
    EXPECT_EQ(prompts.last().title, "Find Music Files");
    EXPECT_EQ(prompts.last().icon, MsgIcon::Information);
    EXPECT_EQ(value(QStringLiteral("BN5")), "Batch 3");
    EXPECT_EQ(value(QStringLiteral("BID3")), "5");
    EXPECT_EQ(MainCore::BatchCount(value(QStringLiteral("BC5"))), 1000);
    EXPECT_EQ(dlg.txtBatch->text(), "Batch 4");
    EXPECT_EQ(dlg.txtFolder->text(), QString());
    EXPECT_FALSE(dlg.cmdFind->isEnabled());
    EXPECT_TRUE(dlg.lsthid.isEmpty());
    EXPECT_EQ(dlg.pbFind->value(), 0);
    EXPECT_TRUE(w->Changed);

    // A folder without music still makes its (empty) batch.
    dlg.txtFolder->setText(path("empty"));
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdFind_Click();
    EXPECT_EQ(prompts.last().text, "0 tracks added successfully");
    EXPECT_EQ(value(QStringLiteral("Batches")), "4");
    EXPECT_EQ(value(QStringLiteral("BN6")), "Batch 4");
    EXPECT_EQ(value(QStringLiteral("BC6")), QString());
    QLocale::setDefault(QLocale::system());
}

// The second track's notes need a temporary file, which is blocked, so the scan stops after
// storing both tracks: one critical message, no batch stored, the document marked changed and the
// folder left in place.
TEST_F(MusicScanTest, AFailureMidwayKeepsWhatWasAddedAndSaysSo)
{
    const Tag plain = tagged("Band", "One"), noted = tagged("Band", "Two", "needs a temporary file");
    music("f/1.mp3", &plain);
    music("f/2.mp3", &noted);
    blockTempFiles(*w);
    frmFindMP3s dlg(*w);
    dlg.chkMP3->click();
    dlg.chkBatch->click();
    dlg.txtFolder->setText(path("f"));
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdFind_Click();
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().title, "Find Music Files");
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("after 2 tracks"))) << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("1Track1")), "One");
    EXPECT_EQ(value(QStringLiteral("1Track2")), "Two");   // stored before its notes failed
    EXPECT_EQ(value(QStringLiteral("Batches")), "0");
    EXPECT_TRUE(w->Changed);
    EXPECT_TRUE(dlg.cmdFind->isEnabled());   // the folder stays for another try
    EXPECT_TRUE(dlg.lsthid.isEmpty());
}

// However the dialog is closed, the artist current before the scan is shown again with its new
// track, and the play batch list ends with the caption of batch 1.
TEST_F(MusicScanTest, CloseTheCloseBoxAndEscShowTheCurrentArtistAgain)
{
    enum How { CloseButton, CloseBox, Escape };
    for (How how : {CloseButton, CloseBox, Escape}) {
        SCOPED_TRACE(int(how));
        SetUp();
        const QString shown = artist(QStringLiteral("Shown"));
        track(shown, QStringLiteral("Old"));
        clickArtist(shown);
        const Tag mine = tagged("Shown", "New"), other = tagged("Other", "Else");
        music("c/1.mp3", &mine);
        music("c/2.mp3", &other);
        frmFindMP3s dlg(*w);
        dlg.show();
        dlg.chkMP3->click();
        dlg.chkBatch->click();
        dlg.txtFolder->setText(path("c"));
        prompts.answerMessage(MsgAnswer::OK);
        dlg.cmdFind_Click();
        ASSERT_NE(w->Aid, shown);   // the scan made "Other"
        switch (how) {
        case CloseButton: dlg.cmdCancel->click(); break;
        case CloseBox: dlg.close(); break;
        case Escape: QTest::keyClick(&dlg, Qt::Key_Escape); break;
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(w->Aid, shown);
        EXPECT_EQ(w->lvTrack.count(), 2);   // the track just added shows
        EXPECT_EQ(w->cmbPlayBatch->count() > 0 ? w->cmbPlayBatch->itemText(w->cmbPlayBatch->count() - 1) : QString(),
                  w->BatchCaption(1));
        TearDown();
    }
}

// 9223372036854775807 is the largest signed 64-bit value. When the counter an add would use,
// NextAID for a new artist, NextTID1 for a track of Known or NextBID for the batch, stands there,
// the scan refuses before storing anything and shows a critical message; one below the top the add
// goes through and the counter ends at the top.
TEST_F(MusicScanTest, IdsAtTheTopOfTheRangeAreRefusedBeforeAnythingIsStored)
{
    const QString top = QStringLiteral("9223372036854775807");
    struct Case {
        const char *what;
        QString key;        // the counter at the top of its range
        const char *tagged; // the artist the file names
        bool batch;
    };
    const Case cases[] = {
        {"a new artist", QStringLiteral("NextAID"), "Newcomer", false},
        {"a track of an artist already there", QStringLiteral("NextTID1"), "Known", false},
        {"the batch", QStringLiteral("NextBID"), "Known", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        artist(QStringLiteral("Known"));
        const Tag t = tagged(c.tagged, "Song", "a note");
        music("top/1.mp3", &t);
        w->CF.SetValue(c.key, top);
        // A copy of every key and value, compared after the scan to show nothing was written.
        const auto keys = w->CF.map();
        frmFindMP3s dlg(*w);
        dlg.chkMP3->click();
        if (c.batch)
            dlg.chkBatch->click();
        dlg.txtFolder->setText(path("top"));
        prompts.answerMessage(MsgAnswer::OK);
        dlg.cmdFind_Click();
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("after 0 tracks"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("Overflow, 6"))) << prompts.last().text.toStdString();
        EXPECT_EQ(w->CF.map(), keys) << "nothing stored, no counter wrapped";
        EXPECT_EQ(w->lvArtist.count(), 1);
        // Known, the only artist, still shows no tracks.
        EXPECT_EQ(w->lvArtist.text(0, w->SIATracks), QStringLiteral("0"));
        TearDown();
    }

    // One below the top the artist is made and the counter reaches the top.
    SetUp();
    const Tag t = tagged("Newcomer", "Song");
    music("below/1.mp3", &t);
    w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("9223372036854775806"));
    MusicScan s(*w);
    s.addFiles({path("below/1.mp3")}, {}, false);
    EXPECT_EQ(value(QStringLiteral("NextAID")), top);
    // The new artist took the id one below the top, so its first track is stored under that id.
    EXPECT_EQ(value(QStringLiteral("9223372036854775806Track1")), QStringLiteral("Song"));
}

// A file whose name holds a byte that is not valid UTF-8 is skipped and counted, and the end
// message gives both counts and mentions UTF-8.
TEST_F(MusicScanTest, TheEndMessageCountsTheFilesWhoseNamesCannotBeKept)
{
    music("mixed/ok.mp3");
    // The name is built from raw bytes, with the single byte 0xE9, which on its own is not valid
    // UTF-8.
    FILE *f = std::fopen((QFile::encodeName(path("mixed")) + "/Caf\xe9 - Latin.mp3").constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    frmFindMP3s dlg(*w);
    dlg.chkMP3->click();
    dlg.txtFolder->setText(path("mixed"));
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdFind_Click();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("1 tracks added successfully\n\n1 files were skipped")))
        << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("UTF-8")));
}

} // namespace
