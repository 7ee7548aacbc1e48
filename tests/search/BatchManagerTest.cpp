// The batch manager over batches A, B, C (positions 1-3, BIDs 3, 7, 8) with
// track 1/1 selected in the main window: each command's keys (and no
// others), the two lists, the buttons, the clipboard's batch positions and
// the batch invariant; then the compact window, damaged stores and the
// window's geometry.
#include "BatchFixture.h"
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "platform/ScriptedMediaPlayer.h"
#include "search/frmBatchT.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Fixture for the batch manager tests. Each test starts from the window built by fresh(). It
// checks what the manager shows and what it writes to the main window's store CF.
class BatchManagerTest : public Headless {
protected:
    // The scripted player factory is installed before fresh() builds the main window, so that
    // window is built with the factory already in place.
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        fresh();
    }
    void TearDown() override
    {
        // The manager is built from *w in open(), so it is destroyed first. Only after both
        // windows are gone is the factory unset and the headless base torn down.
        f.reset();
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    // Builds a new main window with artist Alpha (AID 1) and its track 1 "Love Song", with both
    // rows current. withBatches writes batches A, B and C. selected sets fraInfoVisible, which
    // decides between the full and the compact manager. Any earlier manager is dropped first
    // because it was built on the window being replaced.
    void fresh(bool withBatches = true, bool selected = true)
    {
        f.reset();
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w->Aid = QStringLiteral("1");
        w->ArtistAdd(QStringLiteral("Alpha"));
        w->TrackAdd(QStringLiteral("1"), QStringLiteral("Love Song"), QString(), QString(), QStringLiteral("1"),
                    QString(), QString(), QString(), QString());
        // If TrackAdd left the track list empty, a row is added by hand so that setCurrentRow(0)
        // has a row to select.
        if (w->lvTrack.count() == 0)
            w->lvTrack.addRow(QStringLiteral("Love Song"));
        w->lvArtist.setCurrentRow(0);
        w->lvTrack.setCurrentRow(0);
        // Aid and Tid are set again after the rows are made current, so the selected track is 1/1
        // whatever the row changes did.
        w->Aid = QStringLiteral("1");
        w->Tid = QStringLiteral("1");
        w->fraInfoVisible = selected;
        // PlayMode is left at ThisArtist so the first test can see that opening the manager resets
        // it to None.
        w->PlayMode = PlayMode::ThisArtist;
        if (withBatches) {
            // BID1..BID3 map positions 1-3 to BIDs 3, 7 and 8. BN holds each batch's name and BC
            // its contents as {artist_track} entries. B holds {1_1} twice plus {2_2}, so it counts
            // 3. C is empty and counts 0. NextBID 9 is one above the highest BID.
            const char *const keys[][2] = {
                {"Batches", "3"},   {"NextBID", "9"},   {"BID1", "3"},        {"BID2", "7"},
                {"BID3", "8"},      {"BN3", "A"},       {"BN7", "B"},         {"BN8", "C"},
                {"BC3", "{1_1}"},   {"BC7", "{1_1}{2_2}{1_1}"}, {"BC8", ""},  {"BA3", "2024/01/01 10:00:00"},
                {"BA7", "2024/01/02 10:00:00"}, {"BA8", "2024/01/03 10:00:00"},
            };
            for (const auto &k : keys)
                w->CF.SetValue(QString::fromLatin1(k[0]), QString::fromLatin1(k[1]));
        } else {
            // With no batches, only NextBID is written, so the first new batch gets BID 1 (checked
            // in the empty-database test).
            w->CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("1"));
        }
        // The clipboard remembers positions 1 and 3.
        w->ClipBatch.fill(0);
        // Slots 1 and 2 hold positions; slots 0 and 3 stay zero from the fill. The commands must
        // renumber these positions as batches move or go.
        w->ClipBatch[1] = 1;
        w->ClipBatch[2] = 3;
    }
    // Builds the manager on the current main window. Its constructor does the loading that the
    // first test checks.
    void open() { f = std::make_unique<frmBatchT>(*w); }
    // Collects one column of every row, top to bottom, so whole lists compare in one expectation.
    static QStringList column(const ReportList &l, int col)
    {
        QStringList out;
        for (int r = 0; r < l.count(); ++r)
            out << l.text(r, col);
        return out;
    }
    // One digit per button in the fixed order Up, Down, Add, NewB, DelB, Remove, RemAll, with '1'
    // meaning enabled. For example, "0111111" is only Up disabled, as when the first row is
    // current.
    QString buttons() const
    {
        QString out;
        for (QPushButton *b : {f->cmdUp, f->cmdDown, f->cmdAdd, f->cmdNewB, f->cmdDelB, f->cmdRemove, f->cmdRemAll})
            out += b->isEnabled() ? u'1' : u'0';
        return out;
    }
    // Only slots 1-3 of ClipBatch are compared; slot 0 is not part of the result.
    QVector<int> clip() const { return {w->ClipBatch[1], w->ClipBatch[2], w->ClipBatch[3]}; }

    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
    std::unique_ptr<frmBatchT> f;
};

// The count column is 1 for A, 3 for B and 0 for C. B's duplicate {1_1} counts twice. Only A and B
// hold track 1_1, so lvBatch lists just those. Row 0 is current, so Up is the one disabled button.
TEST_F(BatchManagerTest, LoadsEveryBatchAndThoseHoldingTheTrack)
{
    open();
    EXPECT_EQ(f->objectName(), QStringLiteral("frmBatchT"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Batches"));
    EXPECT_EQ(w->PlayMode, PlayMode::None);
    EXPECT_EQ(column(f->lvAll, 0), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(column(f->lvAll, 1), (QStringList{"1", "3", "0"}));
    EXPECT_EQ(column(f->lvAll, 2), (QStringList{"3", "7", "8"}));
    EXPECT_EQ(f->lvAll.text(1, 3), QStringLiteral("2024/01/02 10:00:00"));
    EXPECT_EQ(column(f->lvBatch, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(f->lvAll.currentRow(), 0);
    EXPECT_EQ(f->lblSel->text(), QStringLiteral("Selected track: Alpha - Love Song"));
    EXPECT_EQ(buttons(), QStringLiteral("0111111"));
    EXPECT_TRUE(f->fullLayout());
}

TEST_F(BatchManagerTest, CommandsKeepRowsPositionsAndClipboardInStep)
{
    using Map = QMap<QString, QString>;
    const QString gone = QStringLiteral("<gone>");
    // One row of the table below: the current lvAll row before the command, the queued answers,
    // the command, and everything expected after it.
    struct Case {
        const char *what;
        int row;                        // current lvAll row before
        std::function<void(ScriptedPrompts &)> answers;
        void (frmBatchT::*cmd)();
        // Each key whose value differs after the command. The value gone marks a key expected to
        // be absent. Deleting B at position 2 moves BID3's 8 into BID2 and drops B's three keys.
        Map changes;
        QStringList names, held;        // lvAll and lvBatch names after
        int current;
        // In the same digit order as buttons(). After a delete that leaves the current row last,
        // Down is disabled, giving "1011111".
        const char *buttons;
        // The clipboard positions follow the batches. Moving A down swaps positions 1 and 2, so
        // {1, 3} becomes {2, 3}. Moving C up turns 3 into 2. Deleting C, the batch at position 3,
        // clears that slot to 0.
        QVector<int> clip;
    } cases[] = {
        {"delete B", 1, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::Yes); }, &frmBatchT::cmdDelB_Click,
         Map{{"Batches", "2"}, {"BID2", "8"}, {"BID3", gone}, {"BN7", gone}, {"BC7", gone}, {"BA7", gone}},
         {"A", "C"}, {"A"}, 1, "1011111", {1, 2, 0}},
        {"delete refused", 1, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::No); }, &frmBatchT::cmdDelB_Click,
         Map{}, {"A", "B", "C"}, {"A", "B"}, 1, "1111111", {1, 3, 0}},
        {"delete the last", 2, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::Yes); }, &frmBatchT::cmdDelB_Click,
         Map{{"Batches", "2"}, {"BID3", gone}, {"BN8", gone}, {"BC8", gone}, {"BA8", gone}},
         {"A", "B"}, {"A", "B"}, 1, "1011111", {1, 0, 0}},
        {"move first down", 0, nullptr, &frmBatchT::cmdDown_Click, Map{{"BID1", "7"}, {"BID2", "3"}},
         {"B", "A", "C"}, {"A", "B"}, 1, "1111111", {2, 3, 0}},
        {"move last up", 2, nullptr, &frmBatchT::cmdUp_Click, Map{{"BID2", "8"}, {"BID3", "7"}},
         {"A", "C", "B"}, {"A", "B"}, 1, "1111111", {1, 2, 0}},
        {"add to an empty batch", 2, nullptr, &frmBatchT::cmdAdd_Click, Map{{"BC8", "{1_1}"}},
         {"A", "B", "C"}, {"A", "B", "C"}, 2, "1011111", {1, 3, 0}},
        {"add again", 0, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::OK); }, &frmBatchT::cmdAdd_Click, Map{},
         {"A", "B", "C"}, {"A", "B"}, 0, "0111111", {1, 3, 0}},
        {"remove from this batch", 0, nullptr, &frmBatchT::cmdRemove_Click, Map{{"BC3", ""}},
         {"A", "B", "C"}, {"B"}, 0, "0111111", {1, 3, 0}},
        {"remove from all", 0, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::Yes); },
         &frmBatchT::cmdRemAll_Click, Map{{"BC3", ""}, {"BC7", "{2_2}"}}, {"A", "B", "C"}, {}, 0, "0111100",
         {1, 3, 0}},
        {"remove from all refused", 0, [](ScriptedPrompts &p) { p.answerMessage(MsgAnswer::No); },
         &frmBatchT::cmdRemAll_Click, Map{}, {"A", "B", "C"}, {"A", "B"}, 0, "0111111", {1, 3, 0}},
    };
    // Every case starts from a new window and manager, so no case sees another's store, rows or
    // prompts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        open();
        f->lvAll.setCurrentRow(c.row);
        // Answers are queued before the command runs. The pending() check below confirms that the
        // command used each queued answer.
        if (c.answers)
            c.answers(prompts);
        const auto before = w->CF.map();
        // Changed is cleared so the check below sees only what this command set.
        w->Changed = false;
        (f.get()->*c.cmd)();
        EXPECT_EQ(changedKeys(before, w->CF), c.changes);
        // An empty text means the batch keys are still consistent with one another after the
        // command.
        EXPECT_EQ(batchInvariantFault(w->CF), QString());
        EXPECT_EQ(column(f->lvAll, 0), c.names);
        EXPECT_EQ(column(f->lvBatch, 0), c.held);
        EXPECT_EQ(f->lvAll.currentRow(), c.current);
        EXPECT_EQ(buttons(), QString::fromLatin1(c.buttons));
        EXPECT_EQ(clip(), c.clip);
        // Row r shows the batch at position r + 1, with its count.
        for (int r = 0; r < f->lvAll.count(); ++r) {
            const QString bid = w->CF.GetValue(QStringLiteral("BID") + QString::number(r + 1));
            EXPECT_EQ(f->lvAll.text(r, frmBatchT::SIBID), bid);
            EXPECT_EQ(f->lvAll.text(r, frmBatchT::SITracks),
                      QString::number(MainCore::BatchCount(w->CF.GetValue(QStringLiteral("BC") + bid))));
        }
        // Only the two refused cases expect Changed to stay false. "add again" also writes
        // nothing, but its name lacks "refused", so Changed is still expected true.
        const bool refused = c.changes.isEmpty() && QByteArray(c.what).contains("refused");
        EXPECT_EQ(w->Changed, !refused);
        EXPECT_EQ(prompts.pending(), 0);
        // The queued answers and recorded prompts are cleared so the next case starts with none.
        prompts.clear();
    }
}

TEST_F(BatchManagerTest, MessagesAndQuestions)
{
    // Row 0 is current, so every prompt below names batch A. A already holds the selected track,
    // so Add reports an error.
    open();
    prompts.answerMessage(MsgAnswer::OK);
    f->cmdAdd_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The batch 'A' already contains the track 'Alpha - Love Song'"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Add Error"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
    prompts.answerMessage(MsgAnswer::No);
    f->cmdDelB_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Are you sure you want to delete the selected batch 'A'?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Delete Batch"));
    EXPECT_EQ(prompts.last().buttons, MsgButtons::YesNo);
    prompts.answerMessage(MsgAnswer::No);
    f->cmdRemAll_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Are you sure you want to remove the selected track from all batches?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Remove From All Batches"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Question);
}

// Row 1 is B (BID 7), and B is also row 1 of lvBatch, so a rename must show in both lists. The
// count of 3 must survive. Each CR and LF becomes a space, so "a\r\nb" is stored as "a  b". An
// empty name and braces, equals sign, backslash, ampersand and markup are stored as typed.
TEST_F(BatchManagerTest, RenameStoresOneLineAndFollowsInBothLists)
{
    struct Case {
        const char *typed, *stored;
    } cases[] = {{"a\r\nb", "a  b"}, {"", ""}, {"{x}=\\&<b>", "{x}=\\&<b>"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        fresh();
        open();
        const auto before = w->CF.map();
        f->lvAll_AfterLabelEdit(1, QString::fromUtf8(c.typed));
        EXPECT_EQ(changedKeys(before, w->CF), (QMap<QString, QString>{{"BN7", QString::fromUtf8(c.stored)}}));
        EXPECT_EQ(f->lvAll.text(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(f->lvBatch.text(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(f->lvAll.text(1, frmBatchT::SITracks), QStringLiteral("3"));
        EXPECT_TRUE(w->Changed);
    }
}

TEST_F(BatchManagerTest, NewBatchOnAnEmptyDatabaseAndAfterADamagedNextBID)
{
    fresh(false);
    open();
    // With no batches, only New is enabled.
    EXPECT_EQ(buttons(), QStringLiteral("0001000"));
    prompts.answerInput(QStringLiteral("Batch 1"));
    f->cmdNewB_Click();
    // The suggested name is "Batch" followed by the batch count plus one, so "Batch 1" here and
    // "Batch 4" below with three batches.
    EXPECT_EQ(prompts.last().defaultText, QStringLiteral("Batch 1"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Enter new batch name:"));
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("Batches")), QStringLiteral("1"));
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BID1")), QStringLiteral("1"));
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("NextBID")), QStringLiteral("2"));
    EXPECT_EQ(f->lvAll.cells(0).mid(0, 3), (QStringList{"Batch 1", "0", "1"}));
    EXPECT_EQ(f->lvAll.currentRow(), 0);
    EXPECT_EQ(buttons(), QStringLiteral("0011100"));
    EXPECT_EQ(batchInvariantFault(w->CF), QString());

    // "NextBID" names B (damaged): the next free BID serves, none is overwritten.
    fresh();
    w->CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("7"));
    open();
    // An empty answer counts as a cancel, so the first New writes nothing.
    prompts.answerInput(QString());   // cancelled: nothing
    const auto before = w->CF.map();
    f->cmdNewB_Click();
    EXPECT_TRUE(changedKeys(before, w->CF).isEmpty());
    prompts.answerInput(QStringLiteral("D"));
    f->cmdNewB_Click();
    EXPECT_EQ(prompts.last().defaultText, QStringLiteral("Batch 4"));
    auto changes = changedKeys(before, w->CF);
    // BA9 is dropped from the comparison because its value is not fixed by this test.
    changes.remove(QStringLiteral("BA9"));
    EXPECT_EQ(changes, (QMap<QString, QString>{
                           {"Batches", "4"}, {"BID4", "9"}, {"BN9", "D"}, {"BC9", ""}, {"NextBID", "10"}}));
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BN7")), QStringLiteral("B"));
    EXPECT_EQ(column(f->lvAll, 0), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(f->lvAll.currentRow(), 0);
    EXPECT_EQ(batchInvariantFault(w->CF), QString());
}

// Without a selected track, the manager opens in its compact layout. The add-to-batch frame, Add
// and the selection label are hidden, lvBatch stays empty, and only Down, New and Delete are
// enabled.
TEST_F(BatchManagerTest, CompactWithoutASelectedTrack)
{
    fresh(true, false);
    open();
    EXPECT_FALSE(f->fullLayout());
    EXPECT_TRUE(f->fraBC->isHidden());
    EXPECT_TRUE(f->cmdAdd->isHidden());
    EXPECT_TRUE(f->lblSel->isHidden());
    EXPECT_EQ(f->cmdNewB->x(), 120 / 15);
    EXPECT_EQ(f->cmdDelB->x(), 2400 / 15);
    EXPECT_EQ(f->lvBatch.count(), 0);
    EXPECT_EQ(buttons(), QStringLiteral("0101100"));
}

// Odd stored batches list and count without a crash, and adding and
// removing keep the other text byte for byte.
TEST_F(BatchManagerTest, DamagedStoresListAndKeepTheirText)
{
    // A's contents carry text around its one entry. C loses its contents key. Batches claims a
    // fourth position that has no BID.
    w->CF.SetValue(QStringLiteral("BC3"), QStringLiteral("junk{1_1}x{"));
    w->CF.DeleteKey(QStringLiteral("BC8"));
    w->CF.SetValue(QStringLiteral("Batches"), QStringLiteral("4"));   // above the BID entries
    open();
    // The junk contents still count without a crash, and position 4 lists an empty BID with a
    // count of 0.
    EXPECT_EQ(column(f->lvAll, 1), (QStringList{"2", "3", "0", "0"}));
    EXPECT_EQ(column(f->lvAll, 2), (QStringList{"3", "7", "8", ""}));
    EXPECT_EQ(column(f->lvBatch, 0), (QStringList{"A", "B"}));
    f->lvAll.setCurrentRow(2);
    f->cmdAdd_Click();   // C's contents key is missing: empty contents
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BC8")), QStringLiteral("{1_1}"));
    f->lvBatch.setCurrentRow(0);
    f->cmdRemove_Click();
    // Removing the track takes out only the {1_1} entry, so the surrounding text is kept byte for
    // byte.
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BC3")), QStringLiteral("junkx{"));
    EXPECT_EQ(f->lvAll.text(0, 1), QStringLiteral("1"));
    // The contents key is deleted while the manager is still open, after it listed B as holding
    // the track.
    w->CF.DeleteKey(QStringLiteral("BC7"));   // B's contents lost: taking the track out leaves it empty
    ASSERT_EQ(f->lvBatch.text(f->lvBatch.currentRow()), QStringLiteral("B"));
    f->cmdRemove_Click();
    EXPECT_EQ(w->CF.GetValue(QStringLiteral("BC7")), QString());
    f->lvAll.setCurrentRow(3);
    const auto before = w->CF.map();
    // Row 3 has no batch behind it, so neither Add nor a rename may write anything.
    f->cmdAdd_Click();   // a position with no batch: nothing written
    f->lvAll_AfterLabelEdit(3, QStringLiteral("x"));
    EXPECT_TRUE(changedKeys(before, w->CF).isEmpty());
    // No key or value in the store may contain ConfigFile::NotFound.
    for (const QString &k : w->CF.map().keys())
        EXPECT_FALSE(k.contains(ConfigFile::NotFound) || w->CF.GetValue(k).contains(ConfigFile::NotFound)) << k.toStdString();
}

// BLCheck runs before the command. The zero-delay timer fires inside the manager's modal loop,
// creates "Fresh" and closes the manager. The play-batch combo then has five entries, with the new
// batch at index 4 and its count of 0.
TEST_F(BatchManagerTest, BatchesCommandOpensTheManagerAndRebuildsTheMenus)
{
    w->show();
    w->BLCheck();
    QTimer::singleShot(0, [this] {
        auto *dlg = qobject_cast<frmBatchT *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        prompts.answerInput(QStringLiteral("Fresh"));
        dlg->cmdNewB_Click();
        dlg->close();
    });
    w->mnuBatches_Click();
    ASSERT_EQ(w->cmbPlayBatch->count(), 5);
    EXPECT_EQ(w->cmbPlayBatch->itemText(4), QStringLiteral("Fresh (0)"));
}

// After a mixed run of commands the saved file reopens with the same
// batches, in the same order, with the same counts.
TEST_F(BatchManagerTest, SaveAndReopenKeepsBatchesOrderAndCounts)
{
    w->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Songs"));
    open();
    // D becomes position 4 (BID 9) and gets the track. B at position 2 is deleted, leaving A, C,
    // D. D then moves up to give A, D, C. Finally A is renamed with braces in its name.
    prompts.answerInput(QStringLiteral("D"));
    f->cmdNewB_Click();
    f->lvAll.setCurrentRow(3);
    f->cmdAdd_Click();
    f->lvAll.setCurrentRow(1);
    prompts.answerMessage(MsgAnswer::Yes);
    f->cmdDelB_Click();
    f->lvAll.setCurrentRow(2);
    f->cmdUp_Click();
    f->lvAll_AfterLabelEdit(0, QStringLiteral("A{1}"));
    const QStringList captions = w->BatchCaptions();
    EXPECT_EQ(captions, (QStringList{"A{1} (1)", "D (1)", "C (0)"}));
    // The manager is destroyed before saving, since it was built on the window that is about to
    // save and be reset.
    f.reset();

    const QString file = path(QStringLiteral("batches.rld"));
    w->SaveFile(file);
    QHash<QString, QString> ids;
    for (int i = 1; i <= 3; ++i)
        ids.insert(QStringLiteral("BID") + QString::number(i), w->CF.GetValue(QStringLiteral("BID") + QString::number(i)));
    w.reset();   // lets go of the file
    auto again = std::make_unique<frmMain>();
    // The reopened window uses its own TF path.
    again->TF = path(QStringLiteral("tf2"));
    again->OpenFile(file);
    EXPECT_EQ(again->BatchCaptions(), captions);
    for (int i = 1; i <= 3; ++i) {
        const QString key = QStringLiteral("BID") + QString::number(i);
        EXPECT_EQ(again->CF.GetValue(key), ids.value(key));
    }
    EXPECT_EQ(batchInvariantFault(again->CF), QString());
}

// F2 edits the current name in place; Esc stores nothing, Enter renames.
TEST_F(BatchManagerTest, InPlaceEditEndsByEnterOrEsc)
{
    open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->lvAll.setCurrentRow(1);
    for (const auto &[key, stored] : {std::pair{Qt::Key_Escape, "B"}, std::pair{Qt::Key_Return, "Bz"},
                                      std::pair{Qt::Key_Escape, "Bz"}}) {
        SCOPED_TRACE(stored);
        f->lvAllView->setFocus();
        QTest::keyClick(f->lvAllView, Qt::Key_F2);
        // The in-place editor is found as a visible QLineEdit child of the list view.
        QLineEdit *editor = nullptr;
        for (auto *e : f->lvAllView->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        // Moves the cursor to the end without selecting, so the typed "z" is appended rather than
        // replacing selected text.
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("z"));
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();   // Enter commits through a queued call
        EXPECT_EQ(w->CF.GetValue(QStringLiteral("BN7")), QString::fromLatin1(stored));
        EXPECT_EQ(f->lvAll.text(1), QString::fromLatin1(stored));
    }
}

// Shown for real at both layouts: every control inside its frame, none
// overlapping, captions whole.
void expectTidy(QWidget *parent)
{
    SCOPED_TRACE(parent->objectName().toStdString());
    QVector<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *k = qobject_cast<QWidget *>(o); k && !k->isWindow() && k->isVisibleTo(parent))
            kids << k;
    ASSERT_FALSE(kids.isEmpty());
    for (int i = 0; i < kids.size(); ++i) {
        const std::string name = kids[i]->objectName().toStdString();
        const QRect r = kids[i]->geometry();
        EXPECT_TRUE(parent->rect().contains(r)) << name << " leaves its frame";
        if (auto *b = qobject_cast<QAbstractButton *>(kids[i])) {
            // The ampersand is removed because Qt draws it as a mnemonic underline, not as a
            // character. The caption must fit within the button's width less 8, with 0.5 of slack.
            EXPECT_LE(QFontMetricsF(b->font()).horizontalAdvance(b->text().remove(u'&')), r.width() - 8 + 0.5)
                << name << " cuts its caption";
        }
        for (int j = i + 1; j < kids.size(); ++j)
            EXPECT_FALSE(r.intersects(kids[j]->geometry())) << name << " overlaps " << kids[j]->objectName().toStdString();
        if (qobject_cast<QGroupBox *>(kids[i]))
            expectTidy(kids[i]);
    }
}

TEST_F(BatchManagerTest, RealWindowGeometryInBothLayouts)
{
    // The width and the top frame are the same in both layouts; only the height differs.
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        fresh(true, selected);
        open();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        EXPECT_EQ(f->width(), 10212 / 15);
        EXPECT_EQ(f->height(), selected ? 8172 / 15 : 264);
        EXPECT_EQ(f->fraAll->geometry(), QRect(8, 8, 664, 248));
        EXPECT_EQ(f->lvAllView->geometry(), QRect(8, 16, 616, 192));
        expectTidy(f.get());
        f->close();
    }
}

} // namespace
