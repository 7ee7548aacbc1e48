/*
 * Checks the statistics window as a user meets it: its columns and menus, hiding instead of
 * closing, sorting by header clicks, a table surviving a save and reload, and playing from a
 * double-click. The StatsWindow fixture owns one frmStats w; rows names its table and column()
 * reads one column from top to bottom. Tests that need playback use the PlayTest main form m.
 * Either m.Stats is pointed at a reloaded table, or w.Main is pointed at m, so that a play or a
 * double-click passes between the two forms.
 */
#include "PlayFixture.h"

#include "catalogue/frmStats.h"

#include <QHeaderView>
#include <QMenu>

namespace {

// Ten cells in column order, with fixed last-played and added times; open is "Y" for a row of the
// open database.
QStringList row(const QString &db, const QString &open, const QString &artist, const QString &track,
                const QString &aid, const QString &tid, const QString &count)
{
    return {db, open, artist, track, aid, tid, count, QStringLiteral("2024/01/02 03:04:05"),
            QStringLiteral("2023/01/01 00:00:00"), QStringLiteral("2023/02/02 00:00:00")};
}

class StatsWindow : public PlayTest {
protected:
    frmStats w;
    // rows refers into w and is declared after it, so w is constructed first.
    ReportList &rows = w.lvStats;
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 0; r < w.lvStats.count(); ++r)
            out << w.lvStats.text(r, col);
        return out;
    }
};

TEST_F(StatsWindow, TheWindowAndItsCommands)
{
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ravelune Statistics"));
    ASSERT_EQ(rows.columns(), 10);
    const QStringList headers{"Database",   "Open",        "Artist",       "Track",      "Artist ID",
                              "Track ID",   "Play Count",  "Last Played",  "Artist Added", "Track Added"};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(rows.header(c), headers[c]);
    EXPECT_EQ((QList<int>{w.SIOpen, w.SIArtist, w.SITrack, w.SIAID, w.SITID, w.SIPC, w.SILP, w.SIAAdded, w.SITAdded}),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(w.mnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(w.mnuFileHide->text(), QStringLiteral("&Hide"));
    EXPECT_EQ(w.mnuPlay->title(), QStringLiteral("&Play"));
    EXPECT_EQ(w.mnuPlaySearch->text(), QStringLiteral("Add to &Search window for playing..."));
    EXPECT_TRUE(w.mnuPlaySearch->isEnabled());

    rows.addRow(row("Rock", "Y", "A", "t", "1", "1", "3"));
    w.show();
    ASSERT_TRUE(w.isVisible());
    w.mnuFileHide->trigger();
    EXPECT_FALSE(w.isVisible());
    w.show();
    // close() returns false because the close is refused; the window is only hidden and its rows
    // stay.
    EXPECT_FALSE(w.close()) << "the title bar's close only hides";
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rows.count(), 1) << "the table is kept";
}

// Numeric columns compare by value, so "1,200" sorts after 10 and IDs sort 1, 2, 10. Only the text
// column leaves the list keeping itself sorted.
TEST_F(StatsWindow, HeaderClicksSortTextAndNumbersInBothDirections)
{
    rows.addRow(row("Rock", "Y", "beta", "t1", "2", "10", "10"));
    rows.addRow(row("Rock", "Y", "Alpha", "t2", "10", "2", "2"));
    rows.addRow(row("Jazz", "", "gamma", "t3", "1", "1", "1,200"));
    struct Click {
        int col;
        QStringList artists;   // the order afterwards
        bool kept;             // the list keeps itself sorted
    };
    const Click clicks[] = {
        {2, {"gamma", "beta", "Alpha"}, true},    // text, descending (SortFlag now true)
        {2, {"Alpha", "beta", "gamma"}, true},    // text, ascending
        {6, {"Alpha", "beta", "gamma"}, false},   // Play Count ascending: 2, 10, 1,200
        {6, {"gamma", "beta", "Alpha"}, false},   // descending
        {4, {"gamma", "beta", "Alpha"}, false},   // Artist ID ascending: 1, 2, 10
        {5, {"beta", "Alpha", "gamma"}, false},   // Track ID descending: 10, 2, 1
    };
    // SortFlag is shared and keeps its value between tests, so the expected value starts from
    // whatever it holds and flips on every click.
    bool flag = modLVSort::SortFlag;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        w.lvStatsView->header()->sectionClicked(clicks[i].col);
        flag = !flag;
        EXPECT_EQ(modLVSort::SortFlag, flag);
        EXPECT_EQ(w.cClicked, clicks[i].col);
        EXPECT_EQ(column(w.SIArtist), clicks[i].artists);
        EXPECT_EQ(rows.keptSorted(), clicks[i].kept);
    }
}

TEST_F(StatsWindow, ASavedTableReloadsAsItWas)
{
    // A folder of its own, ending in a separator, for the saved file.
    QString folder = path(QStringLiteral("prog")) + QDir::separator();
    QDir().mkpath(folder);
    w.LoadCF(folder);
    rows.addRow(row("Old Title", "Y", "Band", "Song", "1", "2", "1,234"));
    rows.addRow(row("Jazz", "", "Trio", "Tune", "3", "4", "999"));
    rows.addRow(row("Pop", "", QString::fromUtf8("Café"), "", "5", "6", "12,345,678"));
    // Row 0 is open, so it is written under OrigTitle and reloads as "Rock"; the count
    // "12,345,678" must come back as the same text.
    w.OrigTitle = QStringLiteral("Rock");
    w.Form_Unload();

    frmStats again;
    again.LoadCF(folder);
    ASSERT_EQ(again.lvStats.count(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        QStringList want = rows.cells(r);
        want[again.SIOpen] = QString();   // never stored
        EXPECT_EQ(again.lvStats.cells(r), want);
    }
    EXPECT_EQ(again.lvStats.text(0), QStringLiteral("Rock")) << "the open database's rows take its title";
    EXPECT_EQ(again.lvStats.text(0, again.SIPC), QStringLiteral("1,234"));

    // After the restart the open database's row counts on from its count.
    again.lvStats.setText(0, again.SIOpen, QStringLiteral("Y"));
    // The main form counts plays into the reloaded table. It is pointed back at its own table at
    // the end, because again is destroyed when the test ends.
    m.Stats = &again;
    // NextAID 1 gives the new artist AID 1, matching the row's Artist ID. With the track of ID 2
    // selected, the click counts one play: 1,234 becomes 1,235.
    m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    const QString a = artist(QStringLiteral("Band"), 2);
    ASSERT_EQ(a, QStringLiteral("1"));
    m.lvArtist.setCurrentRow(0);
    m.lvArtist_ItemClick();
    m.lvTrack.setCurrentRow(m.lvTrack.find(m.SITID, QStringLiteral("2")));
    m.lvTrack_ItemClick();
    EXPECT_EQ(again.lvStats.text(0, again.SIPC), QStringLiteral("1,235"));
    m.Stats = &m.statsTable;
}

TEST_F(StatsWindow, ADoubleClickPlaysAnOpenDatabasesRowOnly)
{
    // Lets the window reach the main form to select and play tracks.
    w.Main = &m;
    const QString a1 = artist(QStringLiteral("A"), 1);
    const QString a2 = artist(QStringLiteral("B"), 3);
    m.lvArtist.setCurrentRow(m.lvArtist.find(m.SIAID, a1));
    m.lvArtist_ItemClick();
    struct Case {
        const char *name;
        QStringList stat;
        QString plays;   // the file that starts, "" none
        QString aidAfter;
    };
    // Only a row marked open plays. IDs are compared as numbers, so "0" + a2 and "03" still find
    // the artist and track 3. A row whose track does not exist plays nothing and leaves the artist
    // unchanged.
    const Case cases[] = {
        {"another database's row does nothing", row("Jazz", "", "B", "B 2", a2, "2", "1"), "", a1},
        {"a row of the open database plays its track", row("Rock", "Y", "B", "B 2", a2, "2", "1"), file(a2, 2), a2},
        {"ids read as numbers", row("Rock", "Y", "B", "B 3", "0" + a2, "03", "1"), file(a2, 3), a2},
        {"an unknown track plays nothing", row("Rock", "Y", "A", "A 9", a1, "9", "1"), "", a1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        rows.addRow(c.stat);
        rows.setCurrentRow(0);
        // The current url before the click, used to show that no new file started.
        const QString before = m.WMP.made() ? cur().url() : QString();
        m.PlayMode = PlayMode::ThisArtist;
        w.lvStats_DblClick();
        EXPECT_EQ(m.Aid, c.aidAfter);
        EXPECT_EQ(m.WMP.made() ? cur().url() : QString(), c.plays.isEmpty() ? before : c.plays);
        EXPECT_EQ(m.PlayMode, PlayMode::ThisArtist) << "the play mode is not changed";
    }
    rows.clear();
    // With no rows the double-click must simply return.
    w.lvStats_DblClick();   // an empty list: nothing
}

} // namespace
