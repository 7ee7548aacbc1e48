// The artist list: adding with the duplicate question, renaming in place,
// removing with its batches, keys and statistics, the count message, and
// selecting an artist filling the track list.
#include "catalogue/ListsFixture.h"

#include <QFile>
#include <QRegularExpression>

using Ans = MsgAnswer;

// Positions are 1-based in shown order and matching ignores case: in the rows b, A, a the name a
// first matches row 2 and B matches row 1, while an absent name, or any name in an empty list,
// gives 0.
TEST(GetDupNum, FirstRowIgnoringCaseInShownOrder)
{
    ReportList lv({QStringLiteral("Artist")});
    EXPECT_EQ(MainCore::GetDupNum(lv, QStringLiteral("a")), 0);
    for (const char *n : {"b", "A", "a"})
        lv.addRow(QString::fromLatin1(n));
    EXPECT_EQ(MainCore::GetDupNum(lv, QStringLiteral("a")), 2);
    EXPECT_EQ(MainCore::GetDupNum(lv, QStringLiteral("B")), 1);
    EXPECT_EQ(MainCore::GetDupNum(lv, QStringLiteral("c")), 0);
}

class ArtistList : public ListsTest {};

TEST_F(ArtistList, AddAsksAboutDuplicatesInAnyLetterCase)
{
    // Queen is on the list first, so the first two cases match it in another letter case and must
    // get the duplicate question.
    artist(QStringLiteral("Queen"));
    // Each case gives the text typed, whether the duplicate question is expected and its answer,
    // whether a row is added, and the stored name; each of CR and LF becomes one space, so
    // Line\r\nBreak is stored with two.
    struct Case {
        const char *typed;
        bool asked;
        Ans answer;
        bool added;
        const char *stored;
    } cases[] = {
        {"QUEEN", true, Ans::No, false, ""},
        {"queen", true, Ans::Yes, true, "queen"},
        {"Abba", false, Ans::OK, true, "Abba"},
        {"", false, Ans::OK, false, ""},                 // cancelled
        {"   ", false, Ans::OK, false, ""},              // blanks only: as empty
        {"\t \r\n", false, Ans::OK, false, ""},
        {"Line\r\nBreak", false, Ans::OK, true, "Line  Break"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        const int before = m.lvArtist.count();
        // NextAID is read before the add: an added row must carry this ID, and the counter must
        // then be one higher, or unchanged when nothing was added.
        const QString nextAid = m.CF.GetValue(QStringLiteral("NextAID"));
        prompts.answerInput(QString::fromLatin1(c.typed));
        if (c.asked)
            prompts.answerMessage(c.answer);
        m.mnuAAdd_Click();
        // In each case record 0 is the name prompt; when a duplicate is found, record 1 is the
        // question, which quotes the name exactly as typed.
        ASSERT_GE(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Add an artist:"));
        EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Add Artist"));
        if (c.asked) {
            const auto &q = prompts.records()[1];
            EXPECT_EQ(q.text, QStringLiteral("The artist '%1' is already on the list.  Do you want to add it anyway?")
                                  .arg(QString::fromLatin1(c.typed)));
            EXPECT_EQ(q.title, QStringLiteral("Duplicate Artist"));
            EXPECT_EQ(q.icon, MsgIcon::Question);
            EXPECT_EQ(q.buttons, MsgButtons::YesNo);
            EXPECT_EQ(q.defaultButton, 2);
        } else {
            EXPECT_EQ(prompts.records().size(), 1);
        }
        EXPECT_EQ(m.lvArtist.count(), before + (c.added ? 1 : 0));
        if (c.added) {
            const int r = m.lvArtist.find(m.SIAID, nextAid);
            ASSERT_GE(r, 0);
            EXPECT_EQ(m.lvArtist.text(r), QString::fromLatin1(c.stored));
            EXPECT_EQ(m.lvArtist.text(r, m.SIATracks), QStringLiteral("0"));
            // A new artist starts with a track count of 0 and its own track counter, NextTID
            // followed by its ID, at 1.
            EXPECT_EQ(m.CF.GetValue(QStringLiteral("NextTID") + nextAid), QStringLiteral("1"));
            // The new row is current but not highlighted.
            EXPECT_EQ(m.lvArtist.currentRow(), r);
            EXPECT_FALSE(m.lvArtist.isHighlighted(r));
            EXPECT_EQ(m.CF.GetValue(QStringLiteral("NextAID")), QString::number(nextAid.toInt() + 1));
        } else {
            EXPECT_EQ(m.CF.GetValue(QStringLiteral("NextAID")), nextAid);
        }
    }
}

// With A as 1 and B as 2, removing A leaves one row, yet C gets 3: IDs come from the NextAID
// counter, not from the row count plus one.
TEST_F(ArtistList, IdentifiersAreNeverReused)
{
    artist(QStringLiteral("A"));
    artist(QStringLiteral("B"));
    m.lvArtist.setCurrentRow(m.lvArtist.find(m.SIAID, QStringLiteral("1")));
    prompts.answerMessage(Ans::Yes);
    m.mnuARemove_Click();
    EXPECT_EQ(artist(QStringLiteral("C")), QStringLiteral("3"));
}

TEST_F(ArtistList, RenameInPlace)
{
    struct Case {
        const char *typed;
        bool asked;
        Ans answer;
        const char *listName;    // the row's text afterwards
        const char *label;       // lblArtist afterwards
        const char *statsName;   // the open database's statistics row
        bool changed;            // the database counts as changed
    } cases[] = {
        {"QUEEN", false, Ans::OK, "QUEEN", "Queen", "Queen", true},   // case only: nothing else changes
        {"abba", true, Ans::No, "Queen", "Queen", "Queen", false},
        {"ABBA", true, Ans::Yes, "ABBA", "ABBA", "ABBA", true},
        {"Blur", false, Ans::OK, "Blur", "Blur", "Blur", true},
        {"Two\nLines", false, Ans::OK, "Two Lines", "Two Lines", "Two Lines", true},
        {"Queen", false, Ans::OK, "Queen", "Queen", "Queen", false},   // the same name: no rename
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from Abba and Queen, Queen selected.
        m.lvArtist.clear();
        m.stats.clear();
        m.Changed = false;
        const QString abba = artist(QStringLiteral("Abba"));
        const QString queen = artist(QStringLiteral("Queen"));
        // Two statistics rows carry Queen's ID: row 0 for the open database, marked Y, and row 1
        // for another database; only row 0 may follow a rename.
        m.addStats(QStringLiteral("New Database 1"), QStringLiteral("Y"), QStringLiteral("Queen"), QStringLiteral("t"), queen, QStringLiteral("1"));
        m.addStats(QStringLiteral("Other"), QString(), QStringLiteral("Queen"), QStringLiteral("t"), queen, QStringLiteral("1"));
        clickArtist(queen);
        // Changed is cleared again after the click so that only the rename's effect is measured.
        m.Changed = false;
        prompts.clear();
        if (c.asked)
            prompts.answerMessage(c.answer);
        const int row = m.lvArtist.find(m.SIAID, queen);
        // The result says whether the row keeps the typed text; by the cases it is false only when
        // the duplicate question is answered No.
        const bool kept = m.lvArtist_AfterLabelEdit(row, QString::fromLatin1(c.typed));
        EXPECT_EQ(kept, !c.asked || c.answer == Ans::Yes);
        // A change of letter case alone, QUEEN, updates the row and sets Changed but leaves the
        // label and statistics at Queen; typing exactly the same name leaves Changed false.
        EXPECT_EQ(m.Changed, c.changed);
        if (c.asked) {
            EXPECT_EQ(prompts.last().title, QStringLiteral("Rename Artist"));
            EXPECT_EQ(prompts.last().text,
                      QStringLiteral("There is already an artist in the list called '%1', are you sure you want to rename 'Queen' to '%1'?")
                          .arg(QString::fromLatin1(c.typed)));
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
        }
        EXPECT_EQ(m.lvArtist.text(m.lvArtist.find(m.SIAID, queen)), QString::fromLatin1(c.listName));
        EXPECT_EQ(m.lblArtistCaption, QString::fromLatin1(c.label));
        EXPECT_EQ(m.stats.text(0, 2), QString::fromLatin1(c.statsName));
        EXPECT_EQ(m.stats.text(1, 2), QStringLiteral("Queen"));   // another database's row
        // Abba's row must keep its text in every case, including those where the typed name
        // matches it in another case.
        EXPECT_EQ(m.lvArtist.text(m.lvArtist.find(m.SIAID, abba)), QStringLiteral("Abba"));
    }
}

TEST_F(ArtistList, RemoveCleansKeysBatchesAndStatistics)
{
    const QString a = artist(QStringLiteral("Gone"));
    const QString b = artist(QStringLiteral("Stays"));
    track(a, QStringLiteral("t1"));
    track(a, QStringLiteral("t2"));
    track(a, QStringLiteral("t3"));
    track(a, QStringLiteral("t4"));
    track(a, QStringLiteral("t5"));
    // Remove the tracks with TID 3 and 4 so the list has gaps: 1, 2, 5.
    clickArtist(a);
    for (const char *tid : {"3", "4"}) {
        clickTrack(QString::fromLatin1(tid));
        m.DelTrack();
    }
    track(b, QStringLiteral("s1"));
    // Four batches mix entries of both artists; one batch is empty and one names TID 10, which
    // Gone never had.
    batches({QStringLiteral("{1_2}{2_1}{1_5}"), QStringLiteral("{1_1}"), QString(), QStringLiteral("{2_1}{1_10}")});
    m.addStats(QStringLiteral("New Database 1"), QStringLiteral("Y"), QStringLiteral("Gone"), QStringLiteral("t1"), a, QStringLiteral("1"));
    m.addStats(QStringLiteral("Other"), QString(), QStringLiteral("Gone"), QStringLiteral("t1"), a, QStringLiteral("1"));
    m.addStats(QStringLiteral("New Database 1"), QStringLiteral("Y"), QStringLiteral("Stays"), QStringLiteral("s1"), b, QStringLiteral("1"));
    m.CF.SetValue(QStringLiteral("Picture") + a, QString());

    clickArtist(a);
    m.Changed = false;
    prompts.answerMessage(Ans::Yes);
    m.mnuARemove_Click();
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Are you sure you want to remove the artist 'Gone'?  All tracks for this artist will also be removed!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Remove Artist"));

    // Each batch loses the entries for Gone's remaining tracks 1, 2 and 5: the first keeps only
    // Stays' entry, the second becomes empty, the empty one stays empty.
    EXPECT_EQ(bc(1), QStringLiteral("{2_1}"));
    EXPECT_EQ(bc(2), QString());
    EXPECT_EQ(bc(3), QString());
    EXPECT_EQ(bc(4), QStringLiteral("{2_1}{1_10}"));   // TID 10 was never a track of the artist
    // Any key that starts with 1 followed by a letter, such as 1Track1, belongs to artist 1; keys
    // of artists 10 and up start with 1 and a digit, so they are not matched.
    const QRegularExpression trackKey(QStringLiteral("^1[A-Za-z]"));
    for (const QString &k : m.CF.map().keys())
        EXPECT_FALSE(trackKey.match(k).hasMatch() || k == QStringLiteral("Picture1") || k == QStringLiteral("NextTID1"))
            << k.toStdString();
    EXPECT_EQ(m.CF.GetValue(QStringLiteral("1Track1")), ConfigFile::NotFound);
    EXPECT_EQ(m.CF.GetValue(QStringLiteral("2Track1")), QStringLiteral("s1"));
    // Only the open database's statistics row for Gone is removed: the Other row naming Gone stays
    // first, and the Stays row follows it.
    ASSERT_EQ(m.stats.count(), 2);
    EXPECT_EQ(m.stats.text(0), QStringLiteral("Other"));
    EXPECT_EQ(m.stats.text(1, 2), QStringLiteral("Stays"));
    // The first remaining artist is selected and shown.
    ASSERT_EQ(m.lvArtist.count(), 1);
    EXPECT_EQ(m.Aid, b);
    EXPECT_EQ(names(m.lvTrack), QStringList{QStringLiteral("s1")});
    EXPECT_TRUE(m.Changed);
}

TEST_F(ArtistList, RemoveNeedsAHighlightedRowAndAYes)
{
    const QString a = artist(QStringLiteral("Kept"));
    // Current but not highlighted (as after adding): nothing is asked.
    prompts.clear();
    m.mnuARemove_Click();
    EXPECT_TRUE(prompts.records().isEmpty());
    clickArtist(a);
    // With the row highlighted, a No answer keeps the artist and leaves its track counter at 1.
    prompts.answerMessage(Ans::No);
    m.mnuARemove_Click();
    EXPECT_EQ(m.lvArtist.count(), 1);
    EXPECT_EQ(m.CF.GetValue(QStringLiteral("NextTID") + a), QStringLiteral("1"));
}

TEST_F(ArtistList, RemovingTheOnlyArtistHidesTheTrackList)
{
    const QString a = artist(QStringLiteral("Only"));
    track(a, QStringLiteral("t"));
    clickArtist(a);
    m.CF.DeleteKey(QStringLiteral("Batches"));   // a database written without batches
    prompts.answerMessage(Ans::Yes);
    m.mnuARemove_Click();
    // With no artist left, the track list and track menu are hidden and both captions become ten
    // spaces, and the missing Batches key is not created again.
    EXPECT_EQ(m.lvArtist.count(), 0);
    EXPECT_EQ(m.lvTrack.count(), 0);
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("lvTrack")));
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
    EXPECT_EQ(m.lblArtistCaption, QString(10, u' '));
    EXPECT_EQ(m.lblTrackCaption, QString(10, u' '));
    EXPECT_FALSE(m.CF.Contains(QStringLiteral("Batches")));
}

TEST_F(ArtistList, CountMessage)
{
    struct Case {
        const char *file;
        const char *heading;
    } cases[] = {
        {"", "Artist and Track Count:"},
        {"/music/my.rld", "Artist and Track Count in database '/music/my.rld':"},
    };
    artist(QStringLiteral("A"));
    artist(QStringLiteral("B"));
    // The Tracks column is set directly, with no tracks behind it: the message sums the column, 3
    // plus 1200 giving 1203 in fmt::count's format.
    m.lvArtist.setText(0, m.SIATracks, fmt::count(3));
    m.lvArtist.setText(1, m.SIATracks, fmt::count(1200));
    for (const Case &c : cases) {
        // An empty CurFile leaves the database name out of the heading; otherwise the path is
        // quoted in it.
        m.CurFile = QString::fromLatin1(c.file);
        prompts.answerMessage(Ans::OK);
        m.mnuATCount_Click();
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.heading) + QStringLiteral("\r\n\r\nArtists: 2\r\n\r\nTracks: ")
                                           + fmt::count(1203));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Artist and Track Count"));
        EXPECT_EQ(prompts.last().icon, MsgIcon::Information);
    }
}

TEST_F(ArtistList, SelectingFillsTheTrackListInPlace)
{
    // A database copy holding an MP3 at offset 100.
    const QByteArray mp3 = readFile(testData(QStringLiteral("cbr128-44k-3s.mp3")));
    m.CurTFile = path(QStringLiteral("copy.rld"));
    // The copy holds 100 bytes of x, the MP3, then 50 bytes of y, so the embedded reference with
    // offset 100 and the MP3's size covers exactly its bytes.
    writeFile(m.CurTFile, QByteArray(100, 'x') + mp3 + QByteArray(50, 'y'));

    const QString a = artist(QStringLiteral("Band"));
    const QString linked = testData(QStringLiteral("cbr128-44k-3s.mp3"));
    const QString t1 = track(a, QStringLiteral("Linked"), QStringLiteral("L") + linked);
    const QString t2 = track(a, QStringLiteral("Embedded"), QStringLiteral("F100|%1|mp3").arg(mp3.size()), QStringLiteral("0"));
    const QString t3 = track(a, QStringLiteral("No file"), QString(), QStringLiteral("pop"));
    m.lvArtist.setText(m.lvArtist.find(m.SIAID, a), m.SIAWebsite, QStringLiteral("http://band.example"));
    clickArtist(a);

    // Rows are sorted by name, so the embedded track, added second, shows first. The track with no
    // file still reads (Embedded file) with length ?, and each row's key is TI plus its TID, with
    // the TID as a number for its tag.
    ASSERT_EQ(m.lvTrack.count(), 3);
    struct Row {
        QString tid, name, file, length, genre;
    } rows[] = {
        {t2, QStringLiteral("Embedded"), QStringLiteral("(Embedded file)"), QStringLiteral("0:03"), QStringLiteral("Blues (0)")},
        {t1, QStringLiteral("Linked"), linked, QStringLiteral("0:03"), QStringLiteral("Pop (13)")},
        {t3, QStringLiteral("No file"), QStringLiteral("(Embedded file)"), QStringLiteral("?"), QString()},
    };
    for (int r = 0; r < 3; ++r) {   // shown by name, A to Z
        SCOPED_TRACE(r);
        EXPECT_EQ(m.lvTrack.text(r), rows[r].name);
        EXPECT_EQ(m.lvTrack.text(r, m.SITFilename), rows[r].file);
        EXPECT_EQ(m.lvTrack.text(r, m.SITPlayLength), rows[r].length);
        EXPECT_EQ(m.lvTrack.text(r, m.SITGenre), rows[r].genre);
        EXPECT_EQ(m.lvTrack.text(r, m.SITID), rows[r].tid);
        EXPECT_EQ(m.lvTrack.text(r, m.SITDate), QStringLiteral("1999"));
        EXPECT_EQ(m.lvTrack.key(r), QStringLiteral("TI") + rows[r].tid);
        EXPECT_EQ(m.lvTrack.tag(r), rows[r].tid.toInt());
    }
    // Nothing was copied out of the database to measure it.
    EXPECT_TRUE(QDir(m.TF).entryList(QDir::Files).isEmpty());
    // Selection makes the first track current without highlighting it, and shows the artist's
    // caption, website and one empty picture entry, while the track caption stays ten spaces.
    EXPECT_EQ(m.lvTrack.currentRow(), 0);
    EXPECT_FALSE(m.lvTrack.isHighlighted(0));
    EXPECT_EQ(m.Aid, a);
    EXPECT_EQ(m.lblArtistCaption, QStringLiteral("Band"));
    EXPECT_EQ(m.lblTrackCaption, QString(10, u' '));
    EXPECT_EQ(m.txtWebsiteText, QStringLiteral("http://band.example"));
    EXPECT_EQ(m.pictures, QStringList{QString()});
}

TEST_F(ArtistList, ArtistWithoutTracksGivesAnEmptyList)
{
    const QString a = artist(QStringLiteral("Empty"));
    const QString b = artist(QStringLiteral("Full"));
    track(b, QStringLiteral("t"));
    clickArtist(b);
    clickArtist(a);
    // Even when switched to from an artist that had a track, an artist with no tracks still
    // enables editing and removing and keeps the track menu visible.
    EXPECT_EQ(m.lvTrack.count(), 0);
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuAEdit")));
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuARemove")));
    EXPECT_TRUE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
}

TEST_F(ArtistList, APictureThatCannotBeShownEndsTheSelectionWithAMessage)
{
    const QString a = artist(QStringLiteral("Pic"));
    track(a, QStringLiteral("t"));
    // The picture reference names a file that does not exist, so displaying it fails partway
    // through the selection.
    const QString ref = QStringLiteral("Ejpg|") + path(QStringLiteral("missing.tmp"));
    m.CF.SetValue(QStringLiteral("Picture") + a, ref);
    prompts.answerMessage(Ans::OK);
    // resizes is zeroed so that the check below only sees a layout pass made during this
    // selection.
    m.resizes = 0;
    clickArtist(a);
    EXPECT_GE(m.resizes, 1);   // the layout is set right before the message
    EXPECT_EQ(prompts.last().title, QStringLiteral("Picture Error"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.startsWith(
        QStringLiteral("There was an error displaying the picture '%1' for the Artist 'Pic'.  Make sure the picture is valid.  ").arg(ref)))
        << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 53")));
    EXPECT_EQ(m.lvTrack.count(), 1);   // the rows made so far stay
}

TEST_F(ArtistList, EmptySpaceClickInAKeptSortedList)
{
    const QString a = artist(QStringLiteral("A"));
    clickArtist(a);
    EXPECT_TRUE(m.MenuVisible.value(QStringLiteral("lvTrack")));
    // An empty-space click keeps row 0 current but not highlighted, counts one stop, hides the
    // track list and track menu and blanks the artist caption.
    m.lvArtist_EmptyClick();
    EXPECT_EQ(m.lvArtist.currentRow(), 0);
    EXPECT_FALSE(m.lvArtist.isHighlighted(0));
    EXPECT_EQ(m.stops, 1);
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("lvTrack")));
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
    EXPECT_EQ(m.lblArtistCaption, QString(10, u' '));
}

TEST_F(ArtistList, PictureRightClick)
{
    const QString a = artist(QStringLiteral("Pic"));
    const QString t = track(a, QStringLiteral("Song"));
    clickArtist(a);
    clickTrack(t);
    // One table drives both pictures: the member pointer calls the matching right-click handler.
    // The key is where that picture's reference is stored: Picture plus the artist ID for the
    // artist, and artist ID, Picture, track ID for the track.
    struct Case {
        const char *what;   // whose picture
        QString key;        // its store key
        void (MainCore::*click)();
    } cases[] = {
        {"artist", QStringLiteral("Picture") + a, &MainCore::picArtist_RightClick},
        {"track", a + QStringLiteral("Picture") + t, &MainCore::picTrack_RightClick},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString what = QString::fromLatin1(c.what);
        // No picture: nothing at all.
        m.CF.SetValue(c.key, QString());
        prompts.clear();
        (m.*c.click)();
        EXPECT_TRUE(prompts.records().isEmpty());
        // A missing file: the message, with the splash window first let go of
        // its place on top.
        const QString missing = path(QStringLiteral("gone.jpg"));
        m.CF.SetValue(c.key, QStringLiteral("L") + missing);
        // splashTopMost records each topmost change; it must hold a single false when the splash
        // is up and stay empty when it is not.
        for (bool splash : {false, true}) {
            m.splashUp = splash;
            m.splashTopMost.clear();
            prompts.answerMessage(Ans::OK);
            (m.*c.click)();
            EXPECT_EQ(prompts.last().title, QStringLiteral("Cannot Find Picture"));
            EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
            EXPECT_EQ(prompts.last().text, QStringLiteral("The picture for this %1 could not be found - '%2'.  Please check the "
                                                          "picture by left-clicking on the picture for this %1.")
                                               .arg(what, missing));
            EXPECT_EQ(m.splashTopMost, splash ? QList<bool>{false} : QList<bool>{});
        }
        m.splashUp = false;
    }
}

// The window: an in-place edit ends in the after-edit rules.
#include "catalogue/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/ScriptedMediaPlayer.h"

// The in-place editor open on a list; nullptr when none is.
static QLineEdit *openEditor(ListView *view);

// These tests drive a real, shown frmMain with mouse and key events and wait on the event loop,
// while prompts answers and records each message box.
class ArtistListWindow : public Headless {
protected:
    // The window with the artist Queen and its track Song, shown and active.
    void showQueenWithASong(frmMain &w)
    {
        // Aid is set before ArtistAdd, as in the rename test, so Queen gets ID 1 and its track's
        // name lands under the key 1Track1 checked later.
        w.TF = path(QStringLiteral("tf"));
        w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
        w.Aid = QStringLiteral("1");
        w.ArtistAdd(QStringLiteral("Queen"));
        w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song"), QString(), QString(), QStringLiteral("1"), QString(),
                   QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
        w.resize(800, 600);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // A first click selects the list's first row (the artist's shows its
    // tracks), a slow second click opens its in-place editor; the database
    // counts as unchanged in between. nullptr when no editor opened.
    static QLineEdit *slowSecondClick(frmMain &w, ListView *view)
    {
        const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The first click has up to 3 seconds to highlight the row; on a timeout nullptr is
        // returned, so the caller's assertion fails instead of clicking on.
        if (!QTest::qWaitFor([&] { return view->list()->isHighlighted(0); }, 3000))
            return nullptr;
        w.Changed = false;
        // Waiting 100 ms past the double-click interval keeps the two clicks from being read as a
        // double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QLineEdit *editor = nullptr;
        // The lambda stores each editor it finds, so after a timeout editor is still nullptr.
        QTest::qWaitFor([&] { return (editor = openEditor(view)); }, 3000);
        return editor;
    }
};

TEST_F(ArtistListWindow, InPlaceEditGoesThroughTheRenameRules)
{
    struct Case {
        const char *typed;
        Ans answer;   // OK: no question expected
        const char *name;
    } cases[] = {
        {"abba", Ans::No, "Queen"},
        {"Blur", Ans::OK, "Blur"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        frmMain w;
        // NextAID is 3, and Aid is set to the row count plus one before each add, giving Abba ID 1
        // and Queen ID 2; Queen's row is then found by ID whatever the sort order.
        w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("3"));
        for (const char *n : {"Abba", "Queen"}) {
            w.Aid = QString::number(w.lvArtist.count() + 1);
            w.ArtistAdd(QString::fromLatin1(n));
        }
        w.show();
        const int row = w.lvArtist.find(w.SIAID, QStringLiteral("2"));
        w.lvArtist.setCurrentRow(row);
        // The edit menu opens the in-place editor on the current row, and Return commits the typed
        // name to the duplicate rule: abba matches Abba and is refused with No, while Blur is not
        // asked about.
        w.mnuAEdit_Click();
        auto *editor = w.lvArtistView->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(c.typed));
        if (c.answer != Ans::OK)
            prompts.answerMessage(c.answer);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !openEditor(w.lvArtistView); }, 5000));
        EXPECT_EQ(w.lvArtist.text(w.lvArtist.find(w.SIAID, QStringLiteral("2"))), QString::fromLatin1(c.name));
        if (c.answer != Ans::OK) {
            ASSERT_FALSE(prompts.records().isEmpty());
            EXPECT_EQ(prompts.last().title, QStringLiteral("Rename Artist"));
        }
        // Changed must stay false only for the refused rename.
        EXPECT_EQ(w.Changed, c.answer != Ans::No) << "a rename refused changes nothing";
        prompts.clear();
    }
}

TEST_F(ArtistListWindow, RightClickOnAPictureThatCannotBeExtractedSaysSo)
{
    frmMain w;
    w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
    w.Aid = QStringLiteral("1");
    w.ArtistAdd(QStringLiteral("Band"));
    const QString gone = path(QStringLiteral("gone.tmp"));
    w.CF.SetValue(QStringLiteral("Picture1"), QStringLiteral("Ejpg|") + gone);
    w.show();
    ASSERT_NE(w.picArtist, nullptr);
    prompts.answerMessage(Ans::OK);
    // A real right-button press on the picture box must give exactly one Critical message, and it
    // must name the missing file.
    QTest::mousePress(w.picArtist, Qt::RightButton);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.contains(gone)) << prompts.last().text.toStdString();
}

// A slow second click on the selected row starts an in-place rename; a
// Space replaces the whole name and a click elsewhere ends the edit. A name
// of blanks only, or none, is no rename: the row, the store and the
// database's changed state stay as they were, and nothing is asked.
// The in-place editor open on a list; nullptr when none is.
static QLineEdit *openEditor(ListView *view)
{
    // The first visible line edit under the viewport counts as the open editor; hidden ones are
    // skipped.
    for (QLineEdit *e : view->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

TEST_F(ArtistListWindow, ABlankNameTypedInPlaceKeepsTheRowsName)
{
    // The scripted player factory is installed before the window exists and removed only after the
    // inner block has destroyed the window.
    ScriptedPlayerFactory players;
    services::setPlayers(&players);
    {
        frmMain w;
        showQueenWithASong(w);
        if (HasFatalFailure())
            return;

        struct Case {
            bool artist;
            const char *typed;   // nullptr: a Space over the selected name
        } cases[] = {{true, nullptr}, {true, ""}, {true, " \t "}, {false, nullptr}, {false, ""}, {false, "  "}};
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.artist ? "artist " : "track ") + (c.typed ? c.typed : "Space"));
            ListView *view = c.artist ? w.lvArtistView : w.lvTrackView;
            const QString name = c.artist ? QStringLiteral("Queen") : QStringLiteral("Song");
            QLineEdit *editor = slowSecondClick(w, view);
            ASSERT_NE(editor, nullptr);
            if (c.typed)
                editor->setText(QString::fromUtf8(c.typed));
            else
                QTest::keyClick(editor, Qt::Key_Space);
            // Clicking the quick search box moves focus away and ends the edit.
            QTest::mouseClick(w.txtQSearch, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !openEditor(view); }, 3000));
            EXPECT_EQ(view->list()->text(0), name);
            EXPECT_EQ(w.CF.GetValue(QStringLiteral("1Track1")), QStringLiteral("Song"));
            EXPECT_FALSE(w.Changed);
            EXPECT_TRUE(prompts.records().isEmpty());
        }
        // The timer and players are stopped before the window leaves scope and the factory is
        // unset.
        w.timWMP.stop();
        w.StopPlayers();
    }
    services::setPlayers(nullptr);
}

// An in-place edit ended with the name unchanged (Enter, a click elsewhere,
// or closing the window while the box is open) renames nothing: the
// database does not count as changed and the end asks nothing. A new name
// still in the box when the window closes counts, and the end asks.
TEST_F(ArtistListWindow, TheSameNameAgainIsNoChange)
{
    ScriptedPlayerFactory players;
    services::setPlayers(&players);
    enum class End { Enter, ClickElsewhere, CloseWindow };
    struct Case {
        bool artist;
        End end;
        const char *typed;   // nullptr: the name left as it is
    } cases[] = {
        {true, End::Enter, nullptr},          {true, End::ClickElsewhere, nullptr},
        {true, End::CloseWindow, nullptr},    {false, End::Enter, nullptr},
        {false, End::ClickElsewhere, nullptr}, {false, End::CloseWindow, nullptr},
        {true, End::CloseWindow, "Queens"},   {false, End::CloseWindow, "Songs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.artist ? "artist " : "track ") + std::to_string(int(c.end)) + " "
                     + (c.typed ? c.typed : "unchanged"));
        prompts.clear();
        frmMain w;
        showQueenWithASong(w);
        ASSERT_FALSE(HasFatalFailure());
        if (!c.artist) {
            // The artist's tracks show once it is clicked.
            const QPoint a = w.lvArtistView->visualRect(w.lvArtist.index(0, 0)).center();
            QTest::mouseClick(w.lvArtistView->viewport(), Qt::LeftButton, {}, a);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvTrack.count() == 1; }, 3000));
        }
        ListView *view = c.artist ? w.lvArtistView : w.lvTrackView;
        const QString name = c.artist ? QStringLiteral("Queen") : QStringLiteral("Song");
        QLineEdit *editor = slowSecondClick(w, view);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), name);
        if (c.typed)
            editor->setText(QString::fromUtf8(c.typed));
        // The row must end with the typed name when one was typed, and with its old name
        // otherwise.
        const QString expected = c.typed ? QString::fromUtf8(c.typed) : name;
        switch (c.end) {
        case End::Enter:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case End::ClickElsewhere:
            QTest::mouseClick(w.txtQSearch, Qt::LeftButton);
            break;
        case End::CloseWindow:
            // Closing with a new name pending asks the File Has Changed question; answering No
            // lets the close go on, and the rename still counts.
            if (c.typed)
                prompts.answerMessage(Ans::No);
            EXPECT_TRUE(w.close());
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !openEditor(view); }, 3000));
        EXPECT_EQ(view->list()->text(0), expected);
        // In the artist cases the track's stored name stays Song; in the track cases it follows
        // the row, so a rename committed by closing reaches the store.
        EXPECT_EQ(w.CF.GetValue(QStringLiteral("1Track1")), c.artist ? QStringLiteral("Song") : expected);
        EXPECT_EQ(w.Changed, c.typed != nullptr);
        if (c.typed) {
            ASSERT_EQ(prompts.records().size(), 1);
            EXPECT_EQ(prompts.last().title, QStringLiteral("File Has Changed"));
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
            // In the cases that did not close the window, a close must now succeed without asking,
            // since nothing changed.
            if (c.end != End::CloseWindow)
                EXPECT_TRUE(w.close()) << "nothing to ask at the end";
        }
        w.timWMP.stop();
        w.StopPlayers();
    }
    services::setPlayers(nullptr);
}
