// The search window's batch commands over a store of three batches at
// positions 1-3 with BIDs 2, 5 and 9, and five result rows
// {1_1}{2_5}{1_1}{3_2}{4_4}. Each command is checked for the keys it
// changes (and no other), its message, the combo item and the batch
// invariant.
#include "BatchFixture.h"
#include "SearchFixture.h"

#include <QRegularExpression>
#include <memory>

namespace {

// Each row's batch token is {AID_TID} built from these two cells, so rows 0 and 2 share {1_1}; the
// duplicate cases below rest on that.
const char *const kTokens[][2] = {{"1", "1"}, {"2", "5"}, {"1", "1"}, {"3", "2"}, {"4", "4"}};
// All five tokens in row order, the duplicate included; this is exactly what setting a batch from
// all results writes.
const QString kAll = QStringLiteral("{1_1}{2_5}{1_1}{3_2}{4_4}");

class SearchBatchesTest : public Headless {
protected:
    // The base setup runs first, then fresh() builds the store and window that every test starts
    // from.
    void SetUp() override
    {
        Headless::SetUp();
        fresh();
    }
    // A new store and window half with the three batches and five rows.
    void fresh()
    {
        // Replacing the World drops the previous store and window together, so commands run in an
        // earlier case leave no trace.
        w = std::make_unique<World>();
        auto put = [this](const char *k, const QString &v) { w->m.CF.SetValue(QString::fromLatin1(k), v); };
        // Batches holds the count and NextBID the id a new batch will take: the New tests expect
        // BID4 to become 10 and NextBID 11.
        put("Batches", QStringLiteral("3"));
        put("NextBID", QStringLiteral("10"));
        // BIDn maps combo position n to a batch id; the BN, BC and BA keys below are keyed by that
        // id, not by position.
        put("BID1", QStringLiteral("2"));
        put("BID2", QStringLiteral("5"));
        put("BID3", QStringLiteral("9"));
        put("BN2", QStringLiteral("Rock"));
        put("BN5", QStringLiteral("Jazz"));
        put("BN9", QStringLiteral("Party"));
        put("BC2", QStringLiteral("{1_1}"));
        // Jazz starts empty, and Party holds {2_5} twice plus {9_9}, a token no result row has, so
        // add, remove and set can show what they keep.
        put("BC5", QString());
        put("BC9", QStringLiteral("{2_5}{9_9}{2_5}"));
        for (const char *k : {"BA2", "BA5", "BA9"})
            put(k, QStringLiteral("2024/01/01 10:00:00"));
        put("Title", QStringLiteral("Songs"));
        // FillCombos runs after every key is written, so BatchItems reflects these three batches,
        // each shown as its name and token count, e.g. Party (3).
        w->s.FillCombos();
        for (const auto &t : kTokens) {
            // Only the AID and TID cells of the nine are filled; the expected tokens are built
            // from those two alone.
            QStringList cells(9);
            cells[w->s.SIAID] = QString::fromLatin1(t[0]);
            cells[w->s.SITID] = QString::fromLatin1(t[1]);
            w->s.lvResults.addRow(cells);
        }
        // The single-row commands (add selected, remove) need a current row.
        w->s.lvResults.setCurrentRow(0);
    }
    // Flattens the combo to id:text strings so that a check can compare every item before and
    // after a command.
    QStringList items() const
    {
        QStringList out;
        for (const auto &i : w->s.BatchItems)
            out << i.id + u':' + i.text;
        return out;
    }
    // m is declared before s, so the store exists when s is built from it and is destroyed after
    // it.
    struct World {
        SearchMain m;
        SearchProbe s{m};
    };
    std::unique_ptr<World> w;
};

using Cmd = void (SearchCore::*)();

TEST_F(SearchBatchesTest, CommandsChangeOnlyTheChosenBatch)
{
    struct Case {
        const char *what;
        Cmd cmd;
        // 0 means no batch chosen; n picks BatchItems[n - 1], which is what the checks below
        // index.
        int choice;   // cmbBatch index
        int row;      // current result row
        // Only the keys expected to differ, each with its new value; an empty map means the store
        // is left as it was.
        QMap<QString, QString> changes;
        QString item;   // the chosen item afterwards ("" when unchanged)
    } cases[] = {
        {"add all, duplicates once", &SearchCore::mnuBatchSel_Click, 1, 0,
         {{"BC2", QStringLiteral("{1_1}{2_5}{3_2}{4_4}")}}, QStringLiteral("Rock (4)")},
        {"add all to an empty batch", &SearchCore::mnuBatchSel_Click, 2, 0,
         {{"BC5", QStringLiteral("{1_1}{2_5}{3_2}{4_4}")}}, QStringLiteral("Jazz (4)")},
        {"set all keeps duplicates", &SearchCore::mnuBatchSet_Click, 3, 0, {{"BC9", kAll}}, QStringLiteral("Party (5)")},
        {"add selected already there", &SearchCore::mnuBatch1Sel_Click, 1, 2, {}, QStringLiteral("Rock (1)")},
        {"add selected", &SearchCore::mnuBatch1Sel_Click, 3, 3, {{"BC9", QStringLiteral("{2_5}{9_9}{2_5}{3_2}")}},
         QStringLiteral("Party (4)")},
        {"add selected to an empty batch", &SearchCore::mnuBatch1Sel_Click, 2, 4, {{"BC5", QStringLiteral("{4_4}")}},
         QStringLiteral("Jazz (1)")},
        {"remove a token held twice", &SearchCore::mnuBatchRem_Click, 3, 1, {{"BC9", QStringLiteral("{9_9}")}},
         QStringLiteral("Party (1)")},
        {"remove a token not held", &SearchCore::mnuBatchRem_Click, 1, 4, {}, QStringLiteral("Rock (1)")},
        {"clear", &SearchCore::mnuBatchClear_Click, 3, 0, {{"BC9", QString()}}, QStringLiteral("Party (0)")},
    };
    // Worked cases: adding all to Rock ({1_1}) appends each token not already held, so both {1_1}
    // rows are skipped and four tokens remain; removing row 1's {2_5} from Party drops both
    // copies, leaving {9_9}; adding row 3's {3_2} to Party keeps its existing duplicate and makes
    // four.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The choice is set on Crit directly, as the same index the combo would give.
        w->s.Crit.batch = c.choice;
        w->s.lvResults.setCurrentRow(c.row);
        // A snapshot of the whole store, so the diff below also proves that no other key was
        // touched.
        const auto before = w->m.CF.map();
        (w->s.*c.cmd)();
        EXPECT_EQ(changedKeys(before, w->m.CF), c.changes);
        // An empty string from batchInvariantFault means the batch keys still pass its checks.
        EXPECT_EQ(batchInvariantFault(w->m.CF), QString());
        // The item's count is refreshed even when the contents did not change, as in the two Rock
        // (1) cases.
        EXPECT_EQ(w->s.BatchItems[c.choice - 1].text, c.item);
        EXPECT_EQ(w->s.Crit.batch, c.choice);
        // Changed is expected to be set even when a command writes nothing, as in the two cases
        // with no changes.
        EXPECT_TRUE(w->m.Changed);
        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_EQ(w->s.lvResults.count(), 5);
        prompts.clear();
    }
}

TEST_F(SearchBatchesTest, NewBatchesFromAllResultsOrTheSelectedOne)
{
    struct Case {
        const char *what;
        Cmd cmd;
        const char *answer;   // "" cancels
        QString contents, item;
    } cases[] = {
        {"all, default name", &SearchCore::mnuBatchNew_Click, "Batch 4", kAll, QStringLiteral("Batch 4 (5)")},
        {"all, typed markup", &SearchCore::mnuBatchNew_Click, "a{=}\\&<b>", kAll, QStringLiteral("a{=}\\&<b> (5)")},
        {"selected", &SearchCore::mnuBatch1New_Click, "Mine", QStringLiteral("{3_2}"), QStringLiteral("Mine (1)")},
        {"cancelled", &SearchCore::mnuBatch1New_Click, "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Jazz is chosen and row 3 ({3_2}) is current, so the single-row case should build a batch
        // holding just {3_2}.
        w->s.Crit.batch = 2;
        w->s.lvResults.setCurrentRow(3);
        // The answer is queued before the command runs, and the command then reads it as the typed
        // name.
        prompts.answerInput(QString::fromUtf8(c.answer));
        const auto before = w->m.CF.map();
        (w->s.*c.cmd)();
        // There is exactly one prompt, the name request, even when it is cancelled.
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Enter new batch name:"));
        EXPECT_EQ(prompts.last().title, QStringLiteral("New Batch"));
        // With three batches, the name offered is Batch 4.
        EXPECT_EQ(prompts.last().defaultText, QStringLiteral("Batch 4"));
        auto changes = changedKeys(before, w->m.CF);
        // An empty item marks the cancelled case: no key written, no Changed flag, and still three
        // items.
        if (c.item.isEmpty()) {
            EXPECT_TRUE(changes.isEmpty());
            EXPECT_FALSE(w->m.Changed);
            EXPECT_EQ(w->s.BatchItems.size(), 3);
        } else {
            // take() removes BA10 from the diff because its value is the current time; only its
            // shape is checked, and the remaining keys are compared exactly.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                            .match(changes.take(QStringLiteral("BA10")))
                            .hasMatch());
            // The new batch takes id 10 from NextBID, goes to position 4, and stores the name
            // exactly as typed, markup characters included.
            const QMap<QString, QString> want{{"Batches", "4"}, {"NextBID", "11"}, {"BID4", "10"},
                                              {"BN10", QString::fromUtf8(c.answer)}, {"BC10", c.contents}};
            EXPECT_EQ(changes, want);
            EXPECT_TRUE(w->m.Changed);
            ASSERT_EQ(w->s.BatchItems.size(), 4);
            EXPECT_EQ(w->s.BatchItems[3].id, QStringLiteral("10"));
            EXPECT_EQ(w->s.BatchItems[3].text, c.item);
        }
        EXPECT_EQ(w->s.Crit.batch, 2);   // the new item is not chosen
        // The hourglass shows while all results are gathered.
        const bool busy = c.cmd == &SearchCore::mnuBatchNew_Click && !c.item.isEmpty();
        EXPECT_EQ(w->m.busy, busy ? (QList<bool>{true, false}) : QList<bool>());
        EXPECT_EQ(batchInvariantFault(w->m.CF), QString());
        prompts.clear();
    }
}

TEST_F(SearchBatchesTest, ChecksShowTheirMessageAndChangeNothing)
{
    struct Case {
        Cmd cmd;
        bool rows;
        int choice;
        const char *text, *title;
    } cases[] = {
        {&SearchCore::mnuBatchNew_Click, false, 1, "Please search for some tracks first before creating a new batch",
         "Create New Batch Error"},
        {&SearchCore::mnuBatch1New_Click, false, 1, "Please search for some tracks first before creating a new batch",
         "Create New Batch Error"},
        {&SearchCore::mnuBatch1Sel_Click, false, 0, "Please search for some tracks first before creating a new batch",
         "Add Tracks to Batch Error"},
        {&SearchCore::mnuBatch1Sel_Click, true, 0,
         "Please select a batch to add the track to by choosing one from the Batch ComboBox",
         "Add Tracks to Batch Error"},
        {&SearchCore::mnuBatchSel_Click, false, 0, "Please search for some tracks first before adding them to a batch",
         "Add Tracks to Batch Error"},
        {&SearchCore::mnuBatchSel_Click, true, 0,
         "Please select a batch to add the tracks to by choosing one from the Batch ComboBox",
         "Add Tracks to Batch Error"},
        {&SearchCore::mnuBatchSet_Click, false, 0, "Please search for some tracks first before adding them to a batch",
         "Set Tracks to Batch Error"},
        {&SearchCore::mnuBatchSet_Click, true, 0,
         "Please select a batch to set the tracks to by choosing one from the Batch ComboBox",
         "Set Tracks to Batch Error"},
        {&SearchCore::mnuBatchRem_Click, false, 0, "Please select a track to remove", "Remove Track from Batch Error"},
        {&SearchCore::mnuBatchRem_Click, true, 0,
         "Please select a batch to remove the track from by choosing one from the Batch ComboBox",
         "Remove Track to Batch Error"},
        {&SearchCore::mnuBatchClear_Click, true, 0,
         "Please select a batch to clear by choosing one from the Batch ComboBox", "Clear Tracks from Batch Error"},
    };
    // The no-rows cases of add, set and remove also have no batch chosen, yet they show the rows
    // message, so that check comes first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        if (!c.rows)
            w->s.lvResults.clear();
        w->s.Crit.batch = c.choice;
        const auto before = w->m.CF.map();
        const QStringList itemsBefore = items();
        (w->s.*c.cmd)();
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.last().buttons, MsgButtons::OK);
        EXPECT_TRUE(changedKeys(before, w->m.CF).isEmpty());
        // The combo items are compared too, so even a count refresh would show.
        EXPECT_EQ(items(), itemsBefore);
        EXPECT_FALSE(w->m.Changed);
        prompts.clear();
    }
}

// Clearing needs a chosen batch but no results: it empties the contents, keeps the name, and shows
// a count of 0.
TEST_F(SearchBatchesTest, ClearWorksWithNoResults)
{
    w->s.lvResults.clear();
    w->s.Crit.batch = 1;
    w->s.mnuBatchClear_Click();
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BC2")), QString());
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BN2")), QStringLiteral("Rock"));
    EXPECT_EQ(w->s.BatchItems[0].text, QStringLiteral("Rock (0)"));
}

// The combo item keeps the BID it stood for: a batch deleted or moved while
// the window stayed loaded is never written by a stale index.
TEST_F(SearchBatchesTest, StaleItemNamesItsOwnBatchOrNone)
{
    // Party moves to position 1 behind the window's back.
    w->m.CF.SetValue(QStringLiteral("BID1"), QStringLiteral("9"));
    // Positions 1 and 3 now name BIDs 9 and 2, while the combo still holds the items filled
    // before.
    w->m.CF.SetValue(QStringLiteral("BID3"), QStringLiteral("2"));
    w->s.Crit.batch = 1;   // still Rock's item
    w->s.lvResults.setCurrentRow(3);
    // Row 3's {3_2} goes to BID 2 (Rock), the id that item 1 stood for, and Party at the new
    // position 1 is untouched.
    w->s.mnuBatch1Sel_Click();
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BC2")), QStringLiteral("{1_1}{3_2}"));
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BC9")), QStringLiteral("{2_5}{9_9}{2_5}"));

    // Rock deleted: the command's selection message, nothing written.
    for (const char *k : {"BN2", "BC2", "BA2"})
        w->m.CF.DeleteKey(QString::fromLatin1(k));
    // Changed is reset so that the check below shows whether either command sets it.
    w->m.Changed = false;
    const auto before = w->m.CF.map();
    // Item 1 still names BID 2, whose name, contents and date are gone, so each command stops at
    // its batch-selection message.
    w->s.mnuBatchSel_Click();
    w->s.mnuBatchClear_Click();
    EXPECT_TRUE(changedKeys(before, w->m.CF).isEmpty());
    EXPECT_FALSE(w->m.Changed);
    ASSERT_EQ(prompts.records().size(), 2);
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Add Tracks to Batch Error"));
    EXPECT_EQ(prompts.records()[1].text,
              QStringLiteral("Please select a batch to clear by choosing one from the Batch ComboBox"));
    prompts.clear();
}

// A batch whose contents key is missing counts as empty: nothing is built
// from the store's not-found answer.
TEST_F(SearchBatchesTest, MissingContentsAreEmpty)
{
    // Jazz loses its contents key entirely.
    w->m.CF.DeleteKey(QStringLiteral("BC5"));
    w->s.Crit.batch = 2;
    w->s.lvResults.setCurrentRow(1);
    // Row 1's {2_5} is written alone, with nothing taken from the store's answer for the missing
    // key.
    w->s.mnuBatch1Sel_Click();
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BC5")), QStringLiteral("{2_5}"));
    w->m.CF.DeleteKey(QStringLiteral("BC5"));
    // Removing from a missing key leaves an empty value and a count of 0.
    w->s.mnuBatchRem_Click();
    EXPECT_EQ(w->m.CF.GetValue(QStringLiteral("BC5")), QString());
    EXPECT_EQ(w->s.BatchItems[1].text, QStringLiteral("Jazz (0)"));
}

// Adding many tokens answers as the substring test would, odd stored text
// kept byte for byte.
TEST(SearchBatchTokens, AddTokensMatchesTheSubstringRule)
{
    struct Case {
        const char *contents;
        QStringList tokens;
        const char *want;
    } cases[] = {
        {"", {"{1_1}", "{1_1}", "{2_2}"}, "{1_1}{2_2}"},
        {"junk{1_1}x{", {"{1_1}", "{2_2}", "{2_2}"}, "junk{1_1}x{{2_2}"},
        {"{12_1}", {"{2_1}", "{12_1}", "{1_12}"}, "{12_1}{2_1}{1_12}"},
        {"{a{1_1}", {"{1_1}", "{a{1_1}"}, "{a{1_1}"},
        {"x", {"{1_{2}", "{2}", "{1_{2}"}, "x{1_{2}"},
    };
    // AddTokens appends each token only when it is not yet a substring of the text built so far:
    // {2_1} is not inside {12_1}, so it is added; in the fifth case {2} is inside the just-added
    // {1_{2}, so it is skipped; leading junk and a stray { are kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contents);
        EXPECT_EQ(SearchCore::AddTokens(QString::fromUtf8(c.contents), c.tokens), QString::fromUtf8(c.want));
    }
}

} // namespace
