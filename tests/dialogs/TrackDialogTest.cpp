// The add-track dialog, the tag window and the main window's commands that
// open them.
#include "DialogFixture.h"
#include "support/OddFiles.h"

#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/modGenres.h"
#include "dialogs/frmFile.h"
#include "dialogs/frmTag.h"
#include "dialogs/frmTrack.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Each test starts from one artist named "Singer" with one track "Song", and that artist clicked
// so the main window's track list holds its single row; the next track id is therefore "2", which
// the tests check to see whether an add stored anything.
class TrackDialog : public DialogTest {
protected:
    // The base setup runs first. The artist is clicked only after its track exists, so the track
    // list holds that one row when a test begins.
    void SetUp() override
    {
        DialogTest::SetUp();
        aid = artist(QStringLiteral("Singer"));
        track(aid, QStringLiteral("Song"));
        clickArtist(aid);
    }
    // Builds a tag whose year is always "1977", which is the date the tag tests expect. The genre
    // defaults to 17.
    Tag tag(const char *title, int genre = 17, const char *comment = "")
    {
        Tag t;
        t.title = title;
        t.genre = genre;
        t.year = "1977";
        t.comment = comment;
        return t;
    }
    // The artist's id. Stored keys are built from it, as aid + "Track2" or "NextTID" + aid.
    QString aid;
};

// The name box is filled from the tag title when there is one, and otherwise from the file name
// without its extension. It stays empty when the name has no dot of its own. A WMA file uses its
// file name even when it has a tag. A path that does not exist still gives a name.
TEST_F(TrackDialog, FileBoxSuggestsTheTagTitleElseTheFileName)
{
    const Tag titled = tag("From The Tag");
    const struct {
        const char *what;
        QString file;
        QString name;
    } cases[] = {
        {"tag title", music("m/tagged.mp3", &titled), "From The Tag"},
        {"no tag", music("m/Artist - Song.mp3"), "Artist - Song"},
        {"no dot", music("m/noext"), ""},
        {"dot only in a folder", music("m/my.folder/song"), ""},
        {"WMA, even with a trailer", music("m/tune.wma", &titled), "tune"},
        {"typed, not there", QStringLiteral("no/such/name.mp3"), "name"},
        {"empty", QString(), ""},
    };
    frmTrack dlg(*w, aid);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Setting "x" first makes the next setText a real change, so the suggestion runs even when
        // a case's path equals the last one. "typed before" shows that the suggestion replaces
        // what was typed, even with an empty name.
        dlg.txtFile->setText(QStringLiteral("x"));
        dlg.txtTrack->setText(QStringLiteral("typed before"));
        dlg.txtFile->setText(c.file);
        EXPECT_EQ(dlg.txtTrack->text(), c.name);
    }
}

// Both add buttons are enabled only when the file box and the name box are both non-empty. The
// "noext" case shows that a file name needs no extension.
TEST_F(TrackDialog, AddButtonsNeedBothBoxes)
{
    frmTrack dlg(*w, aid);
    EXPECT_FALSE(dlg.cmdAdd->isEnabled());
    EXPECT_FALSE(dlg.cmdAddClose->isEnabled());
    const struct {
        const char *file, *name;
        bool enabled;
    } cases[] = {{"a/b.mp3", "", false}, {"a/b.mp3", "b", true}, {"", "b", false}, {"noext", "x", true}};
    for (const auto &c : cases) {
        dlg.txtFile->setText(QString::fromLatin1(c.file));
        dlg.txtTrack->setText(QString::fromLatin1(c.name));
        EXPECT_EQ(dlg.cmdAdd->isEnabled(), c.enabled) << c.file << " " << c.name;
        EXPECT_EQ(dlg.cmdAddClose->isEnabled(), c.enabled);
    }
}

// "SONG" matches the existing "Song" in another case and raises a Yes/No question whose default is
// the second button, No. No stores nothing and keeps both boxes. Yes stores the track as Track2
// and clears the name box. Either way the cursor is an arrow again afterwards.
TEST_F(TrackDialog, DuplicateNameInAnotherCaseAsksWithNoTheDefault)
{
    const QString file = music("d/x.mp3");
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        frmTrack dlg(*w, aid);
        dlg.txtFile->setText(file);
        dlg.txtTrack->setText(QStringLiteral("SONG"));
        // The answer is queued before the click, because the click raises the question and needs
        // its reply.
        prompts.answerMessage(answer);
        dlg.cmdAdd_Click();
        const auto &q = prompts.last();
        EXPECT_EQ(q.text, "The track 'SONG' is already on the list for the artist 'Singer'.  Do you want to add it anyway?");
        EXPECT_EQ(q.title, "Duplicate Track");
        EXPECT_EQ(q.icon, MsgIcon::Question);
        EXPECT_EQ(q.buttons, MsgButtons::YesNo);
        EXPECT_EQ(q.defaultButton, 2);
        EXPECT_EQ(dlg.cursor().shape(), Qt::ArrowCursor);
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(value(QStringLiteral("NextTID") + aid), "2");
            EXPECT_EQ(dlg.txtTrack->text(), "SONG");
            EXPECT_EQ(dlg.txtFile->text(), file);
        } else {
            EXPECT_EQ(value(aid + QStringLiteral("Track2")), "SONG");
            EXPECT_EQ(dlg.txtTrack->text(), QString());
        }
    }
}

// Add & Close with a path that does not exist shows an exclamation message and stores nothing,
// since NextTID is still "2". The dialog is not accepted. The name box still holds "gone",
// suggested from the typed path.
TEST_F(TrackDialog, MissingFileIsReportedAndNothingStored)
{
    frmTrack dlg(*w, aid);
    dlg.txtFile->setText(path("gone.mp3"));
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdAddClose_Click();
    EXPECT_EQ(prompts.last().title, "Track File Does not Exist");
    EXPECT_EQ(prompts.last().text,
              "The track filename you have specified does not exist.  Please enter a valid filename and try again.");
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(value(QStringLiteral("NextTID") + aid), "2");
    EXPECT_EQ(dlg.txtTrack->text(), "gone");
    EXPECT_EQ(dlg.result(), 0);
}

// The tag's genre, year and comment are stored under aid + field + tid and shown in the new row.
// Genre 148 is stored as 13 and shown as "Pop (13)". Genre 147 is kept. An untagged WMA file gets
// genre 0, "Blues (0)", and an empty date.
TEST_F(TrackDialog, TagGivesGenreDateAndNotesAndTheRowFollows)
{
    const Tag odd = tag("Odd Genre", 148, "Recorded live"), pop = tag("Pop", 147);
    const struct {
        const char *what;
        QString file;
        bool embed;
        QString genre, genreText, date, notes;
    } cases[] = {
        {"genre 148 is Pop", music("t/odd.mp3", &odd), false, "13", "Pop (13)", "1977", "Recorded live"},
        {"genre 147 stays", music("t/pop.mp3", &pop), true, "147", GenreName(147), "1977", ""},
        {"WMA: no tag", music("t/w.wma"), false, "0", "Blues (0)", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the add, this is the id that the add is expected to take.
        const QString tid = value(QStringLiteral("NextTID") + aid);
        frmTrack dlg(*w, aid);
        dlg.txtFile->setText(c.file);
        dlg.chkEmbedT->setChecked(c.embed);
        dlg.cmdAdd_Click();
        EXPECT_EQ(value(aid + QStringLiteral("Genre") + tid), c.genre);
        EXPECT_EQ(value(aid + QStringLiteral("Date") + tid), c.date);
        const QString notes = value(aid + QStringLiteral("Notes") + tid);
        // The Notes key holds a reference that GetLyricsNotes turns into text. An empty key stands
        // for no notes.
        EXPECT_EQ(notes.isEmpty() ? QString() : w->GetLyricsNotes(notes), c.notes);
        const QString ref = value(aid + QStringLiteral("Filename") + tid);
        const int row = w->lvTrack.find(w->SITID, tid);
        ASSERT_GE(row, 0);
        EXPECT_EQ(w->lvTrack.text(row, w->SITGenre), c.genreText);
        EXPECT_EQ(w->lvTrack.text(row, w->SITDate), c.date);
        EXPECT_FALSE(w->lvTrack.isHighlighted(row));
        // An embedded file is stored as a reference starting with 'E' to a copy: the path differs
        // from the source but the bytes are equal. A linked file is stored as "L" plus its path.
        if (c.embed) {
            const ObjectRef r = ObjectRef::parse(ref);
            ASSERT_TRUE(ref.startsWith(u'E')) << ref.toStdString();
            EXPECT_EQ(readFile(r.path), readFile(c.file));
            EXPECT_NE(r.path, c.file);
            EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), "(Embedded file)");
        } else {
            EXPECT_EQ(ref, QStringLiteral("L") + c.file);
            EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), c.file);
        }
    }
}

// Two adds from one dialog take ids 2 and 3, and the names "a" and "b" are suggested from the file
// names. After each add the file box is cleared, Embed is unchecked and Add is disabled.
TEST_F(TrackDialog, TwoAddsInARowTakeConsecutiveIdsAndClearTheDialog)
{
    frmTrack dlg(*w, aid);
    for (const char *name : {"a", "b"}) {
        dlg.txtFile->setText(music(QStringLiteral("two/%1.mp3").arg(QLatin1String(name))));
        dlg.chkEmbedT->setChecked(true);
        dlg.cmdAdd->click();
        EXPECT_EQ(dlg.txtFile->text(), QString());
        EXPECT_FALSE(dlg.chkEmbedT->isChecked());
        EXPECT_FALSE(dlg.cmdAdd->isEnabled());
    }
    EXPECT_EQ(value(aid + QStringLiteral("Track2")), "a");
    EXPECT_EQ(value(aid + QStringLiteral("Track3")), "b");
    EXPECT_EQ(w->lvTrack.key(w->lvTrack.find(w->SITID, "3")), "TI3");
}

// One track from setup plus the 998 tracks added by the loop (2 to 999) make the new track number
// 1000. Its row key and tag carry no digit grouping, while the artist's track count is shown as
// "1,000".
TEST_F(TrackDialog, TheThousandthRowIsKeyedByItsPlainPosition)
{
    for (int i = 2; i <= 999; ++i)
        track(aid, QStringLiteral("T%1").arg(i));
    // Clicking the artist again reloads the list with the tracks added outside the dialog.
    clickArtist(aid);
    frmTrack dlg(*w, aid);
    dlg.txtFile->setText(music("k/last.mp3"));
    dlg.cmdAddClose_Click();
    const int row = w->lvTrack.find(w->SITID, "1000");
    EXPECT_EQ(w->lvTrack.key(row), "TI1000");
    EXPECT_EQ(w->lvTrack.tag(row), 1000);
    EXPECT_EQ(w->lvArtist.text(w->lvArtist.find(w->SIAID, aid), w->SIATracks), "1,000");
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// With temporary files blocked, the embedding copy fails. A critical message ending ", 70" is
// shown, nothing is stored, the list keeps one row, the dialog stays open with its path, and
// Changed stays false.
TEST_F(TrackDialog, AFailingCopyIsReportedStoresNothingAndKeepsTheDialog)
{
    const QString file = music("e/copy.mp3");
    blockTempFiles(*w);
    // Changed is cleared first, so the final check shows that the failed add did not set it.
    w->Changed = false;
    frmTrack dlg(*w, aid);
    dlg.txtFile->setText(file);
    dlg.chkEmbedT->setChecked(true);
    prompts.answerMessage(MsgAnswer::OK);
    dlg.cmdAddClose_Click();
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("NextTID") + aid), "2");
    EXPECT_EQ(value(aid + QStringLiteral("Filename2")), ConfigFile::NotFound);
    EXPECT_EQ(w->lvTrack.count(), 1);
    EXPECT_EQ(dlg.txtFile->text(), file);
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    EXPECT_FALSE(w->Changed);
}

// A named pipe or a device to embed is refused with a message and nothing
// stored, instead of holding the dialog for ever or filling the disk.
TEST_F(TrackDialog, OnlyARegularFileIsEmbedded)
{
    // A named pipe and a device are each refused before any copy, with a message ending ", 75".
    // Nothing is stored and Changed stays false.
    const QString fifo = path("pipe.mp3");
    ASSERT_TRUE(makeFifo(fifo));
    HangGuard guard;
    for (const QString &odd : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(odd.toStdString());
        w->Changed = false;
        frmTrack dlg(*w, aid);
        dlg.txtFile->setText(odd);
        dlg.txtTrack->setText(QStringLiteral("Odd"));
        dlg.chkEmbedT->setChecked(true);
        prompts.answerMessage(MsgAnswer::OK);
        dlg.cmdAddClose_Click();
        EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Path/File access error: '") + odd + QStringLiteral("' is not a regular file, 75"));
        EXPECT_EQ(value(QStringLiteral("NextTID") + aid), "2");
        EXPECT_EQ(value(aid + QStringLiteral("Filename2")), ConfigFile::NotFound);
        EXPECT_EQ(w->lvTrack.count(), 1);
        EXPECT_EQ(dlg.txtFile->text(), odd);
        EXPECT_NE(dlg.result(), int(QDialog::Accepted));
        EXPECT_FALSE(w->Changed);
    }
}

// A path typed relative to the current folder is linked by its full path,
// which still leads to the file from any other folder.
TEST_F(TrackDialog, ATypedRelativePathIsLinkedByItsFullPath)
{
    const QString file = music("rel/tune.mp3");
    // canonicalFilePath resolves the "../" and "./" parts, giving the full path that is expected
    // to be stored.
    const QString full = QFileInfo(file).canonicalFilePath();
    {
        // The inner block limits the folder change and the dialog to the add, so the checks run
        // afterwards.
        CurrentFolder here(path("rel"));
        frmTrack dlg(*w, aid);
        dlg.txtFile->setText(QStringLiteral("../rel/./tune.mp3"));
        dlg.cmdAddClose_Click();
    }
    EXPECT_EQ(value(aid + QStringLiteral("Filename2")), QStringLiteral("L") + full);
    const int row = w->lvTrack.find(w->SITID, QStringLiteral("2"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(w->lvTrack.text(row, w->SITFilename), full);
}

// The filename box follows the highlighted row, while title, artist, year and genre come from the
// file the player has loaded. Genre 255 in a tag shows as empty. An untagged file shows "Blues
// (0)" and empty fields. The fields are read-only and Close is the default button.
TEST_F(TrackDialog, TagWindowShowsTheRowsFileBesideThePlayersTag)
{
    Tag t = tag("Playing", 255, "c");
    t.artist = "Who";
    const QString tagged = music("p/tagged.mp3", &t), plain = music("p/plain.mp3");
    // The row's own reference, a pending embedded file, differs from both player files, which
    // shows that the filename box is taken from the row.
    const QString tid = track(aid, QStringLiteral("Inside"), QStringLiteral("Epending|/x"));
    clickArtist(aid);
    w->lvTrack.setCurrentRow(w->lvTrack.find(w->SITID, tid));

    const struct {
        QString url;
        QString title, genre;
    } cases[] = {{tagged, "Playing", ""}, {plain, "", "Blues (0)"}};
    for (const auto &c : cases) {
        w->WMP[w->cwmp].setUrl(c.url);
        frmTag dlg(*w);
        EXPECT_EQ(dlg.txtFilename->toPlainText(), "(Embedded file)");
        EXPECT_EQ(dlg.txtTitle->text(), c.title);
        EXPECT_EQ(dlg.txtArtist->text(), c.url == tagged ? "Who" : "");
        EXPECT_EQ(dlg.txtYear->text(), c.url == tagged ? "1977" : "");
        EXPECT_EQ(dlg.txtGenre->text(), c.genre);
        EXPECT_TRUE(dlg.txtTitle->isReadOnly());
        EXPECT_TRUE(dlg.cmdClose->isDefault());
    }
}

// With no row highlighted, the tag command opens nothing. With the track list emptied, the add
// command opens nothing and leaves Changed false. Once the artist is shown again, the add window
// opens with the artist's name in its title.
TEST_F(TrackDialog, CommandsActOnTheShownArtistAndRowOrDoNothing)
{
    // Nothing is highlighted: neither command opens a window.
    w->lvTrack.clearSelection();
    w->mnuTag_Click();
    w->lvTrack.clear();   // the track list no longer shows the artist
    w->Changed = false;
    w->mnuTAdd_Click();
    EXPECT_FALSE(w->Changed);

    clickArtist(aid);
    QString caption;
    // The single shot fires inside the modal window's own event loop, because the command does not
    // return until the window closes. If no modal window is up, the caption stays empty and the
    // check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            caption = modal->windowTitle();
            modal->close();
        }
    });
    w->mnuTAdd_Click();
    EXPECT_EQ(caption, "Add Track for the Artist 'Singer'");
    EXPECT_TRUE(w->Changed);
    EXPECT_TRUE(w->commandAvailable(QStringLiteral("mnuTAdd")));
    EXPECT_TRUE(w->commandAvailable(QStringLiteral("mnuTag")));
    EXPECT_TRUE(w->commandAvailable(QStringLiteral("mnuToolsFind")));
}

// The tag command of the edit-track dialog opens the tag window with that dialog as its parent.
// Row 0 is selected first so a track is current.
TEST_F(TrackDialog, TheEditTrackDialogOpensTheTagWindowOverItself)
{
    w->lvTrack.setCurrentRow(0);
    frmFile edit(*w);
    QString opened;
    QWidget *owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            owner = modal->parentWidget();
            modal->close();
        }
    });
    edit.mnuID3Tag_Click();
    EXPECT_EQ(opened, "frmTag");
    EXPECT_EQ(owner, &edit);
}

} // namespace
