/*
 * Tests the batches kept in the CF store. "Batches" holds the count, and "BID" plus a position
 * gives a batch id. "BN", "BC" and "BA" plus that id hold the name, the contents as a run of
 * "{aid_tid}" entries, and a time stamp, with "NextBID" as the next id to hand out. The tests
 * cover counting entries, captions in position order, and rebuilding the batch menu and play list
 * through BLCheck. They also cover adding the highlighted track to a batch or a new one, keeping
 * ClipBatch positions in step with deletes and moves, and opening the search window from the play
 * list or chooser.
 */
#include "support/Headless.h"

#include "catalogue/MainCore.h"
#include "catalogue/frmMain.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRegularExpression>

namespace {

// A store with the batches (name, contents) at positions 1, 2, ... and the
// BIDs given.
void putBatches(MainCore &core, const std::vector<std::tuple<int, QString, QString>> &batches, int nextBid)
{
    core.CF.SetValue(QStringLiteral("Batches"), qint64(batches.size()));
    int i = 0;
    // Positions count from 1, so the first tuple lands at "BID1" whatever its own BID.
    for (const auto &[bid, name, contents] : batches) {
        const QString b = QString::number(bid);
        core.CF.SetValue(QStringLiteral("BID") + QString::number(++i), b);
        core.CF.SetValue(QStringLiteral("BN") + b, name);
        core.CF.SetValue(QStringLiteral("BC") + b, contents);
    }
    // NextBID is set apart from the batches so a test can make it collide with a BID in use, as
    // the damaged-store test does.
    core.CF.SetValue(QStringLiteral("NextBID"), nextBid);
}

// For example, entries(3) gives "{1_1}{1_2}{1_3}": n distinct entries of artist 1.
QString entries(int n)
{
    QString s;
    for (int t = 1; t <= n; ++t)
        s += QStringLiteral("{1_%1}").arg(t);
    return s;
}

// Artist aid with one track (TID tid), shown in the track list with that
// row highlighted: what the batch commands act on.
void showTrack(MainCore &core, const QString &aid, const QString &artist, const QString &tid, const QString &track)
{
    core.Aid = aid;
    core.ArtistAdd(artist);
    // Setting NextTID for the artist before TrackAdd is what gives the track the TID passed in;
    // expected entries such as "{3_4}" depend on it.
    core.CF.SetValue(QStringLiteral("NextTID") + aid, tid);
    core.TrackAdd(aid, track, QString(), QString(), QStringLiteral("1"), QString(), QString(), QString(),
                  QStringLiteral("2020/01/02 03:04:05"));
    // The artist's row is found by its AID column and selected, then the track row is both made
    // current and highlighted, since the batch commands read the highlighted row.
    core.SelectArtist(core.lvArtist.find(core.SIAID, aid));
    core.lvTrack.setCurrentRow(0);
    core.lvTrack.setHighlighted(0, true);
}

// Counts BLCheck calls in place of rebuilding menus, so tests on MainCore alone can check how
// often a change asks for a rebuild.
class CountingCore : public MainCore {
public:
    int blChecks = 0;
    void BLCheck() override { ++blChecks; }
};

class BatchesTest : public Headless {};

// Replaces the search window and batch chooser with counters; the chooser override stores pick in
// BOOn as if the user had chosen that batch.
class ProbeMain : public frmMain {
public:
    int searches = 0;
    int pick = 0;   // what the batch chooser leaves in BOOn
    int chooserShown = 0;
    void ShowSearchWindow() override { ++searches; }
    void ShowBatchChooser() override
    {
        ++chooserShown;
        BOOn = pick;
    }
};

} // namespace

TEST_F(BatchesTest, BatchCountCountsEntries)
{
    // A batch's size is its number of entries: text without any counts as 0, and all 1024 entries
    // count.
    const std::pair<QString, int> cases[] = {
        {QString(), 0},
        {QStringLiteral("{1_2}{1_12}"), 2},
        {entries(1024), 1024},
        {QStringLiteral("no entries"), 0},
    };
    for (const auto &[text, n] : cases)
        EXPECT_EQ(MainCore::BatchCount(text), n) << text.left(20).toStdString();
}

TEST_F(BatchesTest, CaptionsInPositionOrder)
{
    MainCore core;
    // BIDs 7, 2 and 5 sit at positions 1, 2 and 3, so captions follow position and BatchBID(3)
    // returns "5"; counts use a thousands separator, giving "Party (1,024)".
    putBatches(core, {{7, "Rock", entries(10)}, {2, "Jazz", ""}, {5, "Party", entries(1024)}}, 8);
    EXPECT_EQ(core.BatchCaptions(), (QStringList{"Rock (10)", "Jazz (0)", "Party (1,024)"}));
    EXPECT_EQ(core.BatchBID(3), QStringLiteral("5"));

    // A count of "0" and a missing "Batches" key both give no captions.
    core.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
    EXPECT_TRUE(core.BatchCaptions().isEmpty());
    core.CF.DeleteKey(QStringLiteral("Batches"));
    EXPECT_TRUE(core.BatchCaptions().isEmpty());
}

TEST_F(BatchesTest, BatchMenuAndPlayListFollowTheStore)
{
    frmMain w;
    putBatches(w, {{7, "Rock", entries(10)}, {2, "Jazz", ""}, {5, "Party", entries(1024)}}, 8);
    w.BLCheck();
    QStringList menu;
    for (QAction *a : w.mnuBatchlist) {
        EXPECT_TRUE(a->isEnabled());
        menu << a->text();
    }
    EXPECT_EQ(menu, (QStringList{"Rock (10)", "Jazz (0)", "Party (1,024)"}));
    // In the submenu, before the separator and New batch.
    const QList<QAction *> items = w.mnuBatchT->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[2], w.mnuBatchlist[2]);
    EXPECT_EQ(items[4], w.mnuBatchTNew);
    // The play list puts a prompt item at index 0, so batch k sits at index k and the count is
    // batches + 1.
    ASSERT_EQ(w.cmbPlayBatch->count(), 4);
    EXPECT_EQ(w.cmbPlayBatch->itemText(0), QStringLiteral("<Choose batch to play...>"));
    EXPECT_EQ(w.cmbPlayBatch->itemText(3), QStringLiteral("Party (1,024)"));
    EXPECT_EQ(w.cmbPlayBatch->currentIndex(), 0);

    // Every batch deleted: the disabled design item alone.
    w.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
    // With no batches the list keeps one disabled "Batch list" item, so the submenu has that item,
    // the separator and New batch, and the play list only its prompt.
    w.BLCheck();
    ASSERT_EQ(w.mnuBatchlist.size(), 1);
    EXPECT_EQ(w.mnuBatchlist[0]->text(), QStringLiteral("Batch list"));
    EXPECT_FALSE(w.mnuBatchlist[0]->isEnabled());
    EXPECT_EQ(w.mnuBatchT->actions().size(), 3);
    EXPECT_EQ(w.cmbPlayBatch->count(), 1);

    // Clicking a rebuilt item adds the selected track to its batch.
    putBatches(w, {{7, "Rock", ""}, {2, "Jazz", ""}}, 8);
    w.BLCheck();
    showTrack(w, QStringLiteral("3"), QStringLiteral("Abba"), QStringLiteral("4"), QStringLiteral("Waterloo"));
    // Index 1 is Jazz, BID 2, so the entry lands in "BC2"; the caption changing to "Jazz (1)"
    // shows the menu was rebuilt after the add.
    w.mnuBatchlist[1]->trigger();
    EXPECT_EQ(w.CF.GetValue(QStringLiteral("BC2")), QStringLiteral("{3_4}"));
    EXPECT_EQ(w.mnuBatchlist[1]->text(), QStringLiteral("Jazz (1)"));
}

// A batch name shows in the submenu as typed: an "&" in it is no access key.
TEST_F(BatchesTest, BatchNamesShowAsTyped)
{
    frmMain w;
    // The names put an "&" between words, inside a word, doubled and at the end, each of which Qt
    // would otherwise read as an access key marker.
    const QStringList names{"Rock & Roll", "A&B", "&&", "Tail&", "Plain"};
    std::vector<std::tuple<int, QString, QString>> batches;
    for (int i = 0; i < names.size(); ++i)
        batches.emplace_back(i + 1, names[i], QString());
    putBatches(w, batches, 9);
    w.BLCheck();
    // The accessible interface gives each item's displayed name and access key, so the test checks
    // what a user sees rather than the stored text.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(w.mnuBatchT);
    ASSERT_TRUE(menu);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        QAccessibleInterface *item = menu->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(QAccessible::Name), names[i] + QStringLiteral(" (0)"));
        EXPECT_EQ(item->text(QAccessible::Accelerator), QString());
        EXPECT_EQ(w.cmbPlayBatch->itemText(i + 1), names[i] + QStringLiteral(" (0)"));
    }
    // Clicking one still adds to its batch.
    showTrack(w, QStringLiteral("3"), QStringLiteral("Abba"), QStringLiteral("4"), QStringLiteral("Waterloo"));
    w.mnuBatchlist[1]->trigger();
    EXPECT_EQ(w.CF.GetValue(QStringLiteral("BC2")), QStringLiteral("{3_4}"));
}

TEST_F(BatchesTest, AddingATrackTwiceAddsItOnce)
{
    CountingCore core;
    putBatches(core, {{4, "Rock", "{1_1}"}, {9, "Jazz", "{2_12}"}}, 10);
    showTrack(core, QStringLiteral("2"), QStringLiteral("Abba"), QStringLiteral("1"), QStringLiteral("Waterloo"));
    core.Changed = false;
    // Index 1 is Jazz, BID 9. "{2_1}" is appended after "{2_12}", so the existing entry is not
    // taken as already holding "{2_1}".
    core.mnuBatchlist_Click(1);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC9")), QStringLiteral("{2_12}{2_1}"));
    EXPECT_TRUE(core.Changed);

    core.Changed = false;
    // The second click finds "{2_1}" already there and leaves the contents alone, yet still sets
    // Changed and calls BLCheck, so blChecks reaches 2.
    core.mnuBatchlist_Click(1);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC9")), QStringLiteral("{2_12}{2_1}"));
    EXPECT_TRUE(core.Changed);   // counts as changed all the same
    EXPECT_EQ(core.blChecks, 2);
    // Rock's contents are untouched by either click.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC4")), QStringLiteral("{1_1}"));
}

TEST_F(BatchesTest, NewBatchWithTheSelectedTrack)
{
    struct Case {
        bool withBatches;
        QString defaultName;
        QString position;
        QString bid;
    };
    const Case cases[] = {
        // Two batches, two deleted before: the name counts batches, the BID
        // comes from NextBID.
        {true, "Batch 3", "3", "7"},
        // A database with no "Batches" key: the first batch.
        {false, "Batch 1", "1", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultName.toStdString());
        // A fresh CountingCore per case keeps blChecks and the store apart.
        CountingCore core;
        if (c.withBatches)
            putBatches(core, {{2, "Rock", ""}, {5, "Jazz", ""}}, 7);
        else
            core.CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("1"));
        showTrack(core, QStringLiteral("3"), QStringLiteral("Abba"), QStringLiteral("11"), QStringLiteral("Waterloo"));
        core.Changed = false;

        // Sets the answer the next input prompt returns, before mnuBatchTNew_Click asks.
        prompts.answerInput(QStringLiteral("Chill"));
        core.mnuBatchTNew_Click();
        const auto &asked = prompts.last();
        EXPECT_EQ(asked.title, QStringLiteral("New Batch"));
        EXPECT_EQ(asked.text, QStringLiteral("Create new batch containing Track: Abba - Waterloo:"));
        // The default name counts the batches present plus one, not NextBID: two batches give
        // "Batch 3" although the new BID is 7.
        EXPECT_EQ(asked.defaultText, c.defaultName);

        EXPECT_EQ(core.CF.GetValue(QStringLiteral("Batches")), c.position);
        EXPECT_EQ(core.CF.GetValue(QStringLiteral("BID") + c.position), c.bid);
        EXPECT_EQ(core.CF.GetValue(QStringLiteral("BN") + c.bid), QStringLiteral("Chill"));
        EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC") + c.bid), QStringLiteral("{3_11}"));
        // BA holds the creation time as yyyy/MM/dd hh:mm:ss; only its shape is checked since the
        // clock is not fixed.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(core.CF.GetValue(QStringLiteral("BA") + c.bid))
                        .hasMatch());
        // NextBID moves one past the BID just used.
        EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextBID")), QString::number(c.bid.toInt() + 1));
        EXPECT_TRUE(core.Changed);
        EXPECT_EQ(core.blChecks, 1);
        EXPECT_EQ(core.BatchCaptions().constLast(), QStringLiteral("Chill (1)"));
    }
}

// The batch commands take the track from the highlighted row of the artist
// the track list shows, never from what played last or what Aid names.
TEST_F(BatchesTest, BatchCommandsActOnTheHighlightedTrackOfTheShownArtist)
{
    enum class Then { Highlight, Nothing, AnotherArtistAdded, SortedByNumber };
    const struct {
        const char *name;
        Then then;
        QString entry;   // what the batch receives; empty: nothing
    } cases[] = {
        {"another row highlighted after a play", Then::Highlight, "{1_2}"},
        {"no row highlighted", Then::Nothing, ""},
        {"an artist added since", Then::AnotherArtistAdded, "{1_2}"},
        {"rows sorted by a number column", Then::SortedByNumber, "{1_1}"},
    };
    for (const auto &c : cases) {
        for (bool newBatch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (newBatch ? ", new batch" : ", add to batch"));
            CountingCore core;
            putBatches(core, {{4, "Rock", ""}}, 5);
            // Abba gets Waterloo (TID 1) and SOS (TID 2). NextAID "2" keeps the artist added in
            // one case from reusing AID 1. Tid names Waterloo as played last, so a command that
            // took Tid would pick the wrong track.
            showTrack(core, QStringLiteral("1"), QStringLiteral("Abba"), QStringLiteral("1"), QStringLiteral("Waterloo"));
            core.TrackAdd(QStringLiteral("1"), QStringLiteral("SOS"), QString(), QString(), QStringLiteral("1"), QString(),
                          QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
            core.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
            core.SelectArtist(0);
            // Waterloo played last.
            core.Tid = QStringLiteral("1");
            const int sos = core.lvTrack.find(core.SITID, QStringLiteral("2"));
            switch (c.then) {
            case Then::Highlight:
                core.lvTrack.setCurrentRow(sos);
                core.lvTrack.setHighlighted(sos, true);
                break;
            case Then::Nothing:
                break;
            case Then::AnotherArtistAdded:
                core.lvTrack.setCurrentRow(sos);
                core.lvTrack.setHighlighted(sos, true);
                prompts.answerInput(QStringLiteral("Queen"));
                // Adding Queen moves Aid away from 1 while the track list still shows Abba with
                // SOS highlighted.
                core.mnuAAdd_Click();
                ASSERT_NE(core.Aid, QStringLiteral("1"));
                break;
            case Then::SortedByNumber:
                // Sorting by the TID column reorders the rows, so the current row is looked up
                // again by TID after the click; Tid is then set to SOS so that using it would
                // show.
                core.lvTrack_ColumnClick(core.SITID);
                core.lvTrack.setCurrentRow(core.lvTrack.find(core.SITID, QStringLiteral("1")));
                core.lvTrack.setHighlighted(core.lvTrack.currentRow(), true);
                core.Tid = QStringLiteral("2");
                break;
            }
            core.Changed = false;
            if (newBatch) {
                // With nothing highlighted no answer is given, since the command is expected not
                // to prompt.
                if (!c.entry.isEmpty())
                    prompts.answerInput(QStringLiteral("Chill"));
                core.mnuBatchTNew_Click();
                if (!c.entry.isEmpty()) {
                    const QString track = c.entry == QLatin1String("{1_2}") ? QStringLiteral("SOS") : QStringLiteral("Waterloo");
                    EXPECT_EQ(prompts.last().text, QStringLiteral("Create new batch containing Track: Abba - ") + track + u':');
                }
                // "[NOT FOUND]" is what GetValue gives for an absent key, so this checks no "BC5"
                // was written when no track was highlighted.
                EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC5")), c.entry.isEmpty() ? QStringLiteral("[NOT FOUND]") : c.entry);
            } else {
                core.mnuBatchlist_Click(0);
                EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC4")), c.entry);
            }
            EXPECT_EQ(core.Changed, !c.entry.isEmpty());
        }
    }
}

// A damaged store: a contents key that is missing counts as empty, and a
// "NextBID" that already names a batch gives way to the next free BID.
TEST_F(BatchesTest, DamagedBatchKeysNeverLendTheirNotFoundText)
{
    CountingCore core;
    // NextBID 4 names Rock, and deleting "BC5" leaves Jazz with no contents key at all.
    putBatches(core, {{4, "Rock", "{1_1}"}, {5, "Jazz", ""}}, 4);
    core.CF.DeleteKey(QStringLiteral("BC5"));
    showTrack(core, QStringLiteral("2"), QStringLiteral("Abba"), QStringLiteral("1"), QStringLiteral("Waterloo"));
    core.mnuBatchlist_Click(1);
    // The missing contents count as empty, so the entry stands alone instead of following the
    // not-found text.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC5")), QStringLiteral("{2_1}"));

    prompts.answerInput(QStringLiteral("New"));
    core.mnuBatchTNew_Click();
    // BIDs 4 and 5 are both taken, so the new batch takes 6 at position 3 and NextBID becomes 7,
    // while Rock's name and contents are not overwritten.
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BID3")), QStringLiteral("6"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("NextBID")), QStringLiteral("7"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BN4")), QStringLiteral("Rock"));
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("BC4")), QStringLiteral("{1_1}"));
    EXPECT_EQ(core.BatchCaptions(), (QStringList{"Rock (1)", "Jazz (1)", "New (1)"}));
}

// Every creator of batches goes through NewBatch: with the BIDs run out it
// says so and writes nothing, rather than throwing out of a handler.
TEST_F(BatchesTest, NoNewBatchOnceTheBatchIdsHaveRunOut)
{
    CountingCore core;
    putBatches(core, {{4, "Rock", "{1_1}"}}, 5);
    // The largest 64-bit value leaves no BID to count on from.
    core.CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("9223372036854775807"));
    // A copy of every key and value before the call lets the test prove nothing was written.
    const auto keys = core.CF.map();
    // The message is answered OK in advance so the refusal can show it without waiting.
    prompts.answerMessage(MsgAnswer::OK);
    EXPECT_EQ(core.NewBatch(QStringLiteral("Mix"), QStringLiteral("{1_1}")), QString());
    EXPECT_EQ(prompts.last().title, QStringLiteral("New Batch"));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 6"))) << prompts.last().text.toStdString();
    EXPECT_EQ(core.CF.map(), keys);
}

TEST_F(BatchesTest, CancellingTheNewBatchChangesNothing)
{
    CountingCore core;
    putBatches(core, {{2, "Rock", ""}}, 3);
    showTrack(core, QStringLiteral("1"), QStringLiteral("Abba"), QStringLiteral("1"), QStringLiteral("Waterloo"));
    core.Changed = false;
    // An empty answer to the prompt counts as cancelling; the store's whole text is compared
    // before and after, and BLCheck must not run.
    const QByteArray before = core.CF.GetText();
    prompts.answerInput(QString());
    core.mnuBatchTNew_Click();
    EXPECT_EQ(core.CF.GetText(), before);
    EXPECT_FALSE(core.Changed);
    EXPECT_EQ(core.blChecks, 0);
}

TEST_F(BatchesTest, ClipboardPositionsFollowTheBatchManager)
{
    // ClipBatch holds batch positions from index 1 and ends at the first 0. After a delete, higher
    // positions drop by one, and a move swaps the two positions wherever they appear. In "last
    // takes the place", the entry for batch 1 is removed by moving the last entry, 6, into its
    // slot; 6 and 3 then drop to 5 and 2.
    struct Case {
        const char *what;
        std::vector<int> list;
        std::function<void(MainCore &)> op;
        std::vector<int> result;
    };
    const Case cases[] = {
        {"delete 2 of 2,4", {2, 4}, [](MainCore &c) { c.ClipBatchDel(QStringLiteral("2")); }, {3}},
        {"move 3 up to 2", {3}, [](MainCore &c) { c.ClipBatchMove(3, 2); }, {2}},
        {"move 3 down to 4", {3, 4}, [](MainCore &c) { c.ClipBatchMove(3, 4); }, {4, 3}},
        {"delete the last entry", {1, 5}, [](MainCore &c) { c.ClipBatchDel(QStringLiteral("5")); }, {1}},
        {"last takes the place", {1, 3, 6}, [](MainCore &c) { c.ClipBatchDel(QStringLiteral("1")); }, {5, 2}},
        {"delete a batch not held", {1, 4}, [](MainCore &c) { c.ClipBatchDel(QStringLiteral("2")); }, {1, 3}},
        {"delete from an empty list", {}, [](MainCore &c) { c.ClipBatchDel(QStringLiteral("1")); }, {}},
        {"move in an empty list", {}, [](MainCore &c) { c.ClipBatchMove(1, 2); }, {}},
        {"move a batch not held", {1, 5}, [](MainCore &c) { c.ClipBatchMove(2, 3); }, {1, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MainCore core;
        for (size_t i = 0; i < c.list.size(); ++i)
            core.ClipBatch[int(i) + 1] = c.list[i];
        c.op(core);
        std::vector<int> got;
        for (int i = 1; i < core.ClipBatch.size() && core.ClipBatch[i] != 0; ++i)
            got.push_back(core.ClipBatch[i]);
        EXPECT_EQ(got, c.result);
        // The array keeps its 32001 slots, index 0 unused plus 32000 positions, whatever the
        // operation.
        EXPECT_EQ(core.ClipBatch.size(), 32001);
    }
}

TEST_F(BatchesTest, PlayBatchListOpensTheSearchWindowForABatch)
{
    ProbeMain w;
    // The search command is made available first, since the play list is expected to open the
    // search window.
    w.setCommandAvailable(QStringLiteral("mnuSearch"), true);
    putBatches(w, {{2, "Rock", ""}, {5, "Jazz", ""}}, 6);
    w.BLCheck();

    // Index 0 is the prompt item, which opens nothing.
    w.cmbPlayBatch->setCurrentIndex(0);
    w.cmbPlayBatch_Click();
    EXPECT_EQ(w.searches, 0);
    w.cmbPlayBatch->setCurrentIndex(2);
    w.cmbPlayBatch_Click();
    EXPECT_EQ(w.searches, 1);
    // Closing the search window puts the play list back on its prompt.
    w.SearchWindowClosed();
    EXPECT_EQ(w.cmbPlayBatch->currentIndex(), 0);

    // The batch chooser: nothing picked, then the second batch.
    w.cmdBOO_Click();
    EXPECT_EQ(w.chooserShown, 1);
    EXPECT_EQ(w.searches, 1);
    w.pick = 2;
    w.cmdBOO_Click();
    EXPECT_EQ(w.searches, 2);
    EXPECT_EQ(w.cmbPlayBatch->currentIndex(), 2);
    EXPECT_EQ(w.BOOn, 0);
}
