/*
 * Exercises the search window's list-editing commands against the SearchTest catalogue, in which
 * artist 3 (Gamma) has seven tracks. Most tests list Gamma first with listGamma, then drive the
 * menu handlers on s and check the row order through rows(), the caption counters, and CheckExist,
 * which the duplicate check relies on. The statistics tests fill m.statsTable with rows made by
 * stat, load the form, and answer the count prompt ahead through prompts.
 */
#include "SearchFixture.h"

#include "catalogue/modGenres.h"

namespace {

class SearchEditTest : public SearchTest {
protected:
    // Every row of Gamma (3/1 .. 3/7) into the list.
    void listGamma()
    {
        s.Form_Load(0, QString());
        s.Crit.artist = 3;
        s.cmdSearch_Click();
        ASSERT_EQ(s.lvResults.count(), 7);
    }
    // A statistics row: database, open, artist, track, AID, TID, plays,
    // last played, artist added, track added.
    void stat(const QString &open, const QString &aid, const QString &tid, const QString &artist = {},
              const QString &track = {})
    {
        // Ten cells as listed above: the artist and track names default to A and T plus the id,
        // and the added cells to AA and TA plus the id, so a test can tell which cells a command
        // took from this row.
        m.statsTable.lvStats.addRow(QStringList{QStringLiteral("Songs"), open,
                                                artist.isEmpty() ? QStringLiteral("A") + aid : artist,
                                                track.isEmpty() ? QStringLiteral("T") + tid : track, aid, tid,
                                                QStringLiteral("1"), QStringLiteral("2024"),
                                                QStringLiteral("AA") + aid, QStringLiteral("TA") + tid});
    }
};

TEST_F(SearchEditTest, MovesKeepEveryCellAndStopAtBothEnds)
{
    listGamma();
    // A key and a tag on row 2 show that a move carries the row's hidden data as well as its
    // cells.
    s.lvResults.setKey(2, QStringLiteral("k"));
    s.lvResults.setTag(2, 42);
    const QStringList third = s.lvResults.cells(2), fourth = s.lvResults.cells(3);
    s.lvResults.setCurrentRow(2);
    s.mnuSearchDown_Click();
    EXPECT_EQ(s.lvResults.cells(3), third);
    EXPECT_EQ(s.lvResults.cells(2), fourth);
    EXPECT_EQ(s.lvResults.key(3), QStringLiteral("k"));
    EXPECT_EQ(s.lvResults.tag(3), 42);
    EXPECT_EQ(s.lvResults.currentRow(), 3);
    EXPECT_TRUE(s.lvResults.isHighlighted(3));
    // Row 3 now holds 3/3; two moves up bring it to row 1, giving 3/1, 3/3, 3/2, 3/4 and on.
    s.mnuSearchUp_Click();
    s.mnuSearchUp_Click();
    EXPECT_EQ(rows(), (QStringList{"3/1", "3/3", "3/2", "3/4", "3/5", "3/6", "3/7"}));
    EXPECT_EQ(s.lvResults.currentRow(), 1);

    struct End {
        int row;
        void (SearchCore::*move)();
    };
    // Up on the first row and Down on the last (row 6) leave both the order and the current row as
    // they were.
    for (const End &e : {End{0, &SearchCore::mnuSearchUp_Click}, End{6, &SearchCore::mnuSearchDown_Click}}) {
        const QStringList before = rows();
        s.lvResults.setCurrentRow(e.row);
        (s.*e.move)();
        EXPECT_EQ(rows(), before) << e.row;
        EXPECT_EQ(s.lvResults.currentRow(), e.row);
    }
    // Moving touches no counter and the duplicate test still knows every row.
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (7 result(s), 0 removed)"));
    for (int t = 1; t <= 7; ++t)
        EXPECT_TRUE(s.CheckExist(a3, QString::number(t), 0));
}

TEST_F(SearchEditTest, NoMovesAfterAHeaderClickUntilReset)
{
    listGamma();
    // After a header click, here on the Track column, the list is sorted and both moves then do
    // nothing.
    s.lvResults_ColumnClick(s.SITrack);
    const QStringList sorted = rows();
    s.lvResults.setCurrentRow(3);
    s.mnuSearchDown_Click();
    s.mnuSearchUp_Click();
    EXPECT_EQ(rows(), sorted);
    // A new search does not bring them back.
    s.cmdSearch_Click();
    const QStringList listed = rows();
    s.lvResults.setCurrentRow(3);
    s.mnuSearchDown_Click();
    EXPECT_EQ(rows(), listed);
    prompts.answerMessage(MsgAnswer::Yes);
    // Only Reset, confirmed with Yes, lets moves work again for the next search.
    s.cmdReset_Click();
    s.Crit.artist = 3;
    s.cmdSearch_Click();
    s.lvResults.setCurrentRow(0);
    s.mnuSearchDown_Click();
    EXPECT_EQ(rows().mid(0, 2), (QStringList{"3/2", "3/1"}));
}

TEST_F(SearchEditTest, RemovalCountsAndLeavesACurrentRow)
{
    listGamma();
    struct Case {
        int current;
        int next;   // current row afterwards
    };
    // Removing a middle row keeps the index; after the first removal six rows remain, so removing
    // the last, row 5, moves the current row to 4.
    const Case cases[] = {{2, 2}, {5, 4}, {0, 0}};
    int removed = 0;
    for (const Case &c : cases) {
        const QString gone = rows().at(c.current);
        s.lvResults.setCurrentRow(c.current);
        s.mnuSearchRemove_Click();
        ++removed;
        EXPECT_FALSE(rows().contains(gone));
        EXPECT_EQ(s.lvResults.currentRow(), c.next) << c.current;
        EXPECT_EQ(s.Caption, QStringLiteral("Search Database (7 result(s), %1 removed)").arg(removed));
    }
    // Down to one row, then empty; a remove on the empty list does not count.
    while (s.lvResults.count() > 0)
        s.mnuSearchRemove_Click();
    // Cleared counts each removal, seven in all, and the caption keeps the seven found.
    EXPECT_EQ(s.Cleared, 7);
    s.mnuSearchRemove_Click();
    EXPECT_EQ(s.Cleared, 7);
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (7 result(s), 7 removed)"));
}

TEST_F(SearchEditTest, ARowRemovedByHandComesBackWithClearOff)
{
    listGamma();
    s.lvResults.setCurrentRow(1);
    s.mnuSearchRemove_Click();
    // Removal also takes the row out of the duplicate check, so a search with clear off appends
    // 3/2 again, last.
    EXPECT_FALSE(s.CheckExist(a3, QStringLiteral("2"), 0));
    s.Crit.clear = false;
    s.cmdSearch_Click();
    EXPECT_EQ(rows(), (QStringList{"3/1", "3/3", "3/4", "3/5", "3/6", "3/7", "3/2"}));
}

TEST_F(SearchEditTest, PickedTrackGoesAtTheEndAndIsNotListedTwice)
{
    listGamma();
    // The list keeps itself sorted after a text header click; a picked row
    // still goes at the end.
    s.lvResults_ColumnClick(s.SITrack);
    // AddPickedTrack appends the row that ResultRow builds from the same values, and both the
    // caption and Results count it.
    s.AddPickedTrack(a1, QStringLiteral("1"), QStringLiteral("Alpha"), QStringLiteral("Lovely Day"),
                     QStringLiteral("then"), QStringLiteral("2024/01/01"));
    EXPECT_EQ(rows().last(), QStringLiteral("1/1"));
    EXPECT_EQ(s.lvResults.cells(7), s.ResultRow(a1, QStringLiteral("1"), QStringLiteral("Alpha"),
                                                 QStringLiteral("then")));
    EXPECT_EQ(s.Results, 8);
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (8 result(s), 0 removed)"));
    // With fresh criteria and clear off, a search for artist 1 adds its other tracks but not 1/1,
    // which is already listed.
    s.Crit = SearchCore::Criteria();
    s.Crit.clear = false;
    s.Crit.artist = 1;
    s.cmdSearch_Click();
    EXPECT_EQ(rows().count(QStringLiteral("1/1")), 1);
    EXPECT_TRUE(rows().contains(QStringLiteral("1/4")));
}

TEST_F(SearchEditTest, StatisticsAnswers)
{
    // Other databases' rows between the open database's ones.
    stat(QStringLiteral("Y"), a3, QStringLiteral("5"));
    stat(QStringLiteral("N"), a3, QStringLiteral("1"));
    stat(QStringLiteral("Y"), a1, QStringLiteral("2"));
    stat(QStringLiteral(""), a1, QStringLiteral("3"));
    stat(QStringLiteral("Y"), a2, QStringLiteral("1"));
    stat(QStringLiteral("Y"), a3, QStringLiteral("7"));
    // Four of the six rows are marked Y, in table order 3/5, 1/2, 2/1, 3/7; the form loads after
    // the table is filled, and the prompt's range and default both show those four.
    s.Form_Load(0, QString());
    struct Case {
        const char *answer;
        QStringList rows;
    };
    const QStringList all{"3/5", "1/2", "2/1", "3/7"};
    // An empty, zero, text, too large, fractional or negative answer adds nothing; a count with
    // spaces is read after trimming; 3 takes the first three Y rows.
    const Case cases[] = {
        {"", {}},     {"0", {}},   {"ten", {}}, {"5", {}}, {"2.5", {}}, {"-1", {}},
        {"3", {"3/5", "1/2", "2/1"}}, {" 1 ", {"3/5"}}, {"4", all},
    };
    for (const Case &c : cases) {
        s.lvResults.clear();
        prompts.answerInput(QString::fromLatin1(c.answer));
        s.mnuSearchStats_Click();
        EXPECT_EQ(rows(), c.rows) << c.answer;
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("Enter number of tracks to add from the top of the Ravelune Statistics list (from 1 to 4):"));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Add Tracks from Ravelune Statistics"));
        EXPECT_EQ(prompts.last().defaultText, QStringLiteral("4"));
    }
    // The caption counts only the last answer's four rows, not the sum of all the adds.
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (4 result(s), 0 removed)"));
    // The cells come from the statistics row, the rest from the store.
    const QStringList r = s.lvResults.cells(1);
    EXPECT_EQ(r.at(0), QStringLiteral("A") + a1);
    EXPECT_EQ(r.at(s.SITrack), QStringLiteral("T2"));
    EXPECT_EQ(r.at(s.SIAAdded), QStringLiteral("AA") + a1);
    EXPECT_EQ(r.at(s.SITAdded), QStringLiteral("TA2"));
    // Genre, filename cell and date come from the catalogue's record for 1/2.
    EXPECT_EQ(r.at(s.SIGenre), GenreName(117));
    EXPECT_EQ(r.at(s.SIFilename), QStringLiteral("(Embedded file)"));
    EXPECT_EQ(r.at(s.SIDate), QStringLiteral("1912"));
}

TEST_F(SearchEditTest, StatisticsWithNoneOrOneOpenRowAsksNothing)
{
    s.Form_Load(0, QString());
    stat(QStringLiteral("N"), a1, QStringLiteral("1"));
    // A lower-case y does not count either, so with no Y row a message shows instead of the count
    // prompt.
    stat(QStringLiteral("y"), a1, QStringLiteral("2"));
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuSearchStats_Click();
    EXPECT_TRUE(rows().isEmpty());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("There are no tracks in the Ravelune Statistics list to add for the current database"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Add Tracks from Ravelune Statistics"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);

    // A 40-character name arrives whole.
    const QString longName(40, u'n');
    // With exactly one Y row, the track is added without a count prompt, so the record count stays
    // at one.
    stat(QStringLiteral("Y"), a2, QStringLiteral("2"), longName, longName + QStringLiteral("!"));
    s.mnuSearchStats_Click();
    EXPECT_EQ(prompts.records().size(), 1);
    ASSERT_EQ(rows(), QStringList{"2/2"});
    EXPECT_EQ(s.lvResults.text(0), longName);
    EXPECT_EQ(s.lvResults.text(0, s.SITrack), longName + QStringLiteral("!"));
}

TEST_F(SearchEditTest, StatisticsFollowTheShownOrderAndClear)
{
    for (int t = 1; t <= 7; ++t)
        stat(QStringLiteral("Y"), a3, QString::number(t));
    StatsCore &st = m.statsTable;
    // The statistics table is sorted on its TID column descending, and the adds follow that shown
    // order: 3/7, 3/6, 3/5.
    st.lvStats.sortNumeric(st.SITID, false);
    listGamma();
    s.lvResults.setCurrentRow(0);
    // Removing 3/1 leaves six rows and one removal in the caption.
    s.mnuSearchRemove_Click();
    // Clear off: after the rows listed, a track listed already comes again.
    s.Crit.clear = false;
    prompts.answerInput(QStringLiteral("2"));
    s.mnuSearchStats_Click();
    // 3/7 and 3/6 are appended after the six listed even though they are listed already, making
    // eight.
    EXPECT_EQ(rows().mid(6), (QStringList{"3/7", "3/6"}));
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (8 result(s), 1 removed)"));
    // Clear on: only the new rows, nothing removed.
    s.Crit.clear = true;
    prompts.answerInput(QStringLiteral("3"));
    // With clear on, the list is replaced, the removed count is reset, and the duplicate check
    // knows only the new rows.
    s.mnuSearchStats_Click();
    EXPECT_EQ(rows(), (QStringList{"3/7", "3/6", "3/5"}));
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (3 result(s), 0 removed)"));
    EXPECT_TRUE(s.CheckExist(a3, QStringLiteral("5"), 0));
    EXPECT_FALSE(s.CheckExist(a3, QStringLiteral("1"), 0));
}

} // namespace
