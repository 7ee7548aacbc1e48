// Column sorting: one direction flag for every list, text columns kept
// sorted by the list, number columns reordering the rows themselves.
#include "catalogue/ListsFixture.h"

#include <QLocale>

namespace {
// Adds the rows in the order given. Where each row lands depends on whether the list keeps itself
// sorted when addRow is called, so the callers set that mode before or after filling.
void fill(ReportList &lv, const QList<QStringList> &rows)
{
    for (const QStringList &r : rows)
        lv.addRow(r);
}
// Two columns; the number-column tests name column 1, "Count", as the one that sorts by number.
const QStringList kHeaders{QStringLiteral("Name"), QStringLiteral("Count")};
} // namespace

// Adds nothing to ListsTest. The tests use its main object m and its artist, track, names and
// clickArtist helpers as they are.
class Sorting : public ListsTest {};

TEST_F(Sorting, ArtistsStartAToZAndTheFlagFlipsEachClick)
{
    // Added in a scrambled order and mixed case, so the A-to-Z result comes from the list's
    // sorting, not from the order of adding.
    for (const char *n : {"delta", "Alpha", "charlie", "Bravo"})
        artist(QString::fromLatin1(n));
    const QStringList az{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("charlie"), QStringLiteral("delta")};
    QStringList za = az;
    std::reverse(za.begin(), za.end());
    EXPECT_EQ(names(m.lvArtist), az);
    // The first click on the name column sets modLVSort::SortFlag to true and gives Z to A.
    m.lvArtist_ColumnClick(0);
    EXPECT_TRUE(modLVSort::SortFlag);
    EXPECT_EQ(names(m.lvArtist), za);
    m.lvArtist_ColumnClick(0);
    EXPECT_EQ(names(m.lvArtist), az);
    // A click in the track list decides the next artist click's direction.
    m.lvTrack_ColumnClick(0);
    m.lvArtist_ColumnClick(0);
    // The flag ends false and the artists read A to Z, the same order the previous artist click
    // gave, because the track click came in between.
    EXPECT_FALSE(modLVSort::SortFlag);
    EXPECT_EQ(names(m.lvArtist), az);
}

TEST_F(Sorting, NumberColumnsInBothDirections)
{
    // flagBefore is modLVSort::SortFlag before the click, cells are the Count column's values, and
    // sorted is the order expected after one click on that column.
    struct Case {
        bool flagBefore;
        QStringList cells;
        QStringList sorted;
    } cases[] = {
        {false, {"10", "2", "1,234", "987", ""}, {"", "2", "10", "987", "1,234"}},     // first click: ascending
        {true, {"10", "2", "1,234", "987", ""}, {"1,234", "987", "10", "2", ""}},      // then descending
    };
    for (const Case &c : cases) {
        // Each case starts from a set flag value, because the flag is shared and would otherwise
        // carry over from the case before.
        modLVSort::SortFlag = c.flagBefore;
        QList<QStringList> rows;
        // Each name is "n" followed by its count, so the name column shows where each row ended
        // up.
        for (const QString &v : c.cells)
            rows << QStringList{QStringLiteral("n") + v, v};
        ReportList lv(kHeaders);
        fill(lv, rows);
        // Turned on after filling and before the click, so the test can see that a click on a
        // number column turns it off.
        lv.setKeptSorted(true);
        // The third argument lists column 1 as a number column. Ascending, the empty cell comes
        // first and "1,234" is read with its group separator as 1234, giving "", 2, 10, 987,
        // 1,234; as text, "1,234" would come before "10".
        modLVSort::ColumnClick(lv, 1, {1});
        // The clicked column is recorded in modLVSort::SortCol.
        EXPECT_EQ(modLVSort::SortCol, 1);
        // A number sort reorders the rows once instead of keeping the list sorted, so rows added
        // later are not put in place.
        EXPECT_FALSE(lv.keptSorted());
        QStringList got;
        for (int r = 0; r < lv.count(); ++r)
            got << lv.text(r, 1);
        EXPECT_EQ(got, c.sorted);
        // The rows themselves are in that order: row 0 is what is shown first.
        EXPECT_EQ(lv.text(0), QStringLiteral("n") + c.sorted[0]);
    }
}

// A text column with the same {1} number-column list: column 0 is not in it, so it sorts as text.
TEST_F(Sorting, TextColumnsInBothDirections)
{
    struct Case {
        bool flagBefore;
        // With the flag false before the click, the first click on a text column sorts descending,
        // the opposite of the number case above.
        QStringList sorted;
    } cases[] = {
        {false, {"B2", "b", "a"}},    // first click: descending
        {true, {"a", "b", "B2"}},
    };
    for (const Case &c : cases) {
        modLVSort::SortFlag = c.flagBefore;
        ReportList lv(kHeaders);
        fill(lv, {{QStringLiteral("b")}, {QStringLiteral("a")}, {QStringLiteral("B2")}});
        modLVSort::ColumnClick(lv, 0, {1});
        // A text sort leaves the list kept sorted, and its direction is the inverse of the flag
        // before the click.
        EXPECT_TRUE(lv.keptSorted());
        EXPECT_EQ(lv.sortDescending(), !c.flagBefore);
        QStringList got;
        for (int r = 0; r < lv.count(); ++r)
            got << lv.text(r);
        // "B2" sorts after "b", so letter case does not decide the order here: descending gives
        // B2, b, a, and ascending gives a, b, B2.
        EXPECT_EQ(got, c.sorted);
    }
}

TEST(CompareNumbers, ByTheFlag)
{
    struct Case {
        bool flag;
        qint64 x, y;
        // answer is 0, 1 or 2. With the flag true, x below y gives 0, equal gives 1 and above
        // gives 2; with the flag false the ends swap, so 1 < 2 gives 2. Equal values give 1 either
        // way.
        int answer;
    } cases[] = {
        {true, 1, 2, 0}, {true, 2, 2, 1}, {true, 3, 2, 2},
        {false, 1, 2, 2}, {false, 2, 2, 1}, {false, 3, 2, 0},
    };
    for (const Case &c : cases) {
        modLVSort::SortFlag = c.flag;
        EXPECT_EQ(modLVSort::CompareNumbers(c.x, c.y), c.answer) << c.flag << " " << c.x << " " << c.y;
    }
    // Reset so that tests running later in this process start with the flag false.
    modLVSort::SortFlag = false;
}

TEST_F(Sorting, AddedArtistGoesToItsPlaceOnlyWhileKeptSorted)
{
    artist(QStringLiteral("Bravo"));
    artist(QStringLiteral("Delta"));
    artist(QStringLiteral("Charlie"));
    EXPECT_EQ(names(m.lvArtist), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta")}));
    // The artist added last becomes the current row, even though it is placed between the other
    // two.
    EXPECT_EQ(m.lvArtist.text(m.lvArtist.currentRow()), QStringLiteral("Charlie"));
    // A number sort on the ID column. The IDs follow the order of adding, so the rows become
    // Bravo, Delta, Charlie.
    m.lvArtist_ColumnClick(m.SIAID);   // ascending IDs: Bravo, Delta, Charlie
    // After the number sort the list is no longer kept sorted, so Alpha goes to the end instead of
    // the top.
    artist(QStringLiteral("Alpha"));
    EXPECT_EQ(names(m.lvArtist), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Delta"), QStringLiteral("Charlie"),
                                              QStringLiteral("Alpha")}));
    // Track counts sort as numbers too; the ID index still finds every row.
    for (int r = 0; r < m.lvArtist.count(); ++r)
        EXPECT_EQ(m.lvArtist.find(m.SIAID, m.lvArtist.text(r, m.SIAID)), r);
}

TEST_F(Sorting, RenamedRowMovesToItsPlace)
{
    // artist returns the new artist's ID, and the ID index is used to find the row after it moves.
    const QString a = artist(QStringLiteral("Alpha"));
    artist(QStringLiteral("Bravo"));
    artist(QStringLiteral("Charlie"));
    const int row = m.lvArtist.find(m.SIAID, a);
    m.lvArtist.setCurrentRow(row);
    // AfterLabelEdit returning true accepts the new name, and the row moves from row 0 to the end.
    EXPECT_TRUE(m.lvArtist_AfterLabelEdit(row, QStringLiteral("Zulu")));
    EXPECT_EQ(names(m.lvArtist), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Zulu")}));
    // The renamed row stays the current, highlighted one.
    EXPECT_EQ(m.lvArtist.currentRow(), 2);
    EXPECT_TRUE(m.lvArtist.isHighlighted(2));
    EXPECT_EQ(m.lvArtist.find(m.SIAID, a), 2);
}

TEST_F(Sorting, AddedOrRenamedRowGoesToItsPlaceInEitherDirection)
{
    struct Case {
        const char *name;
        int clicks;            // on the name column: 0 A to Z, 1 Z to A
        bool rename;           // Alpha renamed to Charlie, else Charlie added
        QStringList order;
    };
    const QStringList az{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta")};
    const QStringList za{QStringLiteral("Delta"), QStringLiteral("Charlie"), QStringLiteral("Bravo")};
    const Case cases[] = {
        {"added, A to Z", 0, false, az},
        {"added, Z to A", 1, false, za},
        {"renamed, A to Z", 0, true, az},
        {"renamed, Z to A", 1, true, za},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, kept sorted A to Z on the name column, with the
        // flag false. The number of clicks alone then decides the direction.
        m.lvArtist.clear();
        m.lvArtist.setKeptSorted(true, 0, false);
        modLVSort::SortFlag = false;
        artist(QStringLiteral("Delta"));
        artist(QStringLiteral("Bravo"));
        // Alpha exists only in the rename cases. Its ID is kept to find its row after the clicks
        // have moved it.
        const QString alpha = c.rename ? artist(QStringLiteral("Alpha")) : QString();
        // One click turns A to Z into Z to A, as the first test shows.
        for (int i = 0; i < c.clicks; ++i)
            m.lvArtist_ColumnClick(0);
        if (c.rename) {
            const int row = m.lvArtist.find(m.SIAID, alpha);
            m.lvArtist.setCurrentRow(row);
            ASSERT_TRUE(m.lvArtist_AfterLabelEdit(row, QStringLiteral("Charlie")));
            // Charlie lands in the middle row in both directions, and the ID index follows it
            // there.
            EXPECT_EQ(m.lvArtist.find(m.SIAID, alpha), 1);
        } else {
            artist(QStringLiteral("Charlie"));
        }
        EXPECT_EQ(names(m.lvArtist), c.order);
        // The added or renamed row is the current one in all four cases.
        EXPECT_EQ(m.lvArtist.text(m.lvArtist.currentRow()), QStringLiteral("Charlie"));
    }
}

TEST_F(Sorting, TrackListKeepsTheOrderChosenForItWhenRebuilt)
{
    const QString a = artist(QStringLiteral("A"));
    for (const char *n : {"b", "c", "a"})
        track(a, QString::fromLatin1(n));
    // clickArtist rebuilds the track list, and a rebuilt list comes out A to Z at first.
    clickArtist(a);
    EXPECT_EQ(names(m.lvTrack), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    m.lvTrack_ColumnClick(0);   // Z to A
    // The rebuild keeps Z to A, the direction chosen by the click.
    clickArtist(a);
    EXPECT_EQ(names(m.lvTrack), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    m.lvTrack_ColumnClick(m.SITID);   // numbers, descending now
    clickArtist(a);
    // The number order on the track ID column is applied again on rebuild, even though the list is
    // no longer kept sorted.
    EXPECT_EQ(names(m.lvTrack, m.SITID), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_FALSE(m.lvTrack.keptSorted());
}

TEST(ItemInfo, ReadsAtMost31Characters)
{
    ReportList lv({QStringLiteral("Name"), QStringLiteral("Count")});
    const QString longText(40, u'x');
    lv.addRow(QStringList{QStringLiteral("short"), longText});
    EXPECT_EQ(modLVSort::ItemInfo(lv, 0, 0), QStringLiteral("short"));
    // A 40-character cell comes back cut to its first 31 characters.
    EXPECT_EQ(modLVSort::ItemInfo(lv, 0, 1), QString(31, u'x'));
    // A row that does not exist gives an empty string.
    EXPECT_EQ(modLVSort::ItemInfo(lv, 5, 1), QString());
}

TEST(KeptSorted, InsertsAfterEqualKeysAndStopsWhenOff)
{
    ReportList lv({QStringLiteral("Name"), QStringLiteral("N")});
    // Kept sorted on column 0, ascending. addRow returns the row where the new row landed.
    lv.setKeptSorted(true, 0, false);
    const int first = lv.addRow(QStringList{QStringLiteral("b"), QStringLiteral("1")});
    // "a" goes in before "b", which moves down to row 1.
    lv.addRow(QStringList{QStringLiteral("a")});
    EXPECT_EQ(first, 0);
    // "B" equals "b" once case is ignored, so it goes after it at row 2, not before it.
    EXPECT_EQ(lv.addRow(QStringList{QStringLiteral("B"), QStringLiteral("2")}), 2);   // after the equal "b"
    EXPECT_EQ(lv.addRow(QStringList{QStringLiteral("c")}), 3);
    lv.setKeptSorted(false);
    // With kept sorting off, "0" is appended at row 4, although in sorted order it would come
    // first.
    EXPECT_EQ(lv.addRow(QStringList{QStringLiteral("0")}), 4);
    // With kept sorting off, changing a cell's text leaves the row where it is.
    lv.setText(4, 0, QStringLiteral("zz"));
    EXPECT_EQ(lv.text(4), QStringLiteral("zz"));
}

// Text columns sort by the user's locale: letter case ignored (rows that
// differ only in case keep their order), accented letters beside their base
// letters, numbers inside names by value. The lists sort and insert alike.
TEST(TextOrder, FollowsTheLocaleIgnoringCaseWithAccentsAndNumbers)
{
    struct Case {
        const char *what;
        QLocale locale;
        QStringList rows, sorted;
    };
    // English, German and Swedish, because German and Swedish put Ö in different places.
    const QLocale en(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany),
        sv(QLocale::Swedish, QLocale::Sweden);
    const Case cases[] = {
        {"accents beside their letters", en,
         {"Zebra", "\u00c9lan", "eagle", "Echo", "apple", "\u00e9t\u00e9"},
         {"apple", "eagle", "Echo", "\u00c9lan", "\u00e9t\u00e9", "Zebra"}},
        {"case ignored, equal rows keep their order", en,
         {"beta", "Alpha", "alpha", "BETA", "ALPHA"},
         {"Alpha", "alpha", "ALPHA", "beta", "BETA"}},
        {"numbers by value", en,
         {"Track 10", "Track 9", "track 100", "Track 1", "2 Become 1", "10cc"},
         {"2 Become 1", "10cc", "Track 1", "Track 9", "Track 10", "track 100"}},
        {"German: \u00d6 beside O", de, {"Zorro", "\u00d6ga", "Oslo"}, {"\u00d6ga", "Oslo", "Zorro"}},
        {"Swedish: \u00d6 after Z", sv, {"Zorro", "\u00d6ga", "Oslo"}, {"Oslo", "Zorro", "\u00d6ga"}},
        {"the C locale: no order of its own, the neutral one", QLocale::c(),
         {"Zebra", "\u00c9lan", "eagle", "Track 10", "Track 9"},
         {"eagle", "\u00c9lan", "Track 9", "Track 10", "Zebra"}},
    };
    // The default locale in use when the test starts, restored at the end so later tests sort as
    // before.
    const QLocale before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lists take their order from the default locale, so setting it here changes how both
        // lists below compare.
        QLocale::setDefault(c.locale);
        ReportList sorted({QStringLiteral("Name")});
        for (const QString &r : c.rows)
            sorted.addRow(r);
        // One list is sorted after it is filled and the other is kept sorted while filling. Both
        // must give the same expected order, so sorting and inserting must compare in the same
        // way.
        sorted.sortText(0, false);
        ReportList kept({QStringLiteral("Name")});
        kept.setKeptSorted(true, 0, false);
        for (const QString &r : c.rows)
            kept.addRow(r);
        QStringList bySort, byInsert;
        for (int r = 0; r < sorted.count(); ++r) {
            bySort << sorted.text(r);
            byInsert << kept.text(r);
        }
        EXPECT_EQ(bySort, c.sorted);
        EXPECT_EQ(byInsert, c.sorted);
    }
    QLocale::setDefault(before);
}
