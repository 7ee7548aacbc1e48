/*
 * Exercises the edit-track-details dialog, frmFile, against the main window's configuration store
 * CF, its track list and an attached statistics table. Each test builds artists and tracks through
 * the fixture, highlights a row and constructs the dialog on the window. It then changes the
 * dialog's boxes and calls the OK, Reset, Cancel or menu slots directly, and reads back the CF
 * keys, list cells, labels and statistics rows. Keys are the artist ID, a field name and the track
 * ID joined together. Table-driven tests call SetUp and TearDown for every case and finish with
 * one more SetUp, so the framework's own TearDown has a window to release.
 */
#include "EditDialogsFixture.h"
#include "support/OddFiles.h"

#include "catalogue/store/ObjectRef.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modGenres.h"
#include "dialogs/TrackDetails.h"
#include "dialogs/frmFile.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

class EditTrack : public EditDialogsTest {
protected:
    void SetUp() override
    {
        EditDialogsTest::SetUp();
        // The statistics table is linked here so OK can rename its rows. TearDown unlinks it
        // before the window is released, and each window rebuilt by a loop's SetUp is linked
        // again.
        w->Stats = &statsTable;
    }
    void TearDown() override
    {
        w->Stats = nullptr;
        EditDialogsTest::TearDown();
    }
    // A copy of a committed audio file in the scratch folder.
    QString audio(const QString &name, const QString &as)
    {
        const QString p = path(as);
        // QFile::copy does not overwrite an existing file, so an earlier copy under the same name
        // is removed first. A failed copy is reported, but the path is still returned.
        QFile::remove(p);
        EXPECT_TRUE(QFile::copy(testData(name), p));
        return p;
    }
    QString key(const QString &aid, const char *what, const QString &tid) const
    {
        // For example, aid "1", what "Track" and tid "2" give "1Track2".
        return aid + QLatin1String(what) + tid;
    }
    void addStats(const QString &open, const QString &track, const QString &aid, const QString &tid)
    {
        // Columns in order: the database title, matching the fixture's Title "Rock"; the
        // open-database flag; the artist name; the track name; the artist ID; and the track ID.
        // Only rows flagged "Y" whose two IDs both match are expected to be renamed by OK.
        statsTable.lvStats.addRow(QStringList{QStringLiteral("Rock"), open, QStringLiteral("Band"), track, aid, tid,
                                              QStringLiteral("1"), QString(), QString(), QString()});
    }
    StatsCore statsTable;
};

// Every kind of stored file reference and of stored genre: how the dialog
// opens, and what OK with nothing changed stores.
TEST_F(EditTrack, EachStoredFileAndGenreOpensAndStoresAsItShould)
{
    // Four forms of Filename reference: linked ("L" + path), pending ("E" + extension + "|" +
    // path), embedded in the database copy ("F..."), and none.
    enum class File { Linked, Pending, Embedded, None };
    const struct {
        File file;
        const char *label;
    } files[] = {{File::Linked, "linked"}, {File::Pending, "pending"}, {File::Embedded, "embedded"}, {File::None, "none"}};
    const struct {
        const char *stored;
        int index;
        const char *afterOk;
    } genres[] = {{"13", 13, "13"}, {"200", -1, "-1"}, {"abc", -1, "-1"}};
    for (const auto &f : files)
        for (const auto &g : genres) {
            SCOPED_TRACE(std::string(f.label) + " genre " + g.stored);
            // Each case starts from a fresh window and database; the TearDown below ends it.
            SetUp();
            {   // the dialogs go before the main window
                const QString mp3 = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("song.mp3"));
                QString ref;
                switch (f.file) {
                case File::Linked:
                    ref = QStringLiteral("L") + mp3;
                    break;
                case File::Pending:
                    ref = QStringLiteral("Emp3|") + audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("p.tmp"));
                    break;
                case File::Embedded:
                    w->CurTFile = path(QStringLiteral("db.tmp"));
                    writeFile(w->CurTFile, readFile(mp3));
                    // The embedded form's middle field is the mp3's byte length, matching the copy
                    // written as the whole of CurTFile just above.
                    ref = QStringLiteral("F0|%1|mp3").arg(readFile(mp3).size());
                    break;
                case File::None:
                    break;
                }
                const QString aid = artist(QStringLiteral("Band"));
                const QString tid = track(aid, QStringLiteral("Song"), ref, QString::fromLatin1(g.stored));
                select(aid);
                const int row = highlight(tid);
                // A length that no file has. After OK only a linked track shows its real 0:03,
                // which shows the length is re-read from a linked file and left alone otherwise.
                w->lvTrack.setText(row, w->SITPlayLength, QStringLiteral("9:99"));
                // The cell and the stored reference are captured so OK with nothing changed can be
                // shown to leave both as they were.
                const QString fileCell = w->lvTrack.text(row, w->SITFilename);
                const QString storedRef = cf(key(aid, "Filename", tid));

                frmFile d(*w);
                // A highlighted row is what gives the dialog a track; its title joins the artist
                // and track names.
                ASSERT_TRUE(d.hasTrack());
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Track Details for Band - Song"));
                EXPECT_EQ(d.txtTN->text(), QStringLiteral("Song"));
                EXPECT_EQ(d.cmbGenre->count(), modGenres::GenreCount);
                EXPECT_EQ(d.cmbGenre->currentIndex(), g.index);
                EXPECT_EQ(d.txtDate->text(), QStringLiteral("1999"));
                const bool linked = f.file == File::Linked;
                // Only a linked file shows the path box and the embed check; every other form
                // shows lblEmbed instead.
                EXPECT_EQ(!d.txtFilename->isHidden(), linked);
                EXPECT_EQ(!d.chkEmbed->isHidden(), linked);
                EXPECT_EQ(!d.lblEmbed->isHidden(), !linked);
                if (linked) {
                    EXPECT_EQ(d.txtFilename->text(), mp3);
                }

                d.cmdOK_Click();
                EXPECT_EQ(d.result(), QDialog::Accepted);
                EXPECT_EQ(cf(key(aid, "Filename", tid)), storedRef);
                // The genre is stored as the combo index, so an unknown stored value becomes "-1"
                // and the cell shows GenreName(-1).
                EXPECT_EQ(cf(key(aid, "Genre", tid)), QString::fromLatin1(g.afterOk));
                EXPECT_EQ(w->lvTrack.text(row, w->SITGenre), GenreName(g.index));
                EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), fileCell);
                EXPECT_EQ(w->lvTrack.text(row, w->SITPlayLength), linked ? QStringLiteral("0:03") : QStringLiteral("9:99"));
                // OK marks the database changed even when no box was edited.
                EXPECT_TRUE(w->Changed);
            }
            TearDown();
        }
    SetUp();
}

TEST_F(EditTrack, OkStoresEveryBoxAndUpdatesTheRowLabelAndStatistics)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString other = artist(QStringLiteral("Other"));
    const QString tid = track(aid, QStringLiteral("Song"));
    const QString tid2 = track(aid, QStringLiteral("Tune"));
    // Another database's row of the same IDs, then the open database's.
    addStats(QStringLiteral("N"), QStringLiteral("Song"), aid, tid);
    // Another track of the same artist, and a row of another artist with the same track ID;
    // neither should take the new name.
    addStats(QStringLiteral("Y"), QStringLiteral("Tune"), aid, tid2);
    addStats(QStringLiteral("Y"), QStringLiteral("Song"), other, tid);
    addStats(QStringLiteral("Y"), QStringLiteral("Song"), aid, tid);
    select(aid);
    highlight(tid);
    // The caption is set and shown so the label can be seen to follow the rename.
    w->lblTrackCaption = QStringLiteral("Song");
    w->ShowPlayInfo();

    frmFile d(*w);
    d.txtTN->setText(QStringLiteral("Zebra"));
    d.cmbGenre->setCurrentIndex(17);
    d.txtDate->setText(QStringLiteral("2001"));
    d.cmdOK_Click();
    ASSERT_EQ(d.result(), QDialog::Accepted);

    EXPECT_EQ(cf(key(aid, "Track", tid)), QStringLiteral("Zebra"));
    EXPECT_EQ(cf(key(aid, "Genre", tid)), QStringLiteral("17"));
    EXPECT_EQ(cf(key(aid, "Date", tid)), QStringLiteral("2001"));
    // The renamed row moved past "Tune"; its cells were set on it, not on
    // the row that took its old place.
    const int r = w->lvTrack.find(w->SITID, tid);
    // The list sorts by name: Song, Tune becomes Tune, Zebra, so the edited row moves from 0 to 1.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(w->lvTrack.text(r), QStringLiteral("Zebra"));
    EXPECT_EQ(w->lvTrack.text(r, w->SITGenre), GenreName(17));
    EXPECT_EQ(w->lvTrack.text(r, w->SITDate), QStringLiteral("2001"));
    const int r2 = w->lvTrack.find(w->SITID, tid2);
    EXPECT_EQ(w->lvTrack.text(r2, w->SITGenre), GenreName(13));
    EXPECT_EQ(w->lvTrack.text(r2, w->SITDate), QStringLiteral("1999"));

    EXPECT_EQ(w->lblTrack->text(), QStringLiteral("Zebra"));
    const ReportList &st = statsTable.lvStats;
    // Only row 3, the open database's row with both IDs matching, is renamed. The "N" row, the
    // other artist's row and the other track keep their names.
    EXPECT_EQ(st.text(0, statsTable.SITrack), QStringLiteral("Song"));
    EXPECT_EQ(st.text(1, statsTable.SITrack), QStringLiteral("Tune"));
    EXPECT_EQ(st.text(2, statsTable.SITrack), QStringLiteral("Song"));
    EXPECT_EQ(st.text(3, statsTable.SITrack), QStringLiteral("Zebra"));
    EXPECT_TRUE(w->Changed);
}

TEST_F(EditTrack, AnEmptyNameIsAcceptedAndStored)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    addStats(QStringLiteral("Y"), QStringLiteral("Song"), aid, tid);
    select(aid);
    highlight(tid);
    frmFile d(*w);
    d.txtTN->clear();
    d.cmdOK_Click();
    // An empty name is not refused: the key, the list cell and the statistics row all become
    // empty.
    EXPECT_EQ(cf(key(aid, "Track", tid)), QString());
    EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, tid)), QString());
    EXPECT_EQ(statsTable.lvStats.text(0, statsTable.SITrack), QString());
}

// The edit works on the highlighted row of the list and the artist it
// shows, even when the selected track (Tid) is another artist's.
TEST_F(EditTrack, TheHighlightedRowIsTheTrackEditedAndNoRowMeansNoDialog)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString other = artist(QStringLiteral("Other"));
    const QString tid = track(aid, QStringLiteral("Song"));
    track(other, QStringLiteral("Far"));
    const QString tid2 = track(other, QStringLiteral("Away"));
    select(aid);
    {
        // No highlighted row: nothing opens, nothing is asked.
        frmFile d(*w);
        // select leaves no track row highlighted, so the dialog finds no track.
        EXPECT_FALSE(d.hasTrack());
        w->mnuTEdit_Click();
    }
    highlight(tid);
    // Aid and Tid now point at the other artist's second track, which the dialog must ignore in
    // favour of the highlighted row.
    w->Aid = other;
    w->Tid = tid2;
    frmFile d(*w);
    ASSERT_TRUE(d.hasTrack());
    EXPECT_EQ(d.txtTN->text(), QStringLiteral("Song"));
    d.txtTN->setText(QStringLiteral("Renamed"));
    d.cmdOK_Click();
    EXPECT_EQ(cf(key(aid, "Track", tid)), QStringLiteral("Renamed"));
    // The other artist's track, which Tid named, keeps its name.
    EXPECT_EQ(cf(key(other, "Track", tid2)), QStringLiteral("Away"));
}

TEST_F(EditTrack, AFileBoxNamingNoFileStopsOkBeforeAnythingIsStored)
{
    // Two ways the box can name no file: Reset empties it, or the linked file is deleted after the
    // track was made.
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "missing");
        SetUp();
        {   // the dialogs go before the main window
            prompts.clear();
            const QString mp3 = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("song.mp3"));
            const QString aid = artist(QStringLiteral("Band"));
            const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("L") + mp3);
            select(aid);
            highlight(tid);
            // Cleared so the check below can show that a refused OK marks nothing changed.
            w->Changed = false;
            frmFile d(*w);
            if (reset) {
                // Reset asks first, so the Yes answer is queued before the click.
                prompts.answerMessage(Ans::Yes);
                d.cmdReset_Click();
                EXPECT_EQ(prompts.last().text, QStringLiteral("Are you sure you want to reset the file for the track 'Song'?  "
                                                              "This will delete an embedded track."));
                EXPECT_EQ(prompts.last().title, QStringLiteral("Reset Track File"));
                EXPECT_EQ(d.txtFilename->text(), QString());
            } else {
                QFile::remove(mp3);
            }
            d.txtTN->setText(QStringLiteral("New"));
            // The missing-file message is answered OK, and the dialog then stays open.
            prompts.answerMessage(Ans::OK);
            d.cmdOK_Click();
            EXPECT_EQ(prompts.last().text, QStringLiteral("The track filename you have specified does not exist.  "
                                                          "Please enter a valid filename and try again."));
            EXPECT_EQ(prompts.last().title, QStringLiteral("Track File Does not Exist"));
            EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
            EXPECT_NE(d.result(), QDialog::Accepted);
            // The new name is not stored either: the file check comes before any key is written.
            EXPECT_EQ(cf(key(aid, "Filename", tid)), QStringLiteral("L") + mp3);
            EXPECT_EQ(cf(key(aid, "Track", tid)), QStringLiteral("Song"));
            EXPECT_FALSE(w->Changed);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(EditTrack, ResetOnAnEmbeddedTrackShowsTheFileBoxAndNoKeepsItHidden)
{
    const QString aid = artist(QStringLiteral("Band"));
    // A pending reference to a file that was never written.
    const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("Emp3|") + path(QStringLiteral("x.tmp")));
    select(aid);
    highlight(tid);
    frmFile d(*w);
    // Answering No to the reset question keeps the box hidden, so the answer, not the click,
    // decides the reset.
    prompts.answerMessage(Ans::No);
    d.cmdReset_Click();
    EXPECT_TRUE(d.txtFilename->isHidden());
    const QString chosen = audio(QStringLiteral("wma-3s.wma"), QStringLiteral("new.wma"));
    // The file dialog opens on the main window's last filter index, 3 here.
    w->FLE.filterIndex = 3;
    prompts.answerOpenFile(chosen);
    d.cmdFilename_Click();
    EXPECT_EQ(prompts.last().file.title, QStringLiteral("Choose a MP3 or WMA File"));
    EXPECT_EQ(prompts.last().file.filter,
              QStringLiteral("MP3 File (*.mp3)|*.mp3|Windows Media Audio File (*.wma)|*.wma|All Files (*.*)|*.*"));
    EXPECT_EQ(prompts.last().file.filterIndex, 3);
    // Choosing a file turns the track into a linked one on screen: the box and embed check are
    // shown and the label is hidden.
    EXPECT_FALSE(d.txtFilename->isHidden());
    EXPECT_FALSE(d.chkEmbed->isHidden());
    EXPECT_TRUE(d.lblEmbed->isHidden());
    d.cmdOK_Click();
    EXPECT_EQ(cf(key(aid, "Filename", tid)), QStringLiteral("L") + chosen);
    EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, tid), w->SITFilename), chosen);
}

TEST_F(EditTrack, EmbedOnALinkedTrackCopiesItAndFailingCopiesKeepTheLink)
{
    // In the failing case the temporary folder is a path that does not exist, so the embedded copy
    // cannot be made.
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "copy fails" : "copy made");
        SetUp();
        {   // the dialogs go before the main window
            prompts.clear();
            const QString mp3 = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("song.mp3"));
            const QString aid = artist(QStringLiteral("Band"));
            const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("L") + mp3);
            select(aid);
            const int row = highlight(tid);
            if (fail)
                w->PWAD.setTempFolderName(QStringLiteral("no-such-folder/inside"));
            frmFile d(*w);
            d.chkEmbed->setChecked(true);
            if (fail)
                prompts.answerMessage(Ans::OK);
            d.cmdOK_Click();
            const QString ref = cf(key(aid, "Filename", tid));
            if (fail) {
                EXPECT_EQ(prompts.last().title, d.windowTitle());
                EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
                EXPECT_NE(d.result(), QDialog::Accepted);
                // On failure the link stays in both the key and the list cell, and the dialog
                // stays open.
                EXPECT_EQ(ref, QStringLiteral("L") + mp3);
                EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), mp3);
            } else {
                // A copy that was made is stored as pending, "Emp3|" and a path, so mid(5) skips
                // those five characters to reach the copy, whose bytes must match the source.
                ASSERT_TRUE(ref.startsWith(QStringLiteral("Emp3|"))) << ref.toStdString();
                EXPECT_EQ(readFile(ref.mid(5)), readFile(mp3));
                EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), QStringLiteral("(Embedded file)"));
                EXPECT_EQ(w->lvTrack.text(row, w->SITPlayLength), QStringLiteral("0:03"));
            }
        }
        TearDown();
    }
    SetUp();
}

// A named pipe to embed is refused with a message and the link kept; a
// path typed relative to the current folder is linked by its full path.
TEST_F(EditTrack, APipeIsNotEmbeddedAndARelativePathIsLinkedInFull)
{
    const QString mp3 = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("song.mp3"));
    const QString fifo = path(QStringLiteral("pipe.mp3"));
    // A named pipe in the scratch folder, named like an mp3, is used as the file to embed.
    ASSERT_TRUE(makeFifo(fifo));
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("L") + mp3);
    select(aid);
    const int row = highlight(tid);
    {
        HangGuard guard;
        frmFile d(*w);
        d.txtFilename->setText(fifo);
        d.chkEmbed->setChecked(true);
        prompts.answerMessage(Ans::OK);
        d.cmdOK_Click();
        EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
        // The message names the pipe as not a regular file; the dialog stays open and the link to
        // song.mp3 is kept.
        EXPECT_EQ(prompts.last().text, QStringLiteral("Path/File access error: '") + fifo + QStringLiteral("' is not a regular file, 75"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(cf(key(aid, "Filename", tid)), QStringLiteral("L") + mp3);
        EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), mp3);
    }
    // Taken before the current folder changes, so the comparison uses the full path the relative
    // entry should resolve to.
    const QString full = QFileInfo(mp3).canonicalFilePath();
    {
        // The current folder is the scratch folder only inside this block, so "./song.mp3" names
        // the same copied file.
        CurrentFolder here(scratch.path());
        frmFile d(*w);
        d.txtFilename->setText(QStringLiteral("./song.mp3"));
        d.cmdOK_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(cf(key(aid, "Filename", tid)), QStringLiteral("L") + full);
    EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, tid), w->SITFilename), full);
}

// The list's file cell may still show a path an earlier edit replaced; the
// dialog shows and stores the path of the stored reference.
TEST_F(EditTrack, AStaleFileCellIsNeverWrittenBack)
{
    const QString now = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("now.mp3"));
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("L") + now);
    select(aid);
    const int row = highlight(tid);
    // The cell now names another path while CF still links now.mp3.
    w->lvTrack.setText(row, w->SITFilename, path(QStringLiteral("before.mp3")));
    frmFile d(*w);
    EXPECT_EQ(d.txtFilename->text(), now);
    d.cmdOK_Click();
    EXPECT_EQ(cf(key(aid, "Filename", tid)), QStringLiteral("L") + now);
    EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), now);
}

TEST_F(EditTrack, LyricsAndNotesAreRewrittenOnlyWhenChangedAndWithCrLf)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    // Embedded lyrics in the database copy, in an old single-byte form, and
    // notes with CR LF breaks.
    w->CurTFile = path(QStringLiteral("db.tmp"));
    // Fourteen bytes, 3 + 1 + 2 + 8, which is the length named in the "F0|14|txt" reference below.
    writeFile(w->CurTFile, QByteArray("Caf\xe9\r\nline two"));
    w->CF.SetValue(key(aid, "Lyrics", tid), QStringLiteral("F0|14|txt"));
    const QString notesFile = path(QStringLiteral("notes.tmp"));
    writeFile(notesFile, "one\r\ntwo");
    w->CF.SetValue(key(aid, "Notes", tid), QStringLiteral("Etxt|") + notesFile);
    select(aid);
    highlight(tid);
    // The window's own lyrics and notes texts are loaded from the references and shown, as when
    // the track plays.
    w->txtLyricsText = w->GetLyricsNotes(cf(key(aid, "Lyrics", tid)));
    w->txtNotesText = w->GetLyricsNotes(cf(key(aid, "Notes", tid)));
    w->ShowPlayInfo();

    frmFile d(*w);
    // Both boxes show line feeds only, and the single byte is read as é.
    EXPECT_EQ(d.txtLyrics->toPlainText(), QStringLiteral("Caf\u00e9\nline two"));
    EXPECT_EQ(d.txtNotes->toPlainText(), QStringLiteral("one\ntwo"));
    d.txtNotes->setPlainText(QStringLiteral("one\ntwo\nthree"));
    d.cmdOK_Click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Lyrics left unchanged keep their embedded reference; only the changed notes are rewritten.
    EXPECT_EQ(cf(key(aid, "Lyrics", tid)), QStringLiteral("F0|14|txt"));
    const ObjectRef notes = ObjectRef::parse(cf(key(aid, "Notes", tid)));
    // The new notes go to a pending file stored with CR LF breaks, while the window's box and text
    // take the line-feed form.
    ASSERT_EQ(notes.kind, ObjectRef::Pending);
    EXPECT_EQ(readFile(notes.path), QByteArray("one\r\ntwo\r\nthree"));
    EXPECT_EQ(w->txtNotes->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(TrackDetails::boxText(w->txtNotesText), QStringLiteral("one\ntwo\nthree"));

    // Emptied lyrics clear their reference.
    frmFile again(*w);
    // A second dialog on the same track: clearing its lyrics and pressing OK leaves an empty
    // reference.
    again.txtLyrics->clear();
    again.cmdOK_Click();
    EXPECT_EQ(cf(key(aid, "Lyrics", tid)), QString());
}

TEST_F(EditTrack, UnreadableLyricsAreSaidAndNotOverwritten)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    // A pending-form reference with no path, so the lyrics cannot be read.
    w->CF.SetValue(key(aid, "Lyrics", tid), QStringLiteral("Etxt"));
    select(aid);
    highlight(tid);
    // The constructor reports the failure, so the answer is queued before it runs.
    prompts.answerMessage(Ans::OK);
    frmFile d(*w);
    EXPECT_EQ(prompts.last().title, d.windowTitle());
    EXPECT_EQ(d.txtLyrics->toPlainText(), QString());
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // OK with the box left empty keeps the unreadable reference rather than clearing it.
    EXPECT_EQ(cf(key(aid, "Lyrics", tid)), QStringLiteral("Etxt"));
}

TEST_F(EditTrack, TheMenuHasItsItemsShortcutsAndSeparator)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    frmFile d(*w);
    EXPECT_EQ(d.mnuID3->title(), QStringLiteral("&MP3 ID3v1 Tag"));
    QStringList items;
    for (QAction *a : d.mnuID3->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + u' ' + a->shortcut().toString());
    EXPECT_EQ(items, (QStringList{QStringLiteral("Get &track name Ctrl+T"), QStringLiteral("Get &genre Ctrl+G"),
                                  QStringLiteral("Get &date Ctrl+D"), QStringLiteral("Get &notes Ctrl+N"),
                                  QStringLiteral("-"), QStringLiteral("&ID3 Tag Information... Ctrl+I")}));
}

TEST_F(EditTrack, CancelStoresNothing)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    // Cleared so that any change written by Cancel would show.
    w->Changed = false;
    frmFile d(*w);
    d.txtTN->setText(QStringLiteral("Other"));
    d.txtLyrics->setPlainText(QStringLiteral("words"));
    // Both the name and the lyrics edits are dropped.
    d.cmdCancel_Click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(cf(key(aid, "Track", tid)), QStringLiteral("Song"));
    EXPECT_EQ(cf(key(aid, "Lyrics", tid)), QString());
    EXPECT_FALSE(w->Changed);
}

// The menu reads the file the current player held when the dialog opened:
// a tagged file fills the boxes; an untagged one, a cleared player and a
// genre past the table give empty texts and "Blues (0)", or keep the list.
TEST_F(EditTrack, TheTagMenuFillsTheBoxesFromThePlayersFileAsReadOnce)
{
    const struct {
        const char *label;
        const char *file;   // nullptr: the player holds no file
        const char *title, *year, *comment;
        int genre;          // the list's entry after "Get genre"
    } cases[] = {
        {"tagged", "id3v1-tagged-2s.mp3", "Tagged Title", "1987", "A comment", 13},
        {"untagged", "cbr128-44k-3s.mp3", "", "", "", 0},
        {"cleared player", nullptr, "", "", "", 0},
        {"genre past the table", "id3v1-latin1-genre255.mp3", "Caf\u00e9 Ol\u00e9    ", "2001", "", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        {   // the dialogs go before the main window
            const QString aid = artist(QStringLiteral("Band"));
            // The track is stored with genre 5, so a tag genre past the table leaves the list on
            // 5.
            const QString tid = track(aid, QStringLiteral("Song"), {}, QStringLiteral("5"));
            select(aid);
            highlight(tid);
            // A null file leaves the player's URL empty, which is the cleared-player case.
            const QString playing = c.file ? audio(QString::fromLatin1(c.file), QStringLiteral("playing.mp3")) : QString();
            w->WMP[w->cwmp].setUrl(playing);
            frmFile d(*w);
            // Old notes show that "Get notes" replaces them even with an empty comment.
            d.txtNotes->setPlainText(QStringLiteral("old notes"));
            // All four menu items run on one dialog, each reading the player's file.
            d.mnuID3Track->trigger();
            d.mnuID3Genre->trigger();
            d.mnuID3Date->trigger();
            d.mnuID3Comments->trigger();
            // The title is compared as UTF-8 because the table spells it with accented letters;
            // the tag field's trailing spaces are kept.
            EXPECT_EQ(d.txtTN->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(d.txtDate->text(), QString::fromLatin1(c.year));
            EXPECT_EQ(d.txtNotes->toPlainText(), QString::fromLatin1(c.comment));
            EXPECT_EQ(d.cmbGenre->currentIndex(), c.genre);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(EditTrack, TheTagItemOpensTheTagWindow)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    frmFile d(*w);
    QString seen;
    closeNextModal(seen);
    d.mnuID3Tag->trigger();
    EXPECT_EQ(seen, QStringLiteral("frmTag"));
}

// OK on a track while another one plays (of the same artist, or of another
// artist with the same track ID), both with linked files: the new file, linked
// or embedded, lands at the edited track's keys and no other key changes.
TEST_F(EditTrack, ANewFileLandsAtTheEditedTracksKeysAndNowhereElse)
{
    const struct {
        const char *label;
        bool otherArtist;
        bool embed;
    } cases[] = {
        {"same artist, linked", false, false},
        {"same artist, embedded", false, true},
        {"other artist, linked", true, false},
        {"other artist, embedded", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        {   // the dialogs go before the main window
            // Three distinct files: the one playing, the one the edited track links, and the new
            // one to put in its place.
            const QString playingFile = audio(QStringLiteral("cbr128-44k-3s.mp3"), QStringLiteral("playing.mp3"));
            const QString editedFile = audio(QStringLiteral("lame-cbr-2s.mp3"), QStringLiteral("edited.mp3"));
            const QString newFile = audio(QStringLiteral("wma-3s.wma"), QStringLiteral("new.wma"));
            const QString aid = artist(QStringLiteral("Band"));
            const QString other = artist(QStringLiteral("Other"));
            // Each artist's track IDs come from that artist's own counter, so the second track of
            // each artist gets the same ID, which the assert confirms.
            track(aid, QStringLiteral("First"), QStringLiteral("L") + playingFile);
            const QString tid = track(aid, QStringLiteral("Second"), QStringLiteral("L") + editedFile);
            track(other, QStringLiteral("Far"), QStringLiteral("L") + playingFile);
            const QString otherTid = track(other, QStringLiteral("Away"), QStringLiteral("L") + playingFile);
            ASSERT_EQ(otherTid, tid);
            const QString playingAid = c.otherArtist ? other : aid;
            // The same-artist case plays that artist's first track, ID "1"; the other-artist case
            // plays the track sharing the edited one's ID.
            const QString playingTid = c.otherArtist ? otherTid : QStringLiteral("1");
            select(aid);
            const int row = highlight(tid);
            // The main window plays its own track.
            w->Aid = playingAid;
            w->Tid = playingTid;
            // The caption comes from the playing track's own name, so the label check below can
            // show it is not replaced by the edited track's name.
            w->lblTrackCaption = cf(key(playingAid, "Track", playingTid));
            w->ShowPlayInfo();
            w->WMP[w->cwmp].setUrl(playingFile);
            // A snapshot of every CF key and value before OK.
            const QHash<QString, QString> before = w->CF.map();

            frmFile d(*w);
            d.txtFilename->setText(newFile);
            d.chkEmbed->setChecked(c.embed);
            d.cmdOK_Click();
            ASSERT_EQ(d.result(), QDialog::Accepted);

            const QString edited = key(aid, "Filename", tid);
            const QString ref = cf(edited);
            if (c.embed) {
                ASSERT_TRUE(ref.startsWith(QStringLiteral("Ewma|"))) << ref.toStdString();
                EXPECT_EQ(readFile(ref.mid(5)), readFile(newFile));
            } else {
                EXPECT_EQ(ref, QStringLiteral("L") + newFile);
            }
            QStringList changed;
            const QHash<QString, QString> &after = w->CF.map();
            // Collects keys whose value changed or that appeared, then keys that vanished;
            // NotFound stands in for a key missing from the snapshot.
            for (auto it = after.begin(); it != after.end(); ++it)
                if (before.value(it.key(), ConfigFile::NotFound) != it.value())
                    changed << it.key();
            for (auto it = before.begin(); it != before.end(); ++it)
                if (!after.contains(it.key()))
                    changed << it.key();
            // Exactly one key, the edited track's Filename, may differ.
            EXPECT_EQ(changed, QStringList{edited});
            EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), c.embed ? QStringLiteral("(Embedded file)") : newFile);
            // The playing track's row still links its file.
            EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, QStringLiteral("1")), w->SITFilename), playingFile);
            // The playing artist, track, player URL and caption are all left untouched by the
            // edit.
            EXPECT_EQ(w->Aid, playingAid);
            EXPECT_EQ(w->Tid, playingTid);
            EXPECT_EQ(w->WMP[w->cwmp].url(), playingFile);
            EXPECT_EQ(w->lblTrack->text(), w->lblTrackCaption);
            EXPECT_NE(w->lblTrackCaption, QStringLiteral("Second"));
        }
        TearDown();
    }
    SetUp();
}
