/*
 * Tests the track picker opened from the search window, the batch chooser, the statistics window's
 * play-search command and the search window's keys and toolbar. SetUp builds a shown main window
 * with batches Party, Empty and Big at positions 1-3 (BIDs 2, 5, 9) and artists Alpha, Beta and
 * Gamma, with Beta holding 1024 tracks. Tests drive the windows through their handlers and QTest
 * input. Modal windows are reached from zero-delay timers that run inside the modal loop.
 */
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "catalogue/modGenres.h"
#include "platform/ScriptedMediaPlayer.h"
#include "search/frmBOO.h"
#include "search/frmSearch.h"
#include "search/frmT2S.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

class PickerWindowTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        // Batches at positions 1-3 with BIDs 2, 5, 9.
        const char *batches[][3] = {{"2", "Party", "{1_1}{1_2}"}, {"5", "Empty", ""}, {"9", "Big", ""}};
        for (int i = 0; i < 3; ++i) {
            w->CF.SetValue(QStringLiteral("BID%1").arg(i + 1), QString::fromLatin1(batches[i][0]));
            w->CF.SetValue(QStringLiteral("BN") + batches[i][0], QString::fromLatin1(batches[i][1]));
            w->CF.SetValue(QStringLiteral("BC") + batches[i][0], QString::fromLatin1(batches[i][2]));
        }
        // Big's contents are replaced with 1024 copies of {1_1}, so its count needs a thousands
        // separator in the chooser ("Big (1,024)").
        w->CF.SetValue(QStringLiteral("BC9"), QStringLiteral("{1_1}").repeated(1024));
        w->CF.SetValue(QStringLiteral("Batches"), QStringLiteral("3"));
        artist(QStringLiteral("Alpha"), {QStringLiteral("One"), QStringLiteral("Two")});
        QStringList many;
        for (int t = 1; t <= 1024; ++t)
            many << QStringLiteral("Song %1").arg(t);
        artist(QStringLiteral("Beta"), many);
        artist(QStringLiteral("Gamma"), {QStringLiteral("Last")});
        // BLCheck runs only after every batch key and artist is in place.
        w->BLCheck();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    // Uses NextAID as the new artist's AID and then bumps it, so Alpha gets 1, Beta 2 and Gamma 3.
    // Every track gets genre 17, date 1999 and the same added value, which the double-click test
    // reads back.
    void artist(const QString &name, const QStringList &tracks)
    {
        const QString aid = w->CF.GetValue(QStringLiteral("NextAID"));
        w->Aid = aid;
        w->ArtistAdd(name);
        w->CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        for (const QString &t : tracks)
            w->TrackAdd(aid, t, QString(), QString(), QStringLiteral("17"), QStringLiteral("1999"), QString(),
                        QString(), QStringLiteral("2024/02/02"));
    }
    // Returns -1 when no row has that name.
    int artistRow(frmT2S &p, const QString &name)
    {
        for (int r = 0; r < p.lvA.count(); ++r)
            if (p.lvA.text(r) == name)
                return r;
        return -1;
    }
    // Each result row as "artist/track", so whole lists and their order compare in one
    // expectation.
    QStringList results(frmSearch &f) const
    {
        QStringList out;
        for (int r = 0; r < f.lvResults.count(); ++r)
            out << f.lvResults.text(r) + u'/' + f.lvResults.text(r, f.SITrack);
        return out;
    }
    // Every named control inside the client area and clear of the others.
    static void expectPlaced(QWidget *win, const QList<QWidget *> &controls)
    {
        for (QWidget *c : controls) {
            EXPECT_TRUE(win->rect().contains(c->geometry())) << c->objectName().toStdString();
            for (QWidget *o : controls) {
                if (o != c) {
                    EXPECT_FALSE(c->geometry().intersects(o->geometry()))
                        << c->objectName().toStdString() << " " << o->objectName().toStdString();
                }
            }
        }
    }
    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
};

TEST_F(PickerWindowTest, PickerListsAndLayout)
{
    frmSearch *f = w->SearchWindow();
    f->mnuSearchAdd_Click();
    frmT2S *p = f->m_picker;
    ASSERT_TRUE(p);
    EXPECT_EQ(p->objectName(), QStringLiteral("frmT2S"));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Add Tracks to Search"));
    EXPECT_EQ(p->parentWidget(), w.get());
    // Shown again: the same window, only raised.
    f->mnuSearchAdd_Click();
    EXPECT_EQ(w->findChildren<frmT2S *>().size(), 1);
    // The picker's artist list mirrors the main list's name, track count, AID and added columns.
    ASSERT_EQ(p->lvA.count(), w->lvArtist.count());
    for (int r = 0; r < p->lvA.count(); ++r)
        EXPECT_EQ(p->lvA.cells(r), (QStringList{w->lvArtist.text(r), w->lvArtist.text(r, w->SIATracks),
                                               w->lvArtist.text(r, w->SIAID), w->lvArtist.text(r, w->SIAAdded)}));
    // Row 0 is current but not highlighted, and no tracks load until an artist is chosen.
    EXPECT_EQ(p->lvA.currentRow(), 0);
    EXPECT_FALSE(p->lvA.isHighlighted(0));
    EXPECT_EQ(p->lvT.count(), 0);

    // The rule at the design size and at a small one; no size below nothing.
    struct Size {
        int w, h;
    };
    for (const Size &sz : {Size{726, 288}, Size{300, 120}, Size{20, 10}}) {
        p->resize(sz.w, sz.h);
        p->Form_Resize();
        // Sizes are scaled by 15, as in the code under test. At 726x288, W is 10890 and lw is
        // 10890/2 - 180 = 5265, giving a width of 351. H is 4320 and lh is 4080, giving a height
        // of 272. The track list starts at x (5265 + 240)/15 = 367.
        const int W = p->width() * 15, H = p->height() * 15;
        const int lw = std::max(0, W / 2 - 180), lh = std::max(0, H - 240);
        EXPECT_EQ(p->lvAView->geometry(), QRect(8, 8, lw / 15, lh / 15)) << sz.w;
        EXPECT_EQ(p->lvTView->geometry(), QRect((lw + 240) / 15, 8, lw / 15, lh / 15)) << sz.w;
        // At 20x10 both sizes floor at 0, so the overlap check is skipped for the empty
        // rectangles.
        if (lw > 0 && lh > 0)
            expectPlaced(p, {p->lvAView, p->lvTView});
    }
    // A click on the row that is current already chooses that artist.
    p->resize(726, 288);
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    // Row 0 is already current, so this click must choose the artist through the click itself, not
    // through a row change.
    const QRect first = p->lvAView->visualRect(p->lvA.index(0, 0));
    QTest::mouseClick(p->lvAView->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(p->lvA.currentRow(), 0);
    EXPECT_EQ(p->lvT.count(), p->lvA.text(0, frmT2S::AITracks).toInt());
    EXPECT_GT(p->lvT.count(), 0);
    EXPECT_EQ(p->lvAView->columnWidth(0), 2568 / 15);
    EXPECT_EQ(p->lvTView->columnWidth(2), 2500 / 15);
}

TEST_F(PickerWindowTest, DoubleClicksAppendTheTrackOfTheArtistListed)
{
    frmSearch *f = w->SearchWindow();
    // With the clear box unticked, each double click appends a result instead of replacing the
    // list.
    f->chkClear->setChecked(false);
    f->mnuSearchAdd_Click();
    frmT2S *p = f->m_picker;
    ASSERT_TRUE(p);
    const int beta = artistRow(*p, QStringLiteral("Beta"));
    p->lvA.setCurrentRow(beta);
    ASSERT_EQ(p->lvT.count(), 1024);
    EXPECT_EQ(p->lvT.text(1023), QStringLiteral("Song 1024"));
    EXPECT_EQ(p->lvT.currentRow(), 0);
    EXPECT_FALSE(p->lvT.isHighlighted(0));
    p->lvT.setCurrentRow(1023);
    // The same track added twice gives two rows, and the title counts 2 results.
    p->lvT_DblClick();
    p->lvT_DblClick();
    EXPECT_EQ(results(*f), (QStringList{"Beta/Song 1024", "Beta/Song 1024"}));
    const QStringList row = f->lvResults.cells(0);
    EXPECT_EQ(row.at(f->SITID), QStringLiteral("1024"));
    EXPECT_EQ(row.at(f->SIGenre), GenreName(17));
    EXPECT_EQ(row.at(f->SIDate), QStringLiteral("1999"));
    EXPECT_EQ(row.at(f->SITAdded), QStringLiteral("2024/02/02"));
    EXPECT_EQ(row.at(f->SIAAdded), p->lvA.text(beta, frmT2S::AIAdded));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Search Database (2 result(s), 0 removed)"));

    // Keys move the artist: its tracks follow at once.
    p->show();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    p->lvAView->setFocus();
    // The next artist's tracks must load from the key press alone, and a double click then adds
    // its first track.
    QTest::keyClick(p->lvAView, Qt::Key_Down);
    const int next = p->lvA.currentRow();
    ASSERT_NE(next, beta);
    EXPECT_EQ(p->lvT.count(), p->lvA.text(next, frmT2S::AITracks).toInt());
    p->lvT_DblClick();
    EXPECT_EQ(results(*f).last(), p->lvA.text(next) + u'/' + p->lvT.text(0));

    // The search window's unload takes the picker with it.
    f->close();
    // Flushes deferred deletes so that a picker deleted along with the search window is really
    // gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<frmT2S *>().isEmpty());
}

TEST_F(PickerWindowTest, ChooserEntriesPickAndSetting)
{
    // BOO 1 makes the chooser open with its box ticked.
    w->BOO = 1;
    {
        frmBOO c(*w);
        EXPECT_EQ(c.objectName(), QStringLiteral("frmBOO"));
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Select Batch to Play"));
        EXPECT_EQ(c.size(), QSize(8292 / 15, 6732 / 15));
        EXPECT_EQ(c.lstBatches->geometry(), QRect(8, 8, 8052 / 15, 6132 / 15));
        // Its caption whole, below the list.
        EXPECT_EQ(c.chkBOO->pos(), QPoint(8, 6360 / 15));
        EXPECT_GE(c.chkBOO->width(), c.chkBOO->sizeHint().width());
        EXPECT_GE(c.chkBOO->height(), c.chkBOO->sizeHint().height());
        EXPECT_EQ(c.chkBOO->text(), QStringLiteral("&Show when opening file"));
        expectPlaced(&c, {c.lstBatches, c.chkBOO});
        ASSERT_EQ(c.lstBatches->count(), 3);
        EXPECT_EQ(c.lstBatches->item(0)->text(), QStringLiteral("Party (2)"));
        EXPECT_EQ(c.lstBatches->item(1)->text(), QStringLiteral("Empty (0)"));
        // Each entry is "name (count)", with the count using a thousands separator.
        EXPECT_EQ(c.lstBatches->item(2)->text(), QStringLiteral("Big (1,024)"));
        EXPECT_TRUE(c.chkBOO->isChecked());
        c.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
        // Taking the focus picks nothing; Return picks the highlighted row.
        c.lstBatches->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(w->BOOn, 0);
        EXPECT_TRUE(c.isVisible());
        // Return on row 0 picks position 1, closes the chooser and saves the ticked setting as
        // "1".
        QTest::keyClick(c.lstBatches, Qt::Key_Return);
        EXPECT_FALSE(c.isVisible());
        EXPECT_EQ(w->BOOn, 1);
        EXPECT_EQ(settings.get(QStringLiteral("BatchesOnOpen")), QStringLiteral("1"));
    }
    // Closed unticked with nothing chosen.
    w->BOOn = 0;
    frmBOO c(*w);
    c.show();
    c.chkBOO->setChecked(false);
    c.close();
    EXPECT_EQ(w->BOOn, 0);
    EXPECT_EQ(w->BOO, 0);
    EXPECT_EQ(settings.get(QStringLiteral("BatchesOnOpen")), QStringLiteral("0"));
}

// The first row starts highlighted; the arrows, Home, End and the page keys
// move the highlight over every batch and pick nothing; Return, Enter and
// Space pick the highlighted batch; Escape picks none.
TEST_F(PickerWindowTest, ChooserKeysMoveTheHighlightAndPickIt)
{
    using K = Qt::Key;
    // PageDown from row 0 lands on row 3 because there are only three rows, and Up at row 0 stays
    // there. Each case uses a new chooser with BOO set to 1.
    const struct {
        std::vector<K> moves;   // the chooser stays open through these
        K last;
        int picked;             // BOOn after the last key; 0: none
    } cases[] = {
        {{}, Qt::Key_Return, 1},
        {{}, Qt::Key_Enter, 1},
        {{}, Qt::Key_Space, 1},
        {{Qt::Key_Down}, Qt::Key_Return, 2},
        {{Qt::Key_Down, Qt::Key_Down}, Qt::Key_Enter, 3},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, Qt::Key_Space, 2},
        {{Qt::Key_Up}, Qt::Key_Return, 1},
        {{Qt::Key_End}, Qt::Key_Return, 3},
        {{Qt::Key_End, Qt::Key_Home}, Qt::Key_Return, 1},
        {{Qt::Key_PageDown}, Qt::Key_Return, 3},
        {{Qt::Key_End, Qt::Key_PageUp}, Qt::Key_Space, 1},
        {{Qt::Key_Down}, Qt::Key_Escape, 0},
        {{}, Qt::Key_Escape, 0},
    };
    for (const auto &c : cases) {
        QStringList keys;
        for (K k : c.moves)
            keys << QKeySequence(k).toString();
        keys << QKeySequence(c.last).toString();
        SCOPED_TRACE(keys.join(u' ').toStdString());
        w->BOOn = 0;
        w->BOO = 1;
        frmBOO d(*w);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), d.lstBatches);
        EXPECT_EQ(d.lstBatches->currentRow(), 0);
        EXPECT_TRUE(d.lstBatches->item(0)->isSelected());
        for (K k : c.moves) {
            QTest::keyClick(d.lstBatches, k);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(w->BOOn, 0);
            // The highlight is the one row shown selected.
            EXPECT_EQ(d.lstBatches->selectedItems(), QList<QListWidgetItem *>{d.lstBatches->currentItem()});
        }
        QTest::keyClick(d.lstBatches, c.last);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(w->BOOn, c.picked);
        // A pick ends the dialog as accepted, and Escape ends it as rejected.
        EXPECT_EQ(d.result(), c.picked ? QDialog::Accepted : QDialog::Rejected);
        // Every way out keeps the box's setting.
        EXPECT_EQ(settings.get(QStringLiteral("BatchesOnOpen")), QStringLiteral("1"));
    }
}

// A click or a double click on a row picks that row; a click below the rows
// picks nothing.
TEST_F(PickerWindowTest, ChooserClicksPickTheRowClicked)
{
    // The trace value is row*10 + twice; for example, 21 is a double click on row 2.
    const struct {
        int row;   // -1: below the last row
        bool twice;
        int picked;
    } cases[] = {{1, false, 2}, {2, true, 3}, {0, false, 1}, {-1, false, 0}, {-1, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row * 10 + c.twice);
        w->BOOn = 0;
        frmBOO d(*w);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QListWidget *l = d.lstBatches;
        const QRect last = l->visualItemRect(l->item(l->count() - 1));
        // For row -1 the click lands 20 pixels below the last row's bottom edge, centred on that
        // row horizontally.
        const QPoint at = c.row >= 0 ? l->visualItemRect(l->item(c.row)).center()
                                     : QPoint(last.center().x(), last.bottom() + 20);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        if (c.twice) {   // the rest of a double click
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(w->BOOn, c.picked);
        // The chooser closes exactly when a row was picked, and the pick is the row's position,
        // row + 1.
        EXPECT_EQ(d.isVisible(), c.picked == 0);
    }
}

// Shown while a database opens (the busy pointer up), the chooser has the
// normal pointer; the busy one comes back after it.
TEST_F(PickerWindowTest, ChooserHasTheNormalPointer)
{
    // The busy state puts up the wait cursor as an override. The timer records the shape shown
    // over the chooser: the override if one is set, otherwise the chooser's own cursor.
    w->SetBusy(true);
    Qt::CursorShape over = Qt::WaitCursor;
    QTimer::singleShot(0, [&over] {
        auto *c = qobject_cast<frmBOO *>(QApplication::activeModalWidget());
        ASSERT_TRUE(c);
        over = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : c->cursor().shape();
        c->close();
    });
    w->cmdBOO_Click();
    EXPECT_EQ(over, Qt::ArrowCursor);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Leaving the busy state removes the override altogether rather than leaving an arrow override
    // behind.
    w->SetBusy(false);
    EXPECT_FALSE(QApplication::overrideCursor());
}

// After the pick, BOOn is back to 0. The play-batch combo selects index 3 for position 3, and the
// search window is loaded and shown.
TEST_F(PickerWindowTest, ChooserButtonSelectsThePlayBatchByPosition)
{
    // A click on the third entry plays batch BID 9 ("Big") through the search window.
    QTimer::singleShot(0, [] {
        auto *c = qobject_cast<frmBOO *>(QApplication::activeModalWidget());
        ASSERT_TRUE(c);
        QTest::mouseClick(c->lstBatches->viewport(), Qt::LeftButton, {},
                          c->lstBatches->visualItemRect(c->lstBatches->item(2)).center());
    });
    w->cmdBOO_Click();
    EXPECT_EQ(w->cmbPlayBatch->currentIndex(), 3);
    EXPECT_EQ(w->BOOn, 0);
    ASSERT_TRUE(w->SearchLoaded());
    EXPECT_TRUE(w->SearchWindow()->isVisible());
}

TEST_F(PickerWindowTest, StatisticsCommandLoadsTheSearchWindowAndOpensIt)
{
    w->LoadStatsWindow();
    auto *st = dynamic_cast<frmStats *>(w->Stats);
    ASSERT_TRUE(st);
    // A row naming artist Gamma and track Last is added to the statistics list. The search window
    // must not exist until the command runs.
    st->lvStats.addRow(QStringList{"Songs", "Y", "Gamma", "Last", "3", "1", "1", "", "a", "t"});
    ASSERT_FALSE(w->SearchLoaded());
    EXPECT_TRUE(st->mnuPlaySearch->isEnabled());
    st->mnuPlaySearch->trigger();
    ASSERT_TRUE(w->SearchLoaded());
    frmSearch *f = w->SearchWindow();
    EXPECT_TRUE(f->isVisible());
    // The search window opens locked, with just that track as its result.
    EXPECT_TRUE(w->SearchLocked);
    EXPECT_EQ(results(*f), QStringList{"Gamma/Last"});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Search Database (1 result(s), 0 removed)"));
}

// Ctrl+D pressed in the track text box acts on the results: the text stays "abc", and the first
// row moves to row 1 with the current row following it.
TEST_F(PickerWindowTest, WindowKeysWinOverTheTextBoxes)
{
    w->mnuSearch_Click();
    frmSearch *f = w->SearchWindow();
    f->cmbArtist->setCurrentIndex(0);
    f->txtFilename->setText(QStringLiteral("*"));
    f->cmdSearch_Click();
    ASSERT_GE(f->lvResults.count(), 3);
    f->lvResults.setCurrentRow(0);
    const QString first = f->lvResults.text(0, f->SITID);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->txtTrack->setFocus();
    f->txtTrack->setText(QStringLiteral("abc"));
    f->txtTrack->setCursorPosition(0);
    QTest::keyClick(f->txtTrack, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f->txtTrack->text(), QStringLiteral("abc"));
    EXPECT_EQ(f->lvResults.text(1, f->SITID), first);
    EXPECT_EQ(f->lvResults.currentRow(), 1);
    // After a header click toolbar buttons 8 and 9 do nothing; 4 and 6 never do.
    f->lvResults_ColumnClick(f->SITrack);
    const QStringList sorted = results(*f);
    f->lvResults.setCurrentRow(1);
    for (int b : {4, 6, 8, 9})
        f->tb1_ButtonClick(b);
    EXPECT_EQ(results(*f), sorted);
    f->tb1_ButtonClick(10);
    EXPECT_EQ(f->lvResults.count(), sorted.size() - 1);
}

} // namespace
