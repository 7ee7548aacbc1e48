// Command enabling: the rules as a table of the two lists' states, and the
// states the lists are judged to be in.
#include "catalogue/ListsFixture.h"

using LS = MainCore::ListState;

// CommandRules is checked against each listed pair of list states. Each lookup defaults to the
// opposite of the expected value, so a name missing from the maps fails instead of passing by
// chance.
TEST(CommandRules, EveryItemByTheStateOfItsList)
{
    const QStringList artistEnabled{QStringLiteral("mnuAEdit"),   QStringLiteral("tb14"),       QStringLiteral("mnuARemove"),
                                    QStringLiteral("tb15"),       QStringLiteral("mnuTrack"),   QStringLiteral("fraPics"),
                                    QStringLiteral("fraInfo"),    QStringLiteral("lblWebsite"), QStringLiteral("txtWebsite"),
                                    QStringLiteral("cmdGo")};
    const QStringList artistVisible{QStringLiteral("mnuTrack"), QStringLiteral("tb16"), QStringLiteral("tb17"),
                                    QStringLiteral("tb18"),     QStringLiteral("tb19"), QStringLiteral("tb20"),
                                    QStringLiteral("tb21"),     QStringLiteral("tb22"), QStringLiteral("tb23"),
                                    QStringLiteral("lvTrack")};
    const QStringList trackEnabled{QStringLiteral("mnuTag"),    QStringLiteral("mnuTEdit"),  QStringLiteral("mnuTRename"),
                                   QStringLiteral("tb18"),      QStringLiteral("mnuTRemove"), QStringLiteral("tb19"),
                                   QStringLiteral("mnuBatchT"), QStringLiteral("mnuTCut"),   QStringLiteral("tb21"),
                                   QStringLiteral("mnuTCopy"),  QStringLiteral("tb22")};
    // Never governed here: adding an artist or a track, and paste.
    const QStringList untouched{QStringLiteral("mnuAAdd"), QStringLiteral("tb13"), QStringLiteral("mnuTAdd"),
                                QStringLiteral("tb17"), QStringLiteral("mnuTPaste"), QStringLiteral("tb23")};
    // artistOn and trackOn are the expected states of the two item groups. blankBoth and
    // blankTrack are the expected label blanking. In these rows, artistOn is set only where the
    // artist list is Selected, and blankTrack only where the track list is Unselected.
    struct Case {
        LS artist, track;
        bool artistOn, trackOn, blankBoth, blankTrack;
    } cases[] = {
        {LS::Selected, LS::Selected, true, true, false, false},
        {LS::Selected, LS::Empty, true, false, false, false},
        {LS::Selected, LS::Unselected, true, false, false, true},
        {LS::Unselected, LS::Selected, false, true, true, false},
        {LS::Unselected, LS::Unselected, false, false, true, true},
        {LS::Empty, LS::Empty, false, false, true, false},
        {LS::Empty, LS::Selected, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.artist) << "/" << int(c.track));
        const MainCore::CommandState s = MainCore::CommandRules(c.artist, c.track);
        for (const QString &n : artistEnabled)
            EXPECT_EQ(s.enabled.value(n, !c.artistOn), c.artistOn) << n.toStdString();
        for (const QString &n : artistVisible)
            EXPECT_EQ(s.visible.value(n, !c.artistOn), c.artistOn) << n.toStdString();
        for (const QString &n : trackEnabled)
            EXPECT_EQ(s.enabled.value(n, !c.trackOn), c.trackOn) << n.toStdString();
        for (const QString &n : untouched)
            EXPECT_FALSE(s.enabled.contains(n)) << n.toStdString();
        // The counts, 21 enabled names (10 + 11) and 10 visible ones, prove that no names other
        // than those listed are governed.
        EXPECT_EQ(s.enabled.size(), artistEnabled.size() + trackEnabled.size());
        EXPECT_EQ(s.visible.size(), artistVisible.size());
        EXPECT_EQ(s.blankArtistLabels, c.blankBoth);
        EXPECT_EQ(s.blankTrackLabel, c.blankTrack);
    }
}

// An empty list is Empty whether or not it is kept sorted. A kept-sorted list counts as Selected
// only when its current row is also highlighted. A list that is no longer kept sorted counts as
// Selected even with no current row.
TEST(SelectionState, HowAListIsJudged)
{
    struct Case {
        const char *what;
        int rows;
        bool kept;
        int current;       // -1 none
        bool highlighted;
        LS state;
    } cases[] = {
        {"no rows", 0, true, -1, false, LS::Empty},
        {"no rows, not kept sorted", 0, false, -1, false, LS::Empty},
        {"current and highlighted", 3, true, 1, true, LS::Selected},
        {"current, not highlighted", 3, true, 1, false, LS::Unselected},
        {"no current row", 3, true, -1, false, LS::Unselected},
        {"not kept sorted, nothing highlighted", 3, false, -1, false, LS::Selected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportList lv({QStringLiteral("Name")});
        for (int i = 0; i < c.rows; ++i)
            lv.addRow(QString::number(i));
        lv.setKeptSorted(c.kept);
        if (c.current >= 0) {
            lv.setCurrentRow(c.current);
            lv.setHighlighted(c.current, c.highlighted);
        }
        EXPECT_EQ(MainCore::SelectionState(lv), c.state);
    }
}

class MenuCheckTest : public ListsTest {};

// With no artists at all, the artist commands, the track menu and the track list are all off, and
// both captions become ten spaces.
TEST_F(MenuCheckTest, DatabaseWithoutArtists)
{
    m.MenuCheck();
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuAEdit")));
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuARemove")));
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("tb21")));
    EXPECT_FALSE(m.MenuVisible.value(QStringLiteral("lvTrack")));
    // Ten spaces, not an empty string, is the blank caption in every MenuCheck case checked here.
    EXPECT_EQ(m.lblArtistCaption, QString(10, u' '));
    EXPECT_EQ(m.lblTrackCaption, QString(10, u' '));
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
}

// After the numeric sort the artist list is no longer kept sorted, so by SelectionState's last
// case a click on empty space still leaves it Selected.
TEST_F(MenuCheckTest, EmptySpaceClickAfterANumericSortKeepsTheTrackMenu)
{
    const QString a = artist(QStringLiteral("A"));
    artist(QStringLiteral("B"));
    clickArtist(a);
    m.lvArtist_ColumnClick(m.SIAID);   // numeric: the list stops keeping itself sorted
    m.lvArtist_EmptyClick();
    EXPECT_TRUE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
    EXPECT_TRUE(m.MenuVisible.value(QStringLiteral("lvTrack")));
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuAEdit")));
}

// The second artist has no tracks, so the track list is Empty: copy and rename are off, while the
// track menu stays visible.
TEST_F(MenuCheckTest, ArtistWithoutTracksAfterACopy)
{
    const QString a = artist(QStringLiteral("A"));
    const QString b = artist(QStringLiteral("B"));
    const QString t = track(a, QStringLiteral("t"));
    clickArtist(a);
    clickTrack(t);
    m.mnuTCopy_Click();
    clickArtist(b);
    EXPECT_TRUE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuTCopy")));
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuTRename")));
    // Paste stays on whatever the lists do.
    m.lvArtist_EmptyClick();
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
}

// Clicking an artist makes the first track current without highlighting it. The kept-sorted track
// list is therefore Unselected, which disables removal and blanks only the track caption.
TEST_F(MenuCheckTest, KeptSortedTrackListWithNothingHighlighted)
{
    const QString a = artist(QStringLiteral("A"));
    track(a, QStringLiteral("t"));
    clickArtist(a);   // the first track is current but not highlighted
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuTRemove")));
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("tb19")));
    EXPECT_EQ(m.lblTrackCaption, QString(10, u' '));
    EXPECT_EQ(m.lblArtistCaption, QStringLiteral("A"));
}
