#include "search/SearchFixture.h"

#include "catalogue/modGenres.h"
#include "search/FieldColumn.h"

#include <QCoreApplication>

#include <functional>

namespace {

struct SearchCase {
    const char *name;
    std::function<void(SearchCore::Criteria &)> criteria;
    QStringList rows;
    QString error;   // the criterion a Search Error quotes; empty when none
};

// "aid/tid" of every result row of a window in order.
QStringList rowsOf(const SearchCore &w)
{
    QStringList out;
    for (int r = 0; r < w.lvResults.count(); ++r)
        out << w.lvResults.text(r, w.SIAID) + u'/' + w.lvResults.text(r, w.SITID);
    return out;
}

// Each case searched for in a window loaded afresh: the rows found, by a
// window that has searched before and by a new window's first search.
template <typename Rows> void searchEach(SearchProbe &s, const std::vector<SearchCase> &cases, Rows rows)
{
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        s.Form_Load(0, QString());
        s.Crit = SearchCore::Criteria();
        c.criteria(s.Crit);
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), c.rows);
        SearchProbe first(s.Main);
        first.Form_Load(0, QString());
        first.Crit = SearchCore::Criteria();
        c.criteria(first.Crit);
        first.cmdSearch_Click();
        EXPECT_EQ(rowsOf(first), c.rows) << "first search";
    }
}

TEST_F(SearchTest, CriteriaTable)
{
    const QString all = QStringLiteral("1/1 1/2 1/3 1/4 2/1 2/2 3/1 3/2 3/3 3/4 3/5 3/6 3/7");
    const std::vector<SearchCase> cases = {
        {"no criterion", [](auto &) {}, {}, {}},
        {"batch with a repeated and damaged entries", [](auto &c) { c.batch = 1; }, {"3/7", "1/2"}, {}},
        {"artist and track overlapping",
         [](auto &c) {
             c.artist = 2;
             c.track = QStringLiteral("o");
         },
         {"2/1", "2/2", "1/1", "1/2", "1/3", "1/4"},
         {}},
        {"genre Rock (17), not 117 or 170", [](auto &c) { c.genre = 18; }, {"1/1", "2/1"}, {}},
        {"genre Blues (0)", [](auto &c) { c.genre = 1; }, {"2/2"}, {}},
        {"filename star finds embedded and no-file tracks", [](auto &c) { c.filename = QStringLiteral("*"); },
         all.split(u' '), {}},
        {"filename mp3", [](auto &c) { c.filename = QStringLiteral("mp3"); }, {"1/1", "2/1"}, {}},
        {"track star", [](auto &c) { c.track = QStringLiteral("*"); }, all.split(u' '), {}},
        {"embedded lyrics, case off", [](auto &c) { c.lyrics = QStringLiteral("LOVE"); }, {"2/1"}, {}},
        {"embedded lyrics, case on",
         [](auto &c) {
             c.lyrics = QStringLiteral("love");
             c.matchCase = true;
         },
         {}, {}},
        {"lyrics waiting in a file", [](auto &c) { c.lyrics = QStringLiteral("nothing"); }, {"2/2"}, {}},
        {"notes across a line break", [](auto &c) { c.notes = QStringLiteral("first*second"); }, {"2/1"}, {}},
        {"embedded notes", [](auto &c) { c.notes = QStringLiteral("plain"); }, {"3/2"}, {}},
        {"date", [](auto &c) { c.date = QStringLiteral("192"); }, {"2/1", "2/2"}, {}},
        {"invalid track criterion, later passes applied",
         [](auto &c) {
             c.track = QStringLiteral("[ABC");
             c.date = QStringLiteral("192");
             c.notes = QStringLiteral("plain");
         },
         {"2/1", "2/2", "3/2"},
         QStringLiteral("[abc")},
        {"invalid range only with case off",
         [](auto &c) {
             c.track = QStringLiteral("[Z-a]");
             c.filename = QStringLiteral("wma");
         },
         {"1/4"},
         QStringLiteral("[z-a]")},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        s.Form_Load(0, QString());
        s.Crit = SearchCore::Criteria();
        c.criteria(s.Crit);
        prompts.clear();
        if (!c.error.isEmpty())
            prompts.answerMessage(MsgAnswer::OK);
        m.PlayMode = PlayMode::Results;
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(m.PlayMode, PlayMode::None);
        EXPECT_EQ(s.Results, c.rows.size());
        EXPECT_EQ(s.Caption, QStringLiteral("Search Database (%1 result(s), 0 removed)").arg(c.rows.size()));
        if (!c.error.isEmpty()) {
            ASSERT_EQ(prompts.records().size(), 1);
            const auto &r = prompts.last();
            EXPECT_EQ(r.title, QStringLiteral("Search Error"));
            EXPECT_EQ(r.icon, MsgIcon::Exclamation);
            EXPECT_EQ(r.text, QStringLiteral("There was an error in the text you specified for searching - '") + c.error
                                  + QStringLiteral("'.  Please look at the helpfile under Search Database for help on how "
                                                   "to search.  The search will continue with the other fields."));
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
        }
        // No row shows selected after a search, but there is a current row.
        if (s.lvResults.count() > 0) {
            EXPECT_EQ(s.lvResults.currentRow(), 0);
            EXPECT_FALSE(s.lvResults.isHighlighted(0));
        }
    }
}

TEST_F(SearchTest, RowCellsFromTheStoreAndTheArtistList)
{
    s.Form_Load(0, QString());
    const int ar = m.lvArtist.find(m.SIAID, a1);
    const QStringList r = s.ResultRow(a1, QStringLiteral("1"));
    EXPECT_EQ(r, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Lovely Day"), a1, QStringLiteral("1"),
                              GenreName(17), QStringLiteral("1911"), path(QStringLiteral("lovely.mp3")),
                              m.lvArtist.text(ar, m.SIAAdded), QStringLiteral("2024/01/01")}));
    // Genre: a whole number 0-150 only.
    EXPECT_EQ(s.ResultRow(a1, QStringLiteral("2")).at(s.SIGenre), GenreName(117));
    EXPECT_EQ(s.ResultRow(a1, QStringLiteral("3")).at(s.SIGenre), QString());
    EXPECT_EQ(s.ResultRow(a1, QStringLiteral("4")).at(s.SIGenre), QString());
    EXPECT_EQ(s.ResultRow(a1, QStringLiteral("2")).at(s.SIFilename), QStringLiteral("(Embedded file)"));
    // A track the store no longer holds: the store's own texts, no genre.
    const QStringList gone = s.ResultRow(QStringLiteral("9"), QStringLiteral("9"));
    EXPECT_EQ(gone.at(0), QString());
    EXPECT_EQ(gone.at(s.SITrack), ConfigFile::NotFound);
    EXPECT_EQ(gone.at(s.SIGenre), QString());
    EXPECT_EQ(gone.at(s.SIFilename), QString());
}

TEST_F(SearchTest, ClearOffAddsOnlyNewRowsAndKeepsTheRemovedCount)
{
    s.Form_Load(0, QString());
    s.Crit.track = QStringLiteral("glove");
    s.cmdSearch_Click();
    ASSERT_EQ(rows(), (QStringList{"1/2", "1/3"}));
    s.Cleared = 2;
    s.Crit = SearchCore::Criteria();
    s.Crit.clear = false;
    s.Crit.artist = 1;
    s.cmdSearch_Click();
    EXPECT_EQ(rows(), (QStringList{"1/2", "1/3", "1/1", "1/4"}));
    EXPECT_EQ(s.Results, 4);
    EXPECT_EQ(s.Cleared, 2);
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (4 result(s), 2 removed)"));
}

// Each criterion but the artist one, searched twice with "Clear results"
// off from an empty list: the second search finds only rows already listed.
TEST_F(SearchTest, ACriterionSearchedTwiceWithClearOffListsNoRowTwice)
{
    const std::vector<SearchCase> cases = {
        {"track", [](auto &c) { c.track = QStringLiteral("o"); }, {"1/1", "1/2", "1/3", "1/4", "2/1"}, {}},
        {"genre", [](auto &c) { c.genre = 18; }, {"1/1", "2/1"}, {}},
        {"date", [](auto &c) { c.date = QStringLiteral("19"); },
         {"1/1", "1/2", "1/3", "1/4", "2/1", "2/2", "3/1", "3/2", "3/3", "3/4", "3/5", "3/6", "3/7"}, {}},
        {"filename", [](auto &c) { c.filename = QStringLiteral("mp3"); }, {"1/1", "2/1"}, {}},
        {"lyrics", [](auto &c) { c.lyrics = QStringLiteral("o"); }, {"2/1", "2/2"}, {}},
        {"notes", [](auto &c) { c.notes = QStringLiteral("n"); }, {"2/1", "3/2"}, {}},
        {"track and date", [](auto &c) {
             c.track = QStringLiteral("glove");
             c.date = QStringLiteral("1932");
         },
         {"1/2", "1/3", "3/2"}, {}},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        s.Form_Load(0, QString());
        s.lvResults.clear();
        s.Crit = SearchCore::Criteria();
        s.Crit.clear = false;
        c.criteria(s.Crit);
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), c.rows) << "the first search";
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), c.rows) << "the second search";
        EXPECT_EQ(s.Results, c.rows.size());
    }
}

TEST_F(SearchTest, DuplicateTestFollowsRowsRemovedByOthers)
{
    s.Form_Load(0, QString());
    s.Crit.artist = 1;
    s.cmdSearch_Click();
    EXPECT_TRUE(s.CheckExist(a1, QStringLiteral("2"), 0));
    EXPECT_FALSE(s.CheckExist(a1, QStringLiteral("2"), 1));   // a lone criterion into an empty list never looks
    EXPECT_FALSE(s.CheckExist(a1, QStringLiteral("02"), 0));  // compared as texts
    s.lvResults.removeRow(1);
    EXPECT_FALSE(s.CheckExist(a1, QStringLiteral("2"), 0));
    s.Crit.clear = false;
    s.cmdSearch_Click();
    EXPECT_EQ(rows(), (QStringList{"1/1", "1/3", "1/4", "1/2"}));
}

TEST_F(SearchTest, QuickSearchAndPlayBatchAtLoad)
{
    m.QS = true;
    s.Form_Load(0, QStringLiteral("rock"));
    EXPECT_EQ(s.Crit.track, QStringLiteral("rock"));
    EXPECT_EQ(rows(), QStringList{"2/1"});

    SearchProbe both(m);
    both.Form_Load(1, QStringLiteral("g1"));
    EXPECT_EQ(both.Crit.batch, 1);
    QStringList got;
    for (int r = 0; r < both.lvResults.count(); ++r)
        got << both.lvResults.text(r, both.SIAID) + u'/' + both.lvResults.text(r, both.SITID);
    EXPECT_EQ(got, (QStringList{"3/7", "1/2", "3/1"}));
    EXPECT_EQ(both.captions.size(), 2);   // two searches ran
}

TEST_F(SearchTest, CombosKeepTheirIdsWhenTheMainListsChange)
{
    s.Form_Load(0, QString());
    ASSERT_EQ(s.ArtistItems.size(), 3);
    EXPECT_EQ(s.BatchItems.at(0).text, QStringLiteral("Party (5)"));
    EXPECT_EQ(s.BatchItems.at(0).id, QStringLiteral("11"));
    s.Crit.artist = 2;   // Beta
    // An artist sorted before the others, added while the window is loaded.
    const QString a4 = artist(QStringLiteral("Aardvark"));
    track(a4, QStringLiteral("Z"), QString(), QStringLiteral("1"));
    s.cmdSearch_Click();
    EXPECT_EQ(rows(), (QStringList{"2/1", "2/2"}));
    s.FillCombos();
    EXPECT_EQ(s.Crit.artist, 3);
    EXPECT_EQ(s.ArtistItems.at(2).id, a2);
    EXPECT_EQ(s.ArtistItems.at(0).text, QStringLiteral("Aardvark"));
}

TEST_F(SearchTest, ResetAskedNoChangesNothingAndYesRestoresDefaults)
{
    s.Form_Load(0, QString());
    s.Crit.track = QStringLiteral("o");
    s.Crit.matchCase = true;
    s.Crit.clear = false;
    s.Crit.removeRandom = false;
    s.cmdSearch_Click();
    const QStringList before = rows();
    prompts.answerMessage(MsgAnswer::No);
    EXPECT_FALSE(s.cmdReset_Click());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Reset Search"));
    EXPECT_EQ(prompts.last().buttons, MsgButtons::YesNo);

    s.lvResults_ColumnClick(s.SIAID);
    EXPECT_FALSE(s.MoveEnabled);
    m.PlayMode = PlayMode::RandomResults;
    prompts.answerMessage(MsgAnswer::Yes);
    EXPECT_TRUE(s.cmdReset_Click());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database"));
    EXPECT_TRUE(s.Crit.track.isEmpty());
    EXPECT_FALSE(s.Crit.matchCase);
    EXPECT_TRUE(s.Crit.clear);
    EXPECT_TRUE(s.Crit.removeRandom);
    EXPECT_TRUE(s.MoveEnabled);
    EXPECT_EQ(m.PlayMode, PlayMode::None);
}

TEST_F(SearchTest, ColumnSortSharesTheFlagAndKeepsOneOrder)
{
    s.Form_Load(0, QString());
    s.Crit.filename = QStringLiteral("*");
    s.cmdSearch_Click();
    // Track ID header (sub-item 3): numeric, the first click descending.
    s.lvResults_ColumnClick(s.SITID);
    EXPECT_TRUE(modLVSort::SortFlag);
    EXPECT_EQ(s.lvResults.text(0, s.SITID), QStringLiteral("1"));
    s.lvResults_ColumnClick(s.SITID);
    EXPECT_EQ(s.lvResults.text(0, s.SITID), QStringLiteral("7"));
    // Track name: text, sorted by the list itself (descending now).
    s.lvResults_ColumnClick(s.SITrack);
    EXPECT_TRUE(s.lvResults.keptSorted());
    EXPECT_EQ(s.lvResults.text(0, s.SITrack), QStringLiteral("Rock On"));
    // A new search switches the list's own sorting off.
    s.cmdSearch_Click();
    EXPECT_FALSE(s.lvResults.keptSorted());
    EXPECT_FALSE(s.MoveEnabled);
}

// Track, Date and Filename passes look for the criterion's plain text in the
// store's text first: each case is a way that text differs from the value
// matched (escapes, letters that lower-case into ASCII or change length, the
// "L" of a linked file) or from the store's text as loaded (a value changed,
// a key added or removed since). Rows in the artist list's order throughout.
TEST_F(SearchTest, TextSearchFindsWhatTheFullMatchFinds)
{
    const QString a4 = artist(QStringLiteral("Delta"));
    track(a4, QStringLiteral("Back\\slash"), QStringLiteral("LLoud.mp3"), QStringLiteral("1"));
    track(a4, QStringLiteral("two\nlines"), QString(), QStringLiteral("1"));
    track(a4, QStringLiteral("Title 7 [live]"), QString(), QStringLiteral("1"));
    track(a4, QStringLiteral("\u212Aing"), QString(), QStringLiteral("1"));        // KELVIN SIGN
    track(a4, QStringLiteral("X\u0130Y"), QString(), QStringLiteral("1"));         // I WITH DOT ABOVE
    track(a4, QStringLiteral("STRA\u1E9EE"), QString(), QStringLiteral("1"));      // CAPITAL SHARP S
    track(a4, QStringLiteral("original title"), QString(), QStringLiteral("1"));
    // As a database opens: the store holds its text; then changes since.
    m.CF.LoadText(m.CF.GetText());
    m.CF.SetValue(a4 + QStringLiteral("Track7"), QStringLiteral("changed title"));
    track(a1, QStringLiteral("added title"), QString(), QStringLiteral("1"));      // 1/5
    m.CF.DeleteKey(a1 + QStringLiteral("Track4"));                                // "Other" reads "[NOT FOUND]"
    // Texts set since whose UTF-8 form turns an unpaired surrogate into "?".
    track(a2, QStringLiteral("odd \xD800 one"), QString(), QStringLiteral("1"));    // 2/3
    m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("5\xDC00"));
    const QString odd = artist(QStringLiteral("Odd"));
    track(odd, QStringLiteral("odd artist"), QString(), QStringLiteral("1"));

    const std::vector<SearchCase> cases = {
        {"a backslash", [](auto &c) { c.track = QStringLiteral("\\"); }, {"4/1"}, {}},
        {"text around a backslash", [](auto &c) { c.track = QStringLiteral("k\\s"); }, {"4/1"}, {}},
        {"a star across a line feed", [](auto &c) { c.track = QStringLiteral("two*lines"); }, {"4/2"}, {}},
        {"text after a line feed", [](auto &c) { c.track = QStringLiteral("lines"); }, {"4/2"}, {}},
        {"not the letter of its escape", [](auto &c) { c.track = QStringLiteral("nlines"); }, {}, {}},
        {"not across two titles", [](auto &c) { c.track = QStringLiteral("slashtwo"); }, {}, {}},
        {"text before a digit", [](auto &c) { c.track = QStringLiteral("TITLE #"); }, {"4/3"}, {}},
        {"text without the digit after it", [](auto &c) { c.track = QStringLiteral("live#"); }, {}, {}},
        {"text before a digit and a list", [](auto &c) { c.track = QStringLiteral("title # [[]l"); }, {"4/3"}, {}},
        {"text before a list, case on",
         [](auto &c) {
             c.track = QStringLiteral("Title [0-9]");
             c.matchCase = true;
         },
         {"4/3"}, {}},
        {"case on, other case",
         [](auto &c) {
             c.track = QStringLiteral("TITLE");
             c.matchCase = true;
         },
         {}, {}},
        {"all titles, in list order", [](auto &c) { c.track = QStringLiteral("title"); }, {"1/5", "4/3", "4/7"}, {}},
        {"values as loaded and since, of two artists", [](auto &c) { c.track = QStringLiteral("l"); },
         {"1/1", "1/2", "1/3", "1/5", "4/1", "4/2", "4/3", "4/7"}, {}},
        {"the Kelvin sign as k", [](auto &c) { c.track = QStringLiteral("king"); }, {"4/4"}, {}},
        {"the Kelvin sign, case on",
         [](auto &c) {
             c.track = QStringLiteral("king");
             c.matchCase = true;
         },
         {}, {}},
        {"a dotted capital I", [](auto &c) { c.track = QStringLiteral("xi"); }, {"4/5"}, {}},
        {"a dotted capital I as two characters", [](auto &c) { c.track = QStringLiteral("i\u0307y"); }, {"4/5"}, {}},
        {"a capital sharp s", [](auto &c) { c.track = QStringLiteral("stra\u00DF"); }, {"4/6"}, {}},
        {"not as two letters", [](auto &c) { c.track = QStringLiteral("strass"); }, {}, {}},
        {"an unpaired surrogate is no question mark", [](auto &c) { c.track = QStringLiteral("odd [!?] one"); },
         {"2/3"}, {}},
        {"an artist id with an unpaired surrogate", [](auto &c) { c.track = QStringLiteral("odd artist"); },
         {odd + QStringLiteral("/1")}, {}},
        {"a value changed since", [](auto &c) { c.track = QStringLiteral("changed"); }, {"4/7"}, {}},
        {"the value before the change", [](auto &c) { c.track = QStringLiteral("original"); }, {}, {}},
        {"a value removed since", [](auto &c) { c.track = QStringLiteral("not found"); }, {"1/4"}, {}},
        {"a file name without its L", [](auto &c) { c.filename = QStringLiteral("loud"); }, {"4/1"}, {}},
        {"the L is not part of the name",
         [](auto &c) {
             c.filename = QStringLiteral("LL");
             c.matchCase = true;
         },
         {}, {}},
        {"a date before a digit", [](auto &c) { c.date = QStringLiteral("194#"); },
         {"4/1", "4/2", "4/3", "4/4", "4/5", "4/6", "4/7"}, {}},
    };
    searchEach(s, cases, [&] { return rows(); });
    // The cells of a row found so: the value as stored, the others read.
    s.Crit = SearchCore::Criteria();
    s.Crit.track = QStringLiteral("slash");
    s.cmdSearch_Click();
    ASSERT_EQ(s.lvResults.count(), 1);
    EXPECT_EQ(s.lvResults.cells(0), s.ResultRow(a4, QStringLiteral("1")));
    EXPECT_EQ(s.lvResults.text(0, s.SITrack), QStringLiteral("Back\\slash"));
    EXPECT_EQ(s.lvResults.text(0, s.SIFilename), QStringLiteral("Loud.mp3"));
}

// A pass reads only the blocks of values that may hold the criterion's plain
// text: a title standing across the edge of two blocks, a long text whose
// end lies far into the next block, and letters the blocks cannot tell
// (characters that lower-case into ASCII, a search with case on) are found.
TEST_F(SearchTest, TextAcrossTheBlocksOfValuesIsFound)
{
    const QString z = artist(QStringLiteral("Zeta"));
    const qsizetype B = FieldColumn::kBlock;
    const QString longText = QStringLiteral("the quick brown fox jumps over the lazy dog, twice over");
    // Each title at its offset in the pass's values, a title of "o" before
    // each to put it there.
    struct Placed {
        qsizetype at;
        QString title;
    };
    const std::vector<Placed> placed = {
        {B - 2, QStringLiteral("needle")},
        {2 * B - 1, longText},
        {3 * B + 10, QStringLiteral("\u212Aelvin")},   // KELVIN SIGN
        {4 * B + 10, QStringLiteral("AX\u0130Y")},     // I WITH DOT ABOVE
        {5 * B - 3, QStringLiteral("NeedleCase")},
    };
    QStringList tids;
    for (size_t k = 0; k < 2 * placed.size() + 1; ++k)
        tids << track(z, QStringLiteral("o"), QString(), QStringLiteral("1"));
    const auto column = [&] {
        return FieldColumn(m.CF, m.lvArtist, m.SIAID, m.SIATracks, QStringLiteral("Track"), false);
    };
    qsizetype at = -1;
    {
        const FieldColumn col = column();
        for (int t = 0; t < col.tracks() && at < 0; ++t)
            if (col.artistOf(t).aid == z)
                at = t == 0 ? 0 : col.valueEnd(t - 1);
    }
    ASSERT_GE(at, 0);
    for (size_t k = 0; k < placed.size(); ++k) {
        const qsizetype pad = placed[k].at - at;
        ASSERT_GT(pad, 0);
        m.CF.SetValue(z + QStringLiteral("Track") + tids[int(2 * k)], QString(pad, u'o'));
        m.CF.SetValue(z + QStringLiteral("Track") + tids[int(2 * k + 1)], placed[k].title);
        at += pad + placed[k].title.toUtf8().size();
    }
    m.CF.SetValue(z + QStringLiteral("Track") + tids.back(), QString(B, u'o'));
    const FieldColumn col = column();
    ASSERT_EQ(col.text().sliced(B - 2, 6), "needle");
    ASSERT_EQ(col.text().sliced(5 * B - 3, 6), "Needle");

    const auto row = [&](size_t k) { return z + u'/' + tids[int(2 * k + 1)]; };
    const std::vector<SearchCase> cases = {
        {"across the edge", [](auto &c) { c.track = QStringLiteral("NEEDLE"); }, {row(0), row(4)}, {}},
        {"far into the next block", [&](auto &c) { c.track = longText; }, {row(1)}, {}},
        {"the Kelvin sign as k", [](auto &c) { c.track = QStringLiteral("kelvin"); }, {row(2)}, {}},
        {"a dotted capital I as i", [](auto &c) { c.track = QStringLiteral("axi"); }, {row(3)}, {}},
        {"case on",
         [](auto &c) {
             c.track = QStringLiteral("NeedleC");
             c.matchCase = true;
         },
         {row(4)}, {}},
    };
    searchEach(s, cases, [&] { return rows(); });
}

// A search after a change of the catalogue or of the artist list finds what
// the catalogue holds now, in the list's order now, though the window keeps
// the values it read between searches.
TEST_F(SearchTest, ASearchAfterAChangeReadsTheCatalogueAsItIsNow)
{
    m.CF.LoadText(m.CF.GetText());
    const QByteArray opened = m.CF.GetText();
    QVector<QStringList> listed;
    for (int r = 0; r < m.lvArtist.count(); ++r)
        listed << m.lvArtist.cells(r);
    struct Change {
        const char *name;
        std::function<void()> apply;
        QStringList rows;   // of the Track search for "o"
    };
    const int alpha = 0;
    const std::vector<Change> changes = {
        {"nothing", [] {}, {"1/1", "1/2", "1/3", "1/4", "2/1"}},
        {"a title set in the store", [&] { m.CF.SetValue(a3 + QStringLiteral("Track5"), QStringLiteral("Go")); },
         {"1/1", "1/2", "1/3", "1/4", "2/1", "3/5"}},
        {"two positions swapped", [&] { m.CF.SwapWithNext(a1 + QStringLiteral("TID"), 1); },
         {"1/2", "1/1", "1/3", "1/4", "2/1"}},
        {"the artist list sorted", [&] { m.lvArtist.sortText(0, true); }, {"2/1", "1/1", "1/2", "1/3", "1/4"}},
        {"an artist row moved", [&] { m.lvArtist.moveRowTo(alpha, 2); }, {"2/1", "1/1", "1/2", "1/3", "1/4"}},
        {"an artist row removed", [&] { m.lvArtist.removeRow(alpha); }, {"2/1"}},
        {"an artist's count of tracks lowered", [&] { m.lvArtist.setText(alpha, m.SIATracks, QStringLiteral("2")); },
         {"1/1", "1/2", "2/1"}},
        {"an artist with a track added",
         [&] { track(artist(QStringLiteral("Omega")), QStringLiteral("Solo"), QString(), QStringLiteral("1")); },
         {"1/1", "1/2", "1/3", "1/4", "2/1", "4/1"}},
    };
    // The catalogue as opened, and a first search of word in a new window.
    const auto firstSearch = [&](const char *word) {
        m.CF.LoadText(opened);
        m.lvArtist.clear();
        m.lvArtist.addRows(listed);
        s.Form_Load(0, QString());
        s.Crit = SearchCore::Criteria();
        s.Crit.track = QString::fromLatin1(word);
        s.cmdSearch_Click();
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        firstSearch("o");
        ASSERT_EQ(rows(), (QStringList{"1/1", "1/2", "1/3", "1/4", "2/1"}));
        c.apply();
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), c.rows);
    }
    // "o" matches a missing value, so the search reads a column at once;
    // "ov" is looked for through the store's text, and the window then
    // makes the column in steps while it waits: a change may come before
    // any step, between two, or after the last.
    const std::vector<Change> looked = {
        {"nothing", [] {}, {"1/1", "1/2", "1/3"}},
        {"a title set in the store", [&] { m.CF.SetValue(a3 + QStringLiteral("Track5"), QStringLiteral("Grove")); },
         {"1/1", "1/2", "1/3", "3/5"}},
        {"two positions swapped", [&] { m.CF.SwapWithNext(a1 + QStringLiteral("TID"), 1); }, {"1/2", "1/1", "1/3"}},
        {"an artist row moved", [&] { m.lvArtist.moveRowTo(alpha, 2); }, {"1/1", "1/2", "1/3"}},
        {"an artist row removed", [&] { m.lvArtist.removeRow(alpha); }, {}},
        {"an artist's count of tracks lowered", [&] { m.lvArtist.setText(alpha, m.SIATracks, QStringLiteral("2")); },
         {"1/1", "1/2"}},
        {"an artist with a track added",
         [&] { track(artist(QStringLiteral("Omega")), QStringLiteral("Cove"), QString(), QStringLiteral("1")); },
         {"1/1", "1/2", "1/3", "4/1"}},
    };
    const auto step = SearchCore::ColumnStep;
    SearchCore::ColumnStep = std::chrono::milliseconds(0);   // one artist a step
    for (const int steps : {0, 1, 100})
        for (const Change &c : looked) {
            SCOPED_TRACE(std::string(c.name) + ", steps before it: " + std::to_string(steps));
            firstSearch("ov");
            ASSERT_EQ(rows(), (QStringList{"1/1", "1/2", "1/3"}));
            ASSERT_TRUE(s.makingColumn());
            for (int i = 0; i < steps && s.makingColumn(); ++i)
                QCoreApplication::processEvents();
            if (steps == 1) {
                ASSERT_TRUE(s.makingColumn());
            }
            c.apply();
            for (int i = 0; i < 100 && s.makingColumn(); ++i)
                QCoreApplication::processEvents();
            s.cmdSearch_Click();
            EXPECT_EQ(rows(), c.rows);
            // A search the text cannot answer reads the column: it finds
            // what a new window finds.
            s.Crit.track = QStringLiteral("o");
            s.cmdSearch_Click();
            const QStringList kept = rows();
            {
                SearchProbe fresh{m};
                fresh.Form_Load(0, QString());
                fresh.Crit.track = QStringLiteral("o");
                fresh.cmdSearch_Click();
                QStringList found;
                for (int r = 0; r < fresh.lvResults.count(); ++r)
                    found << fresh.lvResults.text(r, fresh.SIAID) + u'/' + fresh.lvResults.text(r, fresh.SITID);
                EXPECT_EQ(kept, found);
            }
        }
    SearchCore::ColumnStep = step;
}

// A first search read straight from each artist's keys in the store's text
// finds the rows, and shows the cells, that a search over a column finds:
// with positions missing or given twice, values missing or holding "=",
// keys of other fields among them, and an artist whose AID begins another's.
TEST_F(SearchTest, AFirstSearchOfTheStoresTextFindsWhatAColumnFinds)
{
    m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("31"));
    const QString a31 = artist(QStringLiteral("Delta"));   // its keys sort among artist 3's
    track(a31, QStringLiteral("Solo"), QStringLiteral("L/music/solo.mp3"), QStringLiteral("5"));
    track(a31, QStringLiteral("Duo = two"), QStringLiteral("E9|9|mp3"), QStringLiteral("6"));
    m.CF.SetValue(a1 + QStringLiteral("TID05"), QStringLiteral("3"));   // not a position
    m.CF.SetValue(a1 + QStringLiteral("Picture2"), QStringLiteral("L/p.png"));
    m.CF.SetValue(a3 + QStringLiteral("TID7"), QStringLiteral("6"));    // 6 twice
    m.CF.DeleteKey(a3 + QStringLiteral("Track4"));
    m.CF.DeleteKey(a3 + QStringLiteral("Date5"));
    m.CF.SetValue(a3 + QStringLiteral("Track[NOT FOUND]"), QStringLiteral("ghost"));
    const int beta = m.lvArtist.find(m.SIAID, a2);
    m.lvArtist.setText(beta, m.SIATracks, QStringLiteral("3"));   // no TID3
    m.CF.LoadText(m.CF.GetText());
    const QByteArray loaded = m.CF.GetText();

    // Every cell of every row, read row by row.
    const auto table = [](const SearchCore &w) {
        QVector<QStringList> out;
        for (int r = 0; r < w.lvResults.count(); ++r) {
            QStringList row;
            for (int c = 0; c < w.lvResults.columns(); ++c)
                row << w.lvResults.text(r, c);
            out << row;
        }
        return out;
    };
    const std::vector<std::pair<const char *, std::function<void(SearchCore::Criteria &)>>> searches = {
        {"every track", [](auto &c) { c.track = QStringLiteral("*"); }},
        {"a word a missing title holds", [](auto &c) { c.track = QStringLiteral("o"); }},
        {"a title with a space", [](auto &c) { c.track = QStringLiteral("* *"); }},
        {"dates", [](auto &c) { c.date = QStringLiteral("#*"); }},
        {"linked files", [](auto &c) { c.filename = QStringLiteral("*"); }},
        {"case on", [](auto &c) {
             c.track = QStringLiteral("*O*");
             c.matchCase = true;
         }},
    };
    // Changes since the load: outside every artist's keys, and among one
    // artist's (which the text then cannot answer for, though it can for
    // the others).
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"nothing changed", [] {}},
        {"the title changed", [&] { m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Other songs")); }},
        {"a track of one artist renamed", [&] { m.CF.SetValue(a31 + QStringLiteral("Track1"), QStringLiteral("Sola")); }},
    };
    const int partTracks = SearchCore::PassPartTracks;
    for (const auto &[name, criteria] : searches)
        for (const auto &[changeName, change] : changes)
            for (const int part : {partTracks, 1}) {   // the artists read by one thread, or each by any
                SCOPED_TRACE(std::string(name) + ", " + changeName + ", parts of " + std::to_string(part));
                SearchCore::PassPartTracks = part;
                m.CF.LoadText(loaded);
                change();
                SearchProbe first(m);
                first.Form_Load(0, QString());
                criteria(first.Crit);
                first.cmdSearch_Click();
                const QVector<QStringList> found = table(first);
                ASSERT_FALSE(found.isEmpty());
                // A key added since the load: the text no longer speaks for the
                // store, and a new window reads a column.
                m.CF.SetValue(QStringLiteral("Unrelated"), QStringLiteral("x"));
                EXPECT_EQ(table(first), found) << "the rows keep the values of the search";
                SearchProbe overColumn(m);
                overColumn.Form_Load(0, QString());
                criteria(overColumn.Crit);
                overColumn.cmdSearch_Click();
                EXPECT_EQ(table(overColumn), found);
            }
    SearchCore::PassPartTracks = partTracks;
}

// Found tracks show the values as they were at the search, whatever changes
// after it, whether a row was read before the change or not.
TEST_F(SearchTest, FoundRowsKeepTheValuesOfTheSearch)
{
    m.CF.LoadText(m.CF.GetText());
    const QByteArray opened = m.CF.GetText();
    const int gamma = m.lvArtist.find(m.SIAID, a3);
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"a track renamed", [&] { m.CF.SetValue(a3 + QStringLiteral("Track2"), QStringLiteral("renamed")); }},
        {"a track's values removed",
         [&] {
             for (const char *field : {"Track", "Genre", "Date", "Added"})
                 m.CF.DeleteKey(a3 + QLatin1String(field) + QStringLiteral("3"));
         }},
        {"a value added", [&] { m.CF.SetValue(a3 + QStringLiteral("Filename4"), QStringLiteral("Lnew.mp3")); }},
        {"another database opened", [&] { m.CF.LoadText("Title=Other\n"); }},
        {"the store emptied", [&] { m.CF.ClearAll(); }},
        {"the artist renamed in the list", [&] { m.lvArtist.setText(gamma, 0, QStringLiteral("Renamed")); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        m.CF.LoadText(opened);
        m.lvArtist.setText(gamma, 0, QStringLiteral("Gamma"));
        s.Form_Load(0, QString());
        s.Crit = SearchCore::Criteria();
        s.Crit.track = QStringLiteral("G");
        s.cmdSearch_Click();
        ASSERT_EQ(rows(), (QStringList{"1/2", "1/3", "3/1", "3/2", "3/3", "3/4", "3/5", "3/6", "3/7"}));
        QVector<QStringList> before;
        for (int r = 0; r < s.lvResults.count(); ++r)
            before << s.ResultRow(s.lvResults.text(r, s.SIAID), s.lvResults.text(r, s.SITID));
        EXPECT_EQ(s.lvResults.text(3, s.SITrack), QStringLiteral("G2"));   // one row read before
        // Rows read cell by cell give their cells from the store: none keeps
        // a copy of its own yet.
        for (int r = 0; r < s.lvResults.count(); ++r) {
            QStringList read;
            for (int col = 0; col < s.lvResults.columns(); ++col)
                read << s.lvResults.text(r, col);
            EXPECT_EQ(read, before[r]) << r;
        }
        EXPECT_TRUE(s.lvResults.hasLazyRows());
        c.apply();
        for (int r = 0; r < s.lvResults.count(); ++r)
            EXPECT_EQ(s.lvResults.cells(r), before[r]) << r;
    }
}

// Another search window over the same catalogue: each keeps its rows as
// found, also after the other one has gone.
TEST_F(SearchTest, FoundRowsOfTwoWindowsKeepTheirValues)
{
    m.CF.LoadText(m.CF.GetText());
    auto other = std::make_unique<SearchCore>(m);
    for (SearchCore *core : {static_cast<SearchCore *>(&s), other.get()}) {
        core->Form_Load(0, QString());
        core->Crit.track = QStringLiteral("glove");
        core->cmdSearch_Click();
    }
    m.CF.SetValue(a1 + QStringLiteral("Track2"), QStringLiteral("renamed"));
    EXPECT_EQ(other->lvResults.text(0, other->SITrack), QStringLiteral("GLOVE"));
    other.reset();
    s.cmdSearch_Click();
    ASSERT_EQ(rows(), (QStringList{"1/3"}));
    m.CF.SetValue(a1 + QStringLiteral("Track3"), QStringLiteral("renamed"));
    EXPECT_EQ(s.lvResults.text(0, s.SITrack), QStringLiteral("glove"));
}

// Rows come in track positions whatever the artist's list of positions
// holds, read from the text as opened, with changes since, or with keys
// added since.
TEST_F(SearchTest, FoundRowsFollowADamagedListOfPositions)
{
    // Eleven positions, so the keys' order is not theirs: position 1 holds
    // track 3, 2 and 3 both track 1, 4 nothing; keys that name no position
    // of the eleven are no positions.
    for (int t = 8; t <= 11; ++t)
        track(a3, QStringLiteral("G%1").arg(t), QString(), QStringLiteral("2"));
    const auto damage = [&] {
        m.CF.SetValue(a3 + QStringLiteral("TID1"), QStringLiteral("3"));
        m.CF.SetValue(a3 + QStringLiteral("TID2"), QStringLiteral("1"));
        m.CF.SetValue(a3 + QStringLiteral("TID3"), QStringLiteral("1"));
        m.CF.DeleteKey(a3 + QStringLiteral("TID4"));
    };
    for (const char *noPosition : {"TID02", "TID12", "TID1/"})
        m.CF.SetValue(a3 + QLatin1String(noPosition), QStringLiteral("2"));
    const QByteArray plain = m.CF.GetText();
    m.CF.LoadText(plain);
    damage();
    const QByteArray damaged = m.CF.GetText();
    const std::vector<std::pair<const char *, std::function<void()>>> stores = {
        {"as opened", [&] { m.CF.LoadText(damaged); }},
        {"changed since", [&] {
             m.CF.LoadText(plain);
             damage();
         }},
        {"with a key added since", [&] {
             m.CF.LoadText(damaged);
             m.CF.SetValue(QStringLiteral("Added since"), QStringLiteral("1"));
         }},
    };
    for (const auto &[name, open] : stores) {
        SCOPED_TRACE(name);
        open();
        s.Form_Load(0, QString());
        s.Crit = SearchCore::Criteria();
        s.Crit.track = QStringLiteral("G#");
        s.cmdSearch_Click();
        const QStringList rest{"3/5", "3/6", "3/7", "3/8", "3/9", "3/10", "3/11"};
        EXPECT_EQ(rows(), QStringList({"3/3", "3/1", "3/1"}) + rest);
        // The same again, from the values the first search did not keep.
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), QStringList({"3/3", "3/1", "3/1"}) + rest);
        // With a second criterion a track is listed once.
        s.Crit.date = QStringLiteral("no such date");
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), QStringList({"3/3", "3/1"}) + rest);
        // A track whose id is the text of a missing value stands at each
        // position that holds none.
        m.CF.SetValue(a3 + QStringLiteral("Track[NOT FOUND]"), QStringLiteral("G0"));
        s.Crit.date.clear();
        s.cmdSearch_Click();
        EXPECT_EQ(rows(), QStringList({"3/3", "3/1", "3/1", "3/[NOT FOUND]"}) + rest);
    }
}

} // namespace
