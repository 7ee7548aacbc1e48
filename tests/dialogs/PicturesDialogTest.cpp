/*
 * Tests frmPic, the dialog that edits the artist picture and the highlighted track's picture,
 * against every form of reference stored in CF. The ref helper builds each form: empty; "L" plus a
 * linked path that exists or not; "Epng|" plus a path for a pending copy; "F"offset|length|type
 * for a picture inside the database copy CurTFile; and a malformed "Ejpg". A pending, embedded or
 * malformed side opens kept, not editable and with the embedded label shown, until a reset or a
 * newly chosen file replaces it. OK checks the paths, makes and registers embedded copies, stores
 * the references and redraws the main window; Cancel and refused OKs store nothing.
 */
#include "EditDialogsFixture.h"
#include "support/OddFiles.h"

#include "dialogs/PicturesEdit.h"
#include "dialogs/frmPic.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// One value per kind of stored reference that ref() can build.
enum class Ref { None, LinkedPresent, LinkedMissing, Pending, Embedded, EmbeddedPastEnd, Malformed };
}

class PicturesDialog : public EditDialogsTest {
protected:
    // The stored reference of each kind, with the files it needs.
    QString ref(Ref kind, const QString &tag)
    {
        switch (kind) {
        case Ref::None:
            return {};
        case Ref::LinkedPresent:
            return QStringLiteral("L") + picture(tag + QStringLiteral(".png"));
        case Ref::LinkedMissing:
            return QStringLiteral("L") + path(tag + QStringLiteral("-gone.png"));
        case Ref::Pending:
            return QStringLiteral("Epng|") + picture(tag + QStringLiteral(".tmp"));
        case Ref::Embedded:
        case Ref::EmbeddedPastEnd: {
            // The database copy: some bytes, then the picture.
            const QByteArray pic = readFile(picture(tag + QStringLiteral("-src.png")));
            // The picture follows 16 filler bytes, so the reference points at offset 16. For
            // past-the-end the length runs 100 bytes over: a 70-byte picture gives "F16|170|png"
            // in an 86-byte file.
            w->CurTFile = path(QStringLiteral("db.tmp"));
            writeFile(w->CurTFile, QByteArray(16, 'x') + pic);
            const qint64 length = kind == Ref::Embedded ? pic.size() : pic.size() + 100;
            return QStringLiteral("F16|%1|png").arg(length);
        }
        case Ref::Malformed:
            return QStringLiteral("Ejpg");
        }
        // Reached only by a value outside the listed kinds.
        return {};
    }
};

// Every kind of stored reference, with and without a selected track (whose
// picture then has the same kind): the state each side opens in, what
// loading says, and what OK stores and redraws.
TEST_F(PicturesDialog, EachStoredReferenceOpensAndStoresAsItShould)
{
    const QString kDialog = QStringLiteral("Artist/Track Pictures");
    struct Case {
        Ref kind;
        const char *label;
        bool kept;
        const char *loadTitle;   // the message loading shows for each side, or nullptr
        bool okRefused;          // OK says the file does not exist
        bool drawn;              // the main window shows a picture after OK
    } cases[] = {
        {Ref::None, "none", false, nullptr, false, false},
        {Ref::LinkedPresent, "linked", false, nullptr, false, true},
        {Ref::LinkedMissing, "linked, missing", false, "Cannot Find Picture", true, false},
        {Ref::Pending, "pending", true, nullptr, false, false},
        {Ref::Embedded, "embedded", true, nullptr, false, false},
        {Ref::EmbeddedPastEnd, "embedded past the end", true, "Artist/Track Pictures", false, false},
        {Ref::Malformed, "malformed", true, "Artist/Track Pictures", false, false},
    };
    // Each kind runs with and without a highlighted track, and each pass calls SetUp and TearDown
    // itself so it starts from a fresh main window and store.
    for (const Case &c : cases)
        for (bool withTrack : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (withTrack ? " with a track" : " without a track"));
            SetUp();
            {   // the dialogs go before the main window
                prompts.clear();
                const QString aid = artist(QStringLiteral("Band"));
                const QString tid = track(aid, QStringLiteral("Song"));
                select(aid);
                if (withTrack)
                    highlight(tid);
                const QString aref = ref(c.kind, QStringLiteral("a"));
                const QString tref = ref(c.kind, QStringLiteral("t"));
                w->CF.SetValue(QStringLiteral("Picture") + aid, aref);
                w->CF.SetValue(aid + QStringLiteral("Picture") + tid, tref);
                w->Changed = false;
                // One OK answer is queued per side that loads, since the message comes for the
                // artist and, with a track, again for the track.
                if (c.loadTitle)
                    for (int i = 0; i < (withTrack ? 2 : 1); ++i)
                        prompts.answerMessage(Ans::OK);

                frmPic p(*w);
                QStringList expected;
                if (c.loadTitle)
                    expected = QStringList(withTrack ? 2 : 1, QString::fromLatin1(c.loadTitle));
                EXPECT_EQ(titles(), expected);
                if (c.kind == Ref::LinkedMissing) {
                    ASSERT_FALSE(prompts.records().isEmpty());
                    // The path is quoted without its leading "L".
                    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("The picture for this artist could not be found - '")
                                                             + aref.mid(1) + QStringLiteral("'."));
                    if (withTrack) {
                        EXPECT_EQ(prompts.records()[1].text, QStringLiteral("The picture for this track could not be found - '")
                                                                 + tref.mid(1) + QStringLiteral("'."));
                    }
                }
                // Kept sides are not editable and show the embedded label; the track frame and box
                // are enabled only with a highlighted track.
                EXPECT_EQ(p.editable(PicturesEdit::Artist), !c.kept);
                EXPECT_EQ(p.lblAEmbedded->isHidden(), !c.kept);
                EXPECT_EQ(p.fraTrack->isEnabled(), withTrack);
                EXPECT_EQ(p.txtTrack->isEnabled(), withTrack);
                EXPECT_EQ(p.editable(PicturesEdit::Track), withTrack && !c.kept);
                if (!c.kept) {
                    EXPECT_EQ(p.txtArtist->text(), aref.mid(1));
                }
                // A preview appears only where a picture can be read: a present linked file, the
                // pending copy, or an embedded picture that fits in the database copy. A missing
                // file, an over-long length or a malformed reference shows none.
                const bool previewed = c.kind == Ref::LinkedPresent || c.kind == Ref::Pending || c.kind == Ref::Embedded;
                EXPECT_EQ(hasPicture(p.picArtist), previewed);
                EXPECT_EQ(hasPicture(p.picTrack), previewed && withTrack);

                prompts.clear();
                // The main window's pictures are cleared first, so a picture there after OK proves
                // that OK redrew it.
                w->picArtist->clear();
                w->picTrack->clear();
                // A missing linked artist file refuses OK and leaves Changed false. Every other
                // case is accepted, and it marks the database changed unless the references were
                // kept.
                if (c.okRefused) {
                    prompts.answerMessage(Ans::OK);
                    p.cmdOK_Click();
                    EXPECT_EQ(titles(), QStringList{QStringLiteral("Artist Picture File Does not Exist")});
                    EXPECT_EQ(p.result(), QDialog::Rejected);
                    EXPECT_FALSE(w->Changed);
                } else {
                    p.cmdOK_Click();
                    EXPECT_EQ(titles(), QStringList());
                    EXPECT_EQ(p.result(), QDialog::Accepted);
                    EXPECT_EQ(w->Changed, !c.kept);
                    EXPECT_EQ(hasPicture(w->picArtist), c.drawn);
                    EXPECT_EQ(hasPicture(w->picTrack), c.drawn && withTrack);
                }
                // Linked and empty references are stored again as they were;
                // kept ones are never touched.
                EXPECT_EQ(cf(QStringLiteral("Picture") + aid), aref);
                EXPECT_EQ(cf(aid + QStringLiteral("Picture") + tid), tref);
            }
            TearDown();
        }
    // Leaves a set-up fixture for the framework's own TearDown.
    SetUp();   // for the fixture's own TearDown
}

TEST_F(PicturesDialog, ResetAsksAndOnlyYesEmptiesTheSide)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString pic = picture(QStringLiteral("a.png"));
    // A pending reference opens the artist side kept, so only a reset makes it editable here.
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("Epng|") + picture(QStringLiteral("a.tmp")));
    select(aid);
    frmPic p(*w);
    ASSERT_TRUE(hasPicture(p.picArtist));

    // Answering No must leave the side kept and its preview in place.
    prompts.answerMessage(Ans::No);
    p.cmdAReset_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Are you sure you want to reset the artist picture?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Reset Artist Picture"));
    EXPECT_EQ(prompts.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.last().icon, MsgIcon::Question);
    EXPECT_FALSE(p.editable(PicturesEdit::Artist));
    EXPECT_TRUE(hasPicture(p.picArtist));

    prompts.answerMessage(Ans::Yes);
    p.cmdAReset_Click();
    EXPECT_TRUE(p.editable(PicturesEdit::Artist));
    EXPECT_FALSE(hasPicture(p.picArtist));
    EXPECT_EQ(p.txtArtist->text(), QString());
    EXPECT_FALSE(p.chkAEmbed->isChecked());
    // The reset changes only the dialog; the main window still shows the picture until OK.
    ASSERT_TRUE(hasPicture(w->picArtist));
    p.cmdOK_Click();
    // OK then stores an empty reference, clears the main window's artist picture and marks the
    // database changed.
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), QString());
    EXPECT_FALSE(hasPicture(w->picArtist));
    EXPECT_TRUE(w->Changed);
}

TEST_F(PicturesDialog, TrackResetHasItsOwnQuestion)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    w->CF.SetValue(aid + QStringLiteral("Picture") + tid, QStringLiteral("L") + picture(QStringLiteral("t.png")));
    frmPic p(*w);
    prompts.answerMessage(Ans::Yes);
    p.cmdTReset_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Are you sure you want to reset the track picture?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Reset Track Picture"));
    p.cmdOK_Click();
    EXPECT_EQ(cf(aid + QStringLiteral("Picture") + tid), QString());
}

TEST_F(PicturesDialog, EmbedWithAnEmptyBoxStoresNoPicture)
{
    const QString aid = artist(QStringLiteral("Band"));
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + picture(QStringLiteral("a.png")));
    select(aid);
    frmPic p(*w);
    p.txtArtist->clear();
    p.chkAEmbed->setChecked(true);
    // The Files register count is read first, so the test can show that no copy was made for an
    // empty path.
    const int registered = w->Files.GetValue(QStringLiteral("Files")).toInt();
    p.cmdOK_Click();
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), QString());
    EXPECT_EQ(w->Files.GetValue(QStringLiteral("Files")).toInt(), registered);
}

// A file chosen for a kept side replaces the embedded picture at OK; with
// "Embed" checked the copy is made and registered before the reference
// names it.
TEST_F(PicturesDialog, ANewFileForAKeptSideReplacesItLinkedOrEmbedded)
{
    for (bool embed : {false, true}) {
        SCOPED_TRACE(embed ? "embedded" : "linked");
        SetUp();
        {   // the dialogs go before the main window
            const QString aid = artist(QStringLiteral("Band"));
            const QString tid = track(aid, QStringLiteral("Song"));
            select(aid);
            highlight(tid);
            // The artist side starts pending and the track side embedded at offset 0 with length
            // 10, so both open kept.
            w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("Epng|") + picture(QStringLiteral("old.tmp")));
            w->CF.SetValue(aid + QStringLiteral("Picture") + tid, QStringLiteral("F0|10|png"));
            w->CurTFile = path(QStringLiteral("db.tmp"));
            writeFile(w->CurTFile, readFile(picture(QStringLiteral("t.png"))));
            frmPic p(*w);
            ASSERT_FALSE(p.editable(PicturesEdit::Artist));
            const QString chosen = picture(QStringLiteral("new.png"), 20, 20, Qt::blue);
            // The chooser must open at FLE's filter index, with the picture filter and no preset
            // file name.
            w->FLE.filterIndex = 2;
            prompts.answerOpenFile(chosen);
            p.cmdArtist_Click();
            const auto &req = prompts.last().file;
            EXPECT_EQ(req.title, QStringLiteral("Choose a Picture for the Artist 'Band'"));
            EXPECT_EQ(req.filter, w->PicFilter);
            EXPECT_EQ(req.filterIndex, 2);
            EXPECT_EQ(req.fileName, QString());
            EXPECT_TRUE(p.editable(PicturesEdit::Artist));
            EXPECT_TRUE(p.lblAEmbedded->isHidden());
            EXPECT_EQ(p.txtArtist->text(), chosen);
            EXPECT_TRUE(hasPicture(p.picArtist));
            p.chkAEmbed->setChecked(embed);

            prompts.answerOpenFile(QString());   // cancelled: nothing changes
            p.cmdTrack_Click();
            EXPECT_EQ(prompts.last().file.title, QStringLiteral("Choose a Picture for the Track 'Song'"));
            EXPECT_FALSE(p.editable(PicturesEdit::Track));

            p.cmdOK_Click();
            const QString stored = cf(QStringLiteral("Picture") + aid);
            if (!embed) {
                EXPECT_EQ(stored, QStringLiteral("L") + chosen);
            } else {
                ASSERT_TRUE(stored.startsWith(QStringLiteral("Epng|"))) << stored.toStdString();
                // mid(5) drops "Epng|", leaving the copy's path. The copy must hold the chosen
                // file's bytes and be one of the "File1" to "FileN" entries counted by "Files".
                const QString copy = stored.mid(5);
                EXPECT_EQ(readFile(copy), readFile(chosen));
                QStringList registered;
                for (int n = 1; n <= w->Files.GetValue(QStringLiteral("Files")).toInt(); ++n)
                    registered << w->Files.GetValue(QStringLiteral("File") + QString::number(n));
                EXPECT_TRUE(registered.contains(copy));
            }
            // The cancelled track side keeps its embedded reference, while the main window's
            // artist picture is now the blue file.
            EXPECT_EQ(cf(aid + QStringLiteral("Picture") + tid), QStringLiteral("F0|10|png"));
            EXPECT_EQ(w->picArtist->pixmap().toImage().pixelColor(w->picArtist->contentsRect().center()), QColor(Qt::blue));
        }
        // Each pass tears down its own fixture; the SetUp after the loop leaves one for the
        // framework.
        TearDown();
    }
    SetUp();
}

TEST_F(PicturesDialog, TrackSideEmbedsThroughTheStoreAndRedrawsTheTrackPicture)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    frmPic p(*w);
    // The name has ".jpeg" inside it, yet the reference is stored as "Epng|".
    const QString chosen = picture(QStringLiteral("t.jpeg.png"), 20, 20, Qt::green);
    p.txtTrack->setText(chosen);
    p.chkTEmbed->setChecked(true);
    p.cmdOK_Click();
    const QString stored = cf(aid + QStringLiteral("Picture") + tid);
    ASSERT_TRUE(stored.startsWith(QStringLiteral("Epng|"))) << stored.toStdString();
    EXPECT_EQ(readFile(stored.mid(5)), readFile(chosen));
    EXPECT_TRUE(hasPicture(w->picTrack));
    // Only the track side was filled, so the artist reference stays empty.
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), QString());
}

TEST_F(PicturesDialog, TypingAPathLetterByLetterKeepsThePreviewUntilItIsAPicture)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString red = picture(QStringLiteral("red.png"), 30, 30, Qt::red);
    const QString blue = picture(QStringLiteral("blue.png"), 30, 30, Qt::blue);
    writeFile(path(QStringLiteral("text.png")), "not a picture");
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + red);
    select(aid);
    frmPic p(*w);
    // Reads the colour at the centre of the dialog's artist preview, which tells red from blue.
    auto centre = [&] { return p.picArtist->pixmap().toImage().pixelColor(p.picArtist->contentsRect().center()); };
    ASSERT_EQ(centre(), QColor(Qt::red));
    QString typed;
    // Each prefix of the blue path is set in turn, and until the whole path is typed the red
    // preview must stay.
    for (QChar ch : blue) {
        typed += ch;
        p.txtArtist->setText(typed);
        if (typed != blue) {
            ASSERT_EQ(centre(), QColor(Qt::red)) << typed.toStdString();
        }
    }
    EXPECT_EQ(centre(), QColor(Qt::blue));
    // A file that is no picture keeps the last good preview; only an empty box clears it.
    p.txtArtist->setText(path(QStringLiteral("text.png")));
    EXPECT_EQ(centre(), QColor(Qt::blue));
    p.txtArtist->clear();
    EXPECT_FALSE(hasPicture(p.picArtist));
}

TEST_F(PicturesDialog, AMissingTrackFileRefusesOkAndStoresNothing)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    w->Changed = false;
    frmPic p(*w);
    // The artist path is valid, so the refusal comes from the track side alone, yet neither side
    // is stored.
    p.txtArtist->setText(picture(QStringLiteral("a.png")));
    p.txtTrack->setText(path(QStringLiteral("nothing.png")));
    prompts.answerMessage(Ans::OK);
    p.cmdOK_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The filename you have specified for the track picture does not exist.  "
                                                  "Please enter a valid filename and try again."));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Track Picture File Does not Exist"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), QString());
    EXPECT_FALSE(w->Changed);
    EXPECT_NE(p.result(), QDialog::Accepted);
}

// The copy for embedding cannot be made: the old reference stays, the
// failure is said with the dialog's caption, and the dialog stays open.
TEST_F(PicturesDialog, AnEmbedWhoseCopyFailsKeepsTheOldReference)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString old = QStringLiteral("L") + picture(QStringLiteral("old.png"));
    w->CF.SetValue(QStringLiteral("Picture") + aid, old);
    select(aid);
    // A temp folder name under a missing parent makes the copy for embedding fail.
    w->PWAD.setTempFolderName(QStringLiteral("no-such-folder/inside"));
    frmPic p(*w);
    p.txtArtist->setText(picture(QStringLiteral("new.png")));
    p.chkAEmbed->setChecked(true);
    prompts.answerMessage(Ans::OK);
    p.cmdOK_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Artist/Track Pictures"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), old);
    EXPECT_NE(p.result(), QDialog::Accepted);
    // No override cursor may be left behind after the failure.
    EXPECT_FALSE(QApplication::overrideCursor());
}

// A named pipe to embed is refused with a message instead of holding the
// dialog for ever; the old picture stays.
TEST_F(PicturesDialog, APipeIsNotEmbeddedAndTheOldPictureStays)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString old = QStringLiteral("L") + picture(QStringLiteral("old.png"));
    w->CF.SetValue(QStringLiteral("Picture") + aid, old);
    select(aid);
    const QString fifo = path(QStringLiteral("pipe.png"));
    // A FIFO under a .png name stands as the file to embed.
    ASSERT_TRUE(makeFifo(fifo));
    HangGuard guard;
    frmPic p(*w);
    p.txtArtist->setText(fifo);
    p.chkAEmbed->setChecked(true);
    prompts.answerMessage(Ans::OK);
    p.cmdOK_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Artist/Track Pictures"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Path/File access error: '") + fifo + QStringLiteral("' is not a regular file, 75"));
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), old);
    EXPECT_NE(p.result(), QDialog::Accepted);
}

TEST_F(PicturesDialog, CancelStoresNothing)
{
    const QString aid = artist(QStringLiteral("Band"));
    select(aid);
    frmPic p(*w);
    p.txtArtist->setText(picture(QStringLiteral("a.png")));
    // Cancel ends rejected even with a valid path typed, and it stores nothing.
    p.cmdCancel_Click();
    EXPECT_EQ(p.result(), QDialog::Rejected);
    EXPECT_EQ(cf(QStringLiteral("Picture") + aid), QString());
    EXPECT_FALSE(w->Changed);
}
