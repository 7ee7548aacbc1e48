/*
 * Drives the catalogue's search window through gtest on a headless Qt application. Each test
 * starts from one fixture: a main window holding one artist, two tracks and one batch. It opens
 * frmSearch from that window and checks its captions, shortcuts, layout, key handling, sorting and
 * saved searches, and how the main window locks and comes back. Dialogs are answered in advance
 * through the prompts member, so menu items that would ask run without a user. Two helpers,
 * MagentaTheme and expectOwnPictures, check that the toolbar pictures do not come from the desktop
 * icon theme.
 */
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "catalogue/store/PWAD.h"
#include "platform/ScriptedMediaPlayer.h"
#include "platform/WindowPlace.h"
#include "platform/frmHelp.h"
#include "search/frmSearch.h"
#include "search/frmT2S.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// Fixture shared by every test here. open() relies on SetUp having built and shown the main
// window; the tests read and set the main window's public members directly to arrange or observe
// state.
class SearchWindowTest : public Headless {
protected:
    // The order matters: the player factory is installed before the main window exists and before
    // any track is added, and TF and the CF keys are set before ArtistAdd, TrackAdd and BLCheck
    // run against them.
    void SetUp() override
    {
        Headless::SetUp();
        // The scripted factory gives each track file the duration set below, so no real media
        // player is needed.
        services::setPlayers(&factory);
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        // Aid and NextAID are set before ArtistAdd, the same pairing a later test uses for a
        // second artist; the search window's artist combo then shows Alpha with data "1".
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w->CF.SetValue(QStringLiteral("Batches"), QStringLiteral("1"));
        // One batch, BID 4, named Party, holding one bracketed entry; the search window lists it
        // as "Party (1)" with data "4".
        w->CF.SetValue(QStringLiteral("BID1"), QStringLiteral("4"));
        w->CF.SetValue(QStringLiteral("BN4"), QStringLiteral("Party"));
        w->CF.SetValue(QStringLiteral("BC4"), QStringLiteral("{1_2}"));
        w->Aid = QStringLiteral("1");
        w->ArtistAdd(QStringLiteral("Alpha"));
        // "Love Song" alone matches the text "love", while "o" matches both tracks; the tests rely
        // on these two cases. Each file is written with one byte so that it exists on disk.
        for (const char *name : {"Love Song", "Other"}) {
            const QString f = path(QString::fromLatin1(name) + QStringLiteral(".mp3"));
            writeFile(f, "x");
            factory.setDuration(f, 60);
            w->TrackAdd(QStringLiteral("1"), QString::fromLatin1(name), QStringLiteral("L") + f, QString(),
                        QStringLiteral("1"), QString(), QString(), QString(), QString());
        }
        w->BLCheck();
        w->show();
    }
    void TearDown() override
    {
        // Destroys the window while the factory is still installed, the reverse of SetUp, before
        // the base class tears down the application.
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    // Opens the search window through the main window's Search menu handler and looks it up as a
    // child; it returns null if none was made, which is why every caller asserts on the result.
    frmSearch *open()
    {
        w->mnuSearch_Click();
        return w->findChild<frmSearch *>();
    }
    // Declared before w, so the factory is destroyed after the window even if TearDown never runs.
    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
};

TEST_F(SearchWindowTest, ControlsCaptionsAndMenus)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // Checks the window, its captions, the contents of the combos built from the fixture's batch,
    // artist and genre data, and the default states of the three checkboxes.
    EXPECT_EQ(f->objectName(), QStringLiteral("frmSearch"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Search Database"));
    EXPECT_EQ(f->fraSearch->title(), QStringLiteral("Search Options"));
    EXPECT_EQ(f->cmbBatch->itemText(0), QStringLiteral("<Don't search Batches>"));
    EXPECT_EQ(f->cmbBatch->itemText(1), QStringLiteral("Party (1)"));
    EXPECT_EQ(f->cmbBatch->itemData(1).toString(), QStringLiteral("4"));
    EXPECT_EQ(f->cmbArtist->itemText(1), QStringLiteral("Alpha"));
    EXPECT_EQ(f->cmbArtist->itemData(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(f->cmbGenre->count(), 152);
    EXPECT_EQ(f->cmbGenre->itemText(0), QStringLiteral("<Don't search Genres>"));
    EXPECT_FALSE(f->chkCase->isChecked());
    EXPECT_TRUE(f->chkClear->isChecked());
    EXPECT_TRUE(f->chkRandom->isChecked());
    EXPECT_EQ(f->lblInfo->text(), QStringLiteral("Wildcards can be used e.g. '*' and '?'"));

    // Tab order follows the criteria down the frame.
    const QList<QWidget *> order = {f->cmbBatch, f->cmbArtist, f->txtTrack, f->cmbGenre, f->txtDate,
                                    f->txtFilename, f->txtLyrics, f->txtNotes, f->chkCase, f->chkClear,
                                    f->chkRandom, f->cmdSearch, f->cmdReset, f->cmdClose};
    // For each pair of neighbours in the list, walks the focus chain from the earlier widget and
    // skips widgets not in the list. The walk stops early if it wraps back to its start. Example:
    // from cmbBatch, the first listed widget reached must be cmbArtist, or the index 1 is
    // reported.
    for (int i = 1; i < order.size(); ++i) {
        QWidget *next = order[i - 1]->nextInFocusChain();
        while (!order.contains(next) && next != order[i - 1])
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << i;
    }

    // Each entry names a menu item, the shortcut text it must carry and whether it must be
    // enabled; QKeySequence parses the text so that it compares with the action's shortcut.
    const struct {
        const char *name, *key;
        bool enabled;
    } items[] = {
        {"mnuFileImport", "F2", true},    {"mnuFileExport", "F3", true},     {"mnuFileCopyfiles", "Ctrl+G", true},
        {"mnuFileCD", "Ctrl+J", true},    {"mnuFileCreateshortcuts", "Ctrl+H", true},
        {"mnuFileM3U", "Ctrl+M", true},   {"mnuFileTag", "Ctrl+I", true},   {"mnuFileClose", "F4", true},
        {"mnuSearchSearch", "F5", true},  {"mnuSearchReset", "F6", true},    {"mnuSearchAdd", "Ctrl+L", true},
        {"mnuSearchUp", "Ctrl+U", true}, {"mnuSearchDown", "Ctrl+D", true}, {"mnuSearchRemove", "F7", true},
        {"mnuSearchStats", "Ctrl+K", true}, {"mnuPlayTop", "F8", true},     {"mnuPlayCurTrack", "F9", true},
        {"mnuPlayRand", "F11", true},     {"mnuPlayStop", "F12", true},      {"mnuBatchNew", "Ctrl+N", true},
        {"mnuBatchSel", "Ctrl+S", true},  {"mnuBatchSet", "Ctrl+T", true},   {"mnuBatch1New", "Ctrl+A", true},
        {"mnuBatch1Sel", "Ctrl+B", true}, {"mnuBatchRem", "Ctrl+R", true},   {"mnuBatchClear", "Ctrl+E", true},
    };
    for (const auto &i : items) {
        QAction *a = f->menuItem(QString::fromLatin1(i.name));
        ASSERT_TRUE(a) << i.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(i.key))) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }
    // Toolbar indexes 4 and 6 are separators, checked below; every other index from 1 to 10 is a
    // button that must be enabled.
    for (int b : {1, 2, 3, 5, 7, 8, 9, 10})
        EXPECT_TRUE(f->tbButton(b)->isEnabled()) << b;
    EXPECT_EQ(f->tbButton(1)->toolTip(), QStringLiteral("Play from top (F8)"));
    EXPECT_TRUE(f->tbButton(4)->isSeparator());
    EXPECT_TRUE(f->tbButton(6)->isSeparator());
}

// The Batch menu works on the batch the combo shows and rewrites its item,
// keeping the BID with it; a new batch's item is added unselected.
// The Search menu's own items run the window's buttons: Search finds,
// Reset asks and empties, Close gives the main window back.
TEST_F(SearchWindowTest, SearchResetAndCloseItemsRunTheirButtons)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    f->txtTrack->setText(QStringLiteral("love"));
    f->mnuSearchSearch->trigger();
    EXPECT_EQ(f->lvResults.count(), 1);

    // Reset asks before emptying, so the answer is queued first; without it the results would not
    // be cleared.
    prompts.answerMessage(MsgAnswer::Yes);
    f->mnuSearchReset->trigger();
    EXPECT_EQ(f->lvResults.count(), 0);
    EXPECT_EQ(f->txtTrack->text(), QString());

    // Closing through the menu must unlock the main window and enable its Search menu again.
    f->mnuFileClose->trigger();
    EXPECT_FALSE(w->SearchLocked);
    EXPECT_TRUE(w->mnuSearch->isEnabled());
}

TEST_F(SearchWindowTest, BatchMenuUsesTheComboItem)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // Builds a result row by hand: nine cells, with only the artist-ID and track-ID columns
    // filled, both "1", and makes it current.
    QStringList cells(9);
    cells[f->SIAID] = QStringLiteral("1");
    cells[f->SITID] = QStringLiteral("1");
    f->lvResults.addRow(cells);
    f->lvResults.setCurrentRow(0);
    f->cmbBatch->setCurrentIndex(1);
    // Adds the current result to the batch the combo shows (index 1, BID 4). The stored content
    // grows from one entry to two, "{1_2}" then "{1_1}", and the item's count goes from 1 to 2
    // with its data still "4".
    f->mnuBatch1Sel->trigger();
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BC4")), QStringLiteral("{1_2}{1_1}"));
    EXPECT_EQ(f->cmbBatch->itemText(1), QStringLiteral("Party (2)"));
    EXPECT_EQ(f->cmbBatch->itemData(1).toString(), QStringLiteral("4"));

    // NextBID is set so that the new batch's BID is known (5), and the name prompt is answered
    // with "Mine" before the trigger asks for it.
    w->CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("5"));
    prompts.answerInput(QStringLiteral("Mine"));
    f->mnuBatchNew->trigger();
    ASSERT_EQ(f->cmbBatch->count(), 3);
    EXPECT_EQ(f->cmbBatch->itemText(2), QStringLiteral("Mine (1)"));
    EXPECT_EQ(f->cmbBatch->itemData(2).toString(), QStringLiteral("5"));
    // The new batch is appended as index 2 while the combo stays on Party, and the main window is
    // marked as changed.
    EXPECT_EQ(f->cmbBatch->currentIndex(), 1);
    EXPECT_TRUE(w->Changed);
}

TEST_F(SearchWindowTest, LayoutRuleAtTwoSizes)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // Checks the layout at a small size and a large one; processEvents lets the resize settle the
    // geometry before it is read.
    for (const QSize size : {QSize(640, 520), QSize(1100, 800)}) {
        SCOPED_TRACE(size.width());
        f->resize(size);
        QApplication::processEvents();
        QWidget *client = f->centralWidget();
        EXPECT_EQ(f->fraSearch->width(), client->width());
        EXPECT_EQ(f->lvResultsView->width(), client->width());
        EXPECT_EQ(f->lvResultsView->geometry().bottom(), client->height() - 1);
        // The right margin after Close must equal the left margin before Search. Example: with the
        // frame 640 wide and Search at x 8, Close's right edge must be at column 631, since 640 -
        // 631 - 1 = 8.
        EXPECT_EQ(f->fraSearch->width() - f->cmdClose->geometry().right() - 1, f->cmdSearch->x());
        // Every control of the frame inside it, none over another.
        const QList<QWidget *> kids = f->fraSearch->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // Every direct child of the frame must lie inside the frame's rectangle and overlap no
        // other child; each pair is checked in both directions.
        for (QWidget *k : kids) {
            EXPECT_TRUE(f->fraSearch->rect().contains(k->geometry())) << k->objectName().toStdString();
            for (QWidget *o : kids) {
                if (o != k) {
                    EXPECT_FALSE(k->geometry().intersects(o->geometry()))
                        << k->objectName().toStdString() << " / " << o->objectName().toStdString();
                }
            }
        }
        // The toolbar must sit clear of both the criteria frame and the results list.
        EXPECT_FALSE(f->tb1->geometry().intersects(f->fraSearch->geometry()));
        EXPECT_FALSE(f->tb1->geometry().intersects(f->lvResultsView->geometry()));
    }
}

// A click on a column header of the window sorts the results by that
// column, the next click the other way round; moving rows by hand is off.
TEST_F(SearchWindowTest, HeaderClicksSortTheResults)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // The window must be exposed before the mouse is sent to the header; otherwise the click
    // positions would be meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->txtTrack->setText(QStringLiteral("o"));
    f->cmdSearch->click();
    ASSERT_EQ(f->lvResults.count(), 2);
    QHeaderView *h = f->lvResultsView->header();
    // Clicks the middle of a column's header section and returns the Track column in display
    // order, read through the view's model so the sorted order is what is compared.
    auto clickHeader = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
        QApplication::processEvents();
        QStringList shown;   // the Track column as the list shows it, top down
        for (int r = 0; r < f->lvResults.count(); ++r)
            shown << f->lvResultsView->model()->index(r, f->SITrack).data().toString();
        return shown;
    };
    const QStringList up{QStringLiteral("Love Song"), QStringLiteral("Other")};
    const QStringList down{QStringLiteral("Other"), QStringLiteral("Love Song")};
    // The direction of the first click is not assumed: it only has to be one of the two sorted
    // orders, and the second click must give the other. For both the text and the numeric column,
    // the test expects the same two orders.
    for (const int col : {f->SITrack, f->SITID}) {   // a text and a numeric column
        SCOPED_TRACE(col);
        const QStringList first = clickHeader(col);
        EXPECT_TRUE(first == up || first == down) << first.join(u',').toStdString();
        EXPECT_EQ(clickHeader(col), first == up ? down : up);
    }
    // With the results sorted by header, moving a result up or down must be disabled.
    EXPECT_FALSE(f->mnuSearchUp->isEnabled());
    EXPECT_FALSE(f->mnuSearchDown->isEnabled());
}

TEST_F(SearchWindowTest, EscClosesAndTheMainWindowComesBack)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // While the search window is open, the main window's artist list is disabled and its toolbar
    // hidden.
    EXPECT_FALSE(w->lvArtistView->isEnabled());
    EXPECT_FALSE(w->tb1->isVisibleTo(w.get()));
    // A results play mode is set so the test can show that Esc clears it back to None.
    w->PlayMode = PlayMode::Results;
    f->activateWindow();
    // The key click goes to the active window, so the test waits until the search window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w->PlayMode, PlayMode::None);
    EXPECT_FALSE(w->SearchLocked);
    EXPECT_TRUE(w->lvArtistView->isEnabled());
    EXPECT_TRUE(w->mnuFile->menuAction()->isEnabled());
    EXPECT_TRUE(w->tb1->isVisibleTo(w.get()));
    // Closing leaves the window to deferred deletion; once the queued deletes are run,
    // SearchLoaded reports no search window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->SearchLoaded());
}

// In a text box the editing keys edit its text, Ctrl+A (a menu key of the
// window too) among them; with the focus elsewhere the menu's key runs.
TEST_F(SearchWindowTest, EditingKeysEditTheBoxAndTheMenuKeyRunsElsewhere)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // Both helpers treat any box that is not a QLineEdit as a QPlainTextEdit; the five boxes below
    // are only of these two kinds.
    auto text = [](QWidget *box) {
        if (auto *l = qobject_cast<QLineEdit *>(box))
            return l->text();
        return static_cast<QPlainTextEdit *>(box)->toPlainText();
    };
    auto selected = [](QWidget *box) {
        if (auto *l = qobject_cast<QLineEdit *>(box))
            return l->selectedText();
        return static_cast<QPlainTextEdit *>(box)->textCursor().selectedText();
    };
    for (QWidget *box : std::initializer_list<QWidget *>{f->txtTrack, f->txtDate, f->txtFilename, f->txtLyrics,
                                                         f->txtNotes}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("one two"));
        // Select all, cut, paste twice, undo the second paste, then a word
        // back from the end and a word typed there.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(selected(box), QStringLiteral("one two"));
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(text(box), QString());
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(box), QStringLiteral("one twoone two"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(box), QStringLiteral("one two"));
        // Ctrl+Left moves the cursor from the end to the start of "two", so typing "and " there
        // gives "one and two".
        QTest::keyClick(box, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("and "));
        EXPECT_EQ(text(box), QStringLiteral("one and two"));
        // Empties the box before the next one is tried, so each box starts from the same text.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
    }
    // The batch combo still has its two items, so Ctrl+A in a text box never reached the menu's
    // new-batch item.
    EXPECT_EQ(f->cmbBatch->count(), 2);

    // With a result highlighted, Ctrl+A in the list or in a combo makes a
    // new batch of it.
    f->txtTrack->setText(QStringLiteral("love"));
    f->cmdSearch->click();
    ASSERT_EQ(f->lvResults.count(), 1);
    f->lvResults.setCurrentRow(0);
    // Cleared so that the check below shows the key itself marked the catalogue as changed.
    w->Changed = false;
    for (QWidget *where : std::initializer_list<QWidget *>{f->lvResultsView, f->cmbArtist}) {
        SCOPED_TRACE(where->objectName().toStdString());
        const int batches = f->cmbBatch->count();
        where->setFocus();
        // The new batch asks for a name, so the answer is queued before each key press.
        prompts.answerInput(QStringLiteral("Mine"));
        QTest::keyClick(where, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f->cmbBatch->count(), batches + 1);
        EXPECT_TRUE(w->Changed);
    }
}

// Enter (Return or the keypad's) in any criterion searches, as the Search
// button does; Shift+Enter breaks a line in the lyrics and notes boxes.
TEST_F(SearchWindowTest, EnterInACriterionSearches)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    const QList<QWidget *> criteria = {f->cmbBatch, f->cmbArtist, f->txtTrack, f->cmbGenre, f->txtDate,
                                       f->txtFilename, f->txtLyrics, f->txtNotes, f->chkCase, f->chkClear,
                                       f->chkRandom};
    // Runs every criterion once with Return and once with the keypad's Enter, which carries the
    // keypad modifier.
    for (const Qt::KeyboardModifiers pad : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::KeypadModifier}}) {
        for (QWidget *c : criteria) {
            SCOPED_TRACE(c->objectName().toStdString() + (pad ? " keypad" : ""));
            // Each round restores the track text, empties the results and resets the title, so the
            // title with the count proves that a fresh search ran.
            f->txtTrack->setText(QStringLiteral("love"));
            f->lvResults.clear();
            f->setWindowTitle(QStringLiteral("Search Database"));
            c->setFocus();
            QTest::keyClick(c, pad ? Qt::Key_Enter : Qt::Key_Return, pad);
            EXPECT_EQ(f->lvResults.count(), 1);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Search Database (1 result(s), 0 removed)"));
            // Enter must leave the multi-line boxes empty and both checkboxes as they were: it
            // searches instead of editing or toggling.
            EXPECT_EQ(f->txtLyrics->toPlainText(), QString());
            EXPECT_EQ(f->txtNotes->toPlainText(), QString());
            EXPECT_FALSE(f->chkCase->isChecked());
            EXPECT_TRUE(f->chkClear->isChecked());
        }
    }
    // Shift+Return adds a line break and does not search, which the empty results confirm.
    for (QPlainTextEdit *box : {f->txtLyrics, f->txtNotes}) {
        SCOPED_TRACE(box->objectName().toStdString());
        f->lvResults.clear();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("one"));
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(box, QStringLiteral("two"));
        EXPECT_EQ(box->toPlainText(), QStringLiteral("one\ntwo"));
        EXPECT_EQ(f->lvResults.count(), 0);
        box->clear();
    }
}

// With the search window open, the main window's quick-search box and its
// play-batch list work on it: the text or the batch is searched with the
// window's other criteria, as when they open it.
TEST_F(SearchWindowTest, QuickSearchAndPlayBatchWorkOnTheOpenWindow)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    EXPECT_TRUE(w->txtQSearch->isEnabled());
    EXPECT_TRUE(w->cmbPlayBatch->isEnabled());
    w->Changed = false;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->txtQSearch->setFocus();
    QTest::keyClicks(w->txtQSearch, QStringLiteral("love"));
    QTest::keyClick(w->txtQSearch, Qt::Key_Return);
    // Typing in the quick-search box reuses the open search window instead of making another one.
    EXPECT_EQ(w->findChildren<frmSearch *>().size(), 1);
    EXPECT_EQ(f->txtTrack->text(), QStringLiteral("love"));
    ASSERT_EQ(f->lvResults.count(), 1);
    EXPECT_EQ(f->lvResults.text(0, f->SITrack), QStringLiteral("Love Song"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));

    // The batch (its one track: Other) joins the track criterion's match.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->cmbPlayBatch->setFocus();
    // The Down key moves the play-batch combo to Party, and the search window's batch combo
    // follows to index 1 while the track text stays.
    QTest::keyClick(w->cmbPlayBatch, Qt::Key_Down);
    EXPECT_EQ(f->cmbBatch->currentIndex(), 1);
    EXPECT_EQ(f->txtTrack->text(), QStringLiteral("love"));
    QStringList tracks;
    for (int r = 0; r < f->lvResults.count(); ++r)
        tracks << f->lvResults.text(r, f->SITrack);
    // The batch's track, Other, is listed before the track-name match, Love Song.
    EXPECT_EQ(tracks, (QStringList{QStringLiteral("Other"), QStringLiteral("Love Song")}));
    // Searching by batch must neither mark the catalogue as changed nor unlock the main window.
    EXPECT_FALSE(w->Changed);
    EXPECT_TRUE(w->SearchLocked);
}

// Every caption of the criteria frame shows whole, none over its box.
TEST_F(SearchWindowTest, EveryCaptionOfTheFrameShowsWhole)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lblTrack->text(), QStringLiteral("&Track name:"));
    // Only labels, checkboxes and push buttons carry captions here; each must be at least as wide
    // as its size hint.
    for (QWidget *c : f->fraSearch->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLabel *>(c) && !qobject_cast<QCheckBox *>(c) && !qobject_cast<QPushButton *>(c))
            continue;
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_GE(c->width(), c->sizeHint().width());
        // A label with a buddy must end at or before the buddy's left edge; geometry().right() is
        // the label's last pixel column.
        if (auto *l = qobject_cast<QLabel *>(c); l && l->buddy())
            EXPECT_LE(l->geometry().right(), l->buddy()->x());
    }
}

TEST_F(SearchWindowTest, PlayingAResultKeepsTheMainWindowLocked)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    f->txtTrack->setText(QStringLiteral("love"));
    f->cmdSearch->click();
    ASSERT_EQ(f->lvResults.count(), 1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Search Database (1 result(s), 0 removed)"));
    // Double-clicking plays the one result (track ID "1"). The main window stays locked: its track
    // menu, pictures frame and lists are disabled, and its toolbar stays hidden until the search
    // window is closed.
    f->lvResults_DblClick();
    EXPECT_EQ(w->Tid, QStringLiteral("1"));
    EXPECT_FALSE(w->mnuTrack->menuAction()->isEnabled());
    EXPECT_FALSE(w->fraPics->isEnabled());
    EXPECT_FALSE(w->lvArtistView->isEnabled());
    EXPECT_FALSE(w->lvTrackView->isEnabled());
    EXPECT_FALSE(w->tb1->isVisibleTo(w.get()));
    f->cmdClose->click();
    EXPECT_TRUE(w->mnuTrack->menuAction()->isEnabled());
}

TEST_F(SearchWindowTest, QuickSearchOpensWithTheMatches)
{
    // With no search window open, Return in the quick-search box creates one, copies the text into
    // the track criterion and searches.
    w->txtQSearch->setText(QStringLiteral("other"));
    QTest::keyClick(w->txtQSearch, Qt::Key_Return);
    frmSearch *f = w->findChild<frmSearch *>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->txtTrack->text(), QStringLiteral("other"));
    ASSERT_EQ(f->lvResults.count(), 1);
    EXPECT_EQ(f->lvResults.text(0, f->SITrack), QStringLiteral("Other"));
}

TEST_F(SearchWindowTest, LoadedHiddenThenShownNamesTheListsOfNow)
{
    // SearchWindow() loads the window without showing it; the artist combo then holds its first
    // item and Alpha.
    frmSearch *f = w->SearchWindow();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->cmbArtist->count(), 2);
    f->cmbArtist->setCurrentIndex(1);
    // A second artist is added while the window is hidden; showing it must rebuild the list with
    // three items and keep Alpha, ID 1, selected.
    w->Aid = QStringLiteral("2");
    w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("3"));
    w->ArtistAdd(QStringLiteral("Aardvark"));
    w->mnuSearch_Click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->cmbArtist->count(), 3);
    EXPECT_EQ(f->cmbArtist->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(f->cmbArtist->currentData().toString(), QStringLiteral("1"));
}

TEST_F(SearchWindowTest, LinesOfTheTextBoxesAreCRLF)
{
    frmSearch *f = w->SearchWindow();
    // A line break typed as LF in the lyrics box is stored in the criteria as CR LF after the
    // search.
    f->txtLyrics->setPlainText(QStringLiteral("one\ntwo"));
    f->cmdSearch->click();
    EXPECT_EQ(f->Crit.lyrics, QStringLiteral("one\r\ntwo"));
}

// An icon theme that has a picture (plain magenta) for every name a
// toolbar could ask a theme for.
class MagentaTheme {
public:
    // Keeps the current theme paths and name for the destructor. It then writes a one-directory
    // theme under root, with a magenta 16x16 PNG for each listed icon name, and makes it the
    // current theme.
    explicit MagentaTheme(const QString &root)
    {
        m_paths = QIcon::themeSearchPaths();
        m_name = QIcon::themeName();
        const QString dir = root + QStringLiteral("/Magenta/16x16/actions");
        QDir().mkpath(dir);
        writeFile(root + QStringLiteral("/Magenta/index.theme"),
                  "[Icon Theme]\nName=Magenta\nDirectories=16x16/actions\n\n"
                  "[16x16/actions]\nSize=16\nType=Fixed\n");
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::magenta);
        for (const char *n : {"document-new", "document-open", "document-save", "media-playback-start",
                              "media-skip-backward", "media-playlist-shuffle", "media-playlist-repeat", "edit-find",
                              "view-list-details", "contact-new", "document-properties", "list-remove", "list-add",
                              "document-edit", "edit-delete", "edit-cut", "edit-copy", "edit-paste",
                              "media-playback-stop", "go-up", "go-down"})
            img.save(dir + u'/' + QLatin1String(n) + QStringLiteral(".png"));
        QIcon::setThemeSearchPaths({root});
        QIcon::setThemeName(QStringLiteral("Magenta"));
    }
    // Puts back the search paths and theme name the constructor saw, so the next round or test
    // runs under the previous theme.
    ~MagentaTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QStringList m_paths;
    QString m_name;
};

// Every button of the toolbar shows a picture of the program's own.
void expectOwnPictures(QToolBar *tb)
{
    // Each button's icon is drawn at 16x16 and converted to ARGB32 so that pixels compare by
    // colour. A picture counts as drawn if any pixel is not fully transparent. It counts as the
    // theme's if every pixel is magenta, which is what MagentaTheme installs.
    SCOPED_TRACE(tb->window()->objectName().toStdString());
    int buttons = 0;
    for (QAction *a : tb->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        SCOPED_TRACE(a->toolTip().toStdString());
        const QImage img = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull()) << "no picture";
        bool drawn = false, theirs = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                drawn = drawn || c.alpha() > 0;
                theirs = theirs && c == QColor(Qt::magenta);
            }
        EXPECT_TRUE(drawn) << "a blank picture";
        EXPECT_FALSE(theirs) << "the desktop theme's picture";
    }
    // Guards against an empty toolbar passing the loop without checking anything.
    EXPECT_GT(buttons, 0);
}

TEST_F(SearchWindowTest, EveryToolbarButtonShowsTheProgramsOwnPictureWhateverTheTheme)
{
    // Runs once with no icon theme and once with the magenta theme. The main window is rebuilt
    // after the theme is set, so its icons are made under that theme.
    for (bool theme : {false, true}) {
        SCOPED_TRACE(theme ? "a theme with every picture" : "no icon theme");
        std::unique_ptr<MagentaTheme> magenta;
        if (theme)
            magenta = std::make_unique<MagentaTheme>(path(QStringLiteral("icons")));
        else
            QIcon::setThemeName(QString());
        // The old window goes first, together with any search window it owns, before a new one is
        // built; the new one has TF set but none of the fixture's data.
        w.reset();
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->show();
        expectOwnPictures(w->tb1);
        frmSearch *f = open();
        ASSERT_TRUE(f);
        expectOwnPictures(f->tb1);
    }
}

// The search, statistics, help and add-tracks windows open centred on the
// window that opened them, and whole on the screen when that one is off in
// a corner.
TEST_F(SearchWindowTest, WindowsOpenCentredOnTheirOpenerAndWholeOnTheScreen)
{
    const QRect screen = w->screen()->availableGeometry();
    // A placed window must be visible and inside the screen's available area, and its top-left
    // must equal windowplace::centredOn for its size, its opener's frame and the screen.
    auto expectPlaced = [&](QWidget *win, const QWidget *opener) {
        ASSERT_TRUE(win);
        SCOPED_TRACE(win->objectName().toStdString());
        EXPECT_TRUE(win->isVisible());
        const QRect r = win->frameGeometry();
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        const QRect o = opener->frameGeometry();
        const QRect want = windowplace::centredOn(r.size(), o, screen);
        EXPECT_EQ(r.topLeft(), want.topLeft());
    };
    // The main window's size is capped at the screen, so it fits whole when centred.
    const QSize size(std::min(760, screen.width()), std::min(560, screen.height()));
    // Two positions: centred on the screen, and with the top-left a third of the size in from the
    // bottom-right corner, so most of the main window lies off the screen.
    for (const QPoint at : {screen.center() - QPoint(size.width() / 2, size.height() / 2),
                            screen.bottomRight() - QPoint(size.width() / 3, size.height() / 3)}) {
        SCOPED_TRACE(at.x());
        w->move(at);
        w->resize(size);
        QApplication::processEvents();

        w->mnuToolsStats_Click();
        expectPlaced(w->StatsWindow, w.get());
        // Opened again, it stays where it is.
        const QPoint stats = w->StatsWindow->pos();
        w->StatsWindow->hide();
        w->move(at + QPoint(10, 10));
        w->mnuToolsStats_Click();
        EXPECT_EQ(w->StatsWindow->pos(), stats);
        w->move(at);
        // Both pointers are cleared after the delete, so the next round's menu click builds and
        // places a new statistics window.
        delete w->StatsWindow;   // the next round opens a new one
        w->StatsWindow = nullptr;
        w->Stats = nullptr;

        w->mnuContents_Click();
        expectPlaced(frmHelp::current(), w.get());
        frmHelp::current()->close();
        // Runs the help window's deferred deletion so that the next round's help is a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        frmSearch *f = open();
        expectPlaced(f, w.get());
        f->mnuSearchAdd->trigger();
        // The add-tracks picker is looked up under the main window but must be centred on the
        // search window, which opened it.
        auto *picker = w->findChild<frmT2S *>();
        expectPlaced(picker, f);
        if (picker)
            picker->close();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Esc puts the statistics and help windows away, as it closes the dialogs.
TEST_F(SearchWindowTest, EscPutsTheStatisticsAndHelpWindowsAway)
{
    // Pairs each window's name with a function that opens it and returns it; both tests run the
    // same Esc check.
    const std::pair<const char *, std::function<QWidget *()>> windows[] = {
        {"statistics", [this] { w->mnuToolsStats_Click(); return static_cast<QWidget *>(w->StatsWindow); }},
        {"help", [this] { w->mnuContents_Click(); return static_cast<QWidget *>(frmHelp::current()); }},
    };
    for (const auto &[name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget *win = open();
        ASSERT_TRUE(win);
        // Waits until the window is active, so the key reaches it.
        ASSERT_TRUE(QTest::qWaitFor([win] { return QApplication::activeWindow() == win; }));
        QWidget *focus = QApplication::focusWidget();
        // Sends Esc to the focused widget when it belongs to that window, otherwise to the window
        // itself.
        QTest::keyClick(focus && focus->window() == win ? focus : win, Qt::Key_Escape);
        EXPECT_FALSE(win->isVisible());
    }
    // The statistics window is only hidden: its table lives on.
    EXPECT_TRUE(w->StatsWindow);
    // After the deferred deletes, the help window no longer exists, while the statistics window is
    // still kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmHelp::current());
}

// The genre box's first item (no genre) and its last genre are written to a
// saved search and read back into the box as they were.
TEST_F(SearchWindowTest, ASavedSearchKeepsTheGenreAtEitherEndOfItsRange)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    // The genre combo's last index must be 151; the first and last indexes are the two ends
    // tested.
    const int last = f->cmbGenre->count() - 1;
    ASSERT_EQ(last, 151);
    for (const int genre : {0, last}) {
        SCOPED_TRACE(genre);
        const QString file = path(QStringLiteral("genre%1.rls").arg(genre));
        f->cmbGenre->setCurrentIndex(genre);
        prompts.answerSaveFile(file);
        f->mnuFileExport->trigger();
        PWAD saved(QStringLiteral("RVLS"));
        // The export is a PWAD file whose GENRE lump holds the combo index as decimal text, "0" or
        // "151".
        EXPECT_EQ(saved.ReadLumpByName(file, QStringLiteral("GENRE")), QByteArray::number(genre));

        // Moves the combo to the opposite end before importing, so the import's restoring of the
        // saved index is visible.
        f->cmbGenre->setCurrentIndex(genre == 0 ? last : 0);
        prompts.answerOpenFile(file);
        f->mnuFileImport->trigger();
        EXPECT_EQ(f->cmbGenre->currentIndex(), genre);
        EXPECT_EQ(f->cmbGenre->currentText(), f->cmbGenre->itemText(genre));
    }
}

} // namespace

namespace {

TEST_F(SearchWindowTest, TagWindowOnlyWhileTheMainWindowShowsATrack)
{
    frmSearch *f = open();
    ASSERT_TRUE(f);
    QString shown;
    // Records the name of any modal dialog and closes it. It runs from a zero-delay timer, so it
    // fires inside the dialog's own event loop and the trigger can return.
    auto closeModal = [&shown] {
        if (QWidget *d = QApplication::activeModalWidget()) {
            shown = d->objectName();
            d->close();
        }
    };
    w->fraInfoVisible = false;
    QTimer::singleShot(0, closeModal);
    f->mnuFileTag->trigger();
    // If no dialog opened, the pending timer fires here and finds nothing, so it cannot close a
    // later dialog; the empty name shows the Tag item did nothing while the main window showed no
    // track.
    QApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());

    f->txtTrack->setText(QStringLiteral("love"));
    f->cmdSearch->click();
    // Playing the result makes the main window show a track info frame, after which the Tag item
    // opens the modal window named frmTag.
    f->lvResults_DblClick();
    ASSERT_TRUE(w->fraInfoVisible);
    QTimer::singleShot(0, closeModal);
    f->mnuFileTag->trigger();
    EXPECT_EQ(shown, QStringLiteral("frmTag"));
}

} // namespace
