// What plays next in each play mode, asked of the play order alone, and a
// long run in which the lists and the players follow what it decides.
#include "PlayFixture.h"

#include "catalogue/PlayOrder.h"

#include <QRandomGenerator>

#include <deque>
#include <set>

namespace {

using Step = PlayOrder::Step;

// A catalogue of artists in list order, by their track counts.
struct Shelf : PlayOrder::Catalogue {
    // Track counts by artist index; tracks answers 0 for an index outside the list, so any artist
    // index can be asked about.
    QList<int> counts;
    Shelf(std::initializer_list<int> c = {}) : counts(c) {}
    int artists() const override { return int(counts.size()); }
    int tracks(int artist) const override { return artist >= 0 && artist < counts.size() ? counts[artist] : 0; }
};

// Draws from a list; a draw past its end fails the test.
struct Draws {
    std::deque<double> left;
    // The returned function takes values from the front of left; it captures this, so the Draws
    // must outlive the PlayOrder that calls it.
    std::function<double()> source()
    {
        return [this] {
            if (left.empty()) {
                // A draw past the list records a failure and returns 0.0, so the case still
                // finishes.
                ADD_FAILURE() << "a draw more than expected";
                return 0.0;
            }
            const double x = left.front();
            left.pop_front();
            return x;
        };
    }
};

TEST(PlayOrder, TheNextTrackInTheArtistModes)
{
    struct Case {
        const char *name;
        Shelf shelf;
        PlayMode mode;
        PlayOrder::Place at;
        Step next;
    };
    // Each case gives a shelf, a mode, the place just played as {artist, track} and the expected
    // Step {artist, track, opens, mode}. With counts {2, 0, 0, 1, 2} at {0, 1}, artists 1 and 2
    // are empty, so the step opens artist 3 at track 0.
    const Case cases[] = {
        {"on to the artist's next track", {2, 0, 0, 1, 2}, PlayMode::Artists, {0, 0}, {0, 1, false, PlayMode::Artists}},
        {"artists without tracks are passed over", {2, 0, 0, 1, 2}, PlayMode::Artists, {0, 1}, {3, 0, true, PlayMode::Artists}},
        {"the very next artist", {2, 0, 0, 1, 2}, PlayMode::Artists, {3, 0}, {4, 0, true, PlayMode::Artists}},
        {"the last track of the last artist ends the pass", {2, 0, 0, 1, 2}, PlayMode::Artists, {4, 1},
         {-1, -1, false, PlayMode::None}},
        {"no later artist has tracks: the lists end on the last one", {1, 0, 0}, PlayMode::Artists, {0, 0},
         {2, -1, true, PlayMode::Artists}},
        {"no track shown", {2, 0, 0, 1, 2}, PlayMode::Artists, {0, -1}, {-1, -1, false, PlayMode::Artists}},
        {"this artist's next track", {2, 0, 0, 1, 2}, PlayMode::ThisArtist, {0, 0}, {0, 1, false, PlayMode::ThisArtist}},
        {"this artist's last track: no wrap", {2, 0, 0, 1, 2}, PlayMode::ThisArtist, {0, 1},
         {-1, -1, false, PlayMode::ThisArtist}},
        {"no mode", {2, 0, 0, 1, 2}, PlayMode::None, {0, 0}, {-1, -1, false, PlayMode::None}},
        {"the search window answers its own modes", {2}, PlayMode::Results, {0, 0}, {-1, -1, false, PlayMode::Results}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draws none;
        // A source with no draws, so any draw in these modes fails the case.
        PlayOrder order(none.source());
        EXPECT_EQ(order.next(c.shelf, c.mode, c.at), c.next);
    }
    PlayOrder order;
    // fromTop opens the first artist with tracks; with none, it opens the last artist, plays no
    // track and keeps the Artists mode.
    EXPECT_EQ(order.fromTop(Shelf{0, 0, 3}), (Step{2, 0, true, PlayMode::Artists}));
    EXPECT_EQ(order.fromTop(Shelf{0, 0}), (Step{1, -1, true, PlayMode::Artists})) << "nothing plays, the mode stays";
}

TEST(PlayOrder, ARandomStepDrawsAnArtistWithTracksThenOneOfThem)
{
    struct Case {
        const char *name;
        Shelf shelf;
        std::deque<double> draws;
        Step next;
    };
    // With {0, 3, 0, 2} only artists 1 and 3 have tracks: draw 0.75 picks the second of them,
    // artist 3, then 0.5 of its two tracks picks track 1. Draws 1.0 and -0.5 must still land on
    // artist 3 and track 0.
    const Case cases[] = {
        {"0.75 of the two artists with tracks, 0.5 of its two tracks", {0, 3, 0, 2}, {0.75, 0.5}, {3, 1, true, PlayMode::Random}},
        {"the first of each", {0, 3, 0, 2}, {0.0, 0.0}, {1, 0, true, PlayMode::Random}},
        {"draws outside [0, 1) stay in the lists", {0, 3, 0, 2}, {1.0, -0.5}, {3, 0, true, PlayMode::Random}},
        {"no artist has tracks: nothing, and nothing drawn", {0, 0}, {}, {-1, -1, false, PlayMode::Random}},
        {"no artists", {}, {}, {-1, -1, false, PlayMode::Random}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draws d{c.draws};
        PlayOrder order(d.source());
        EXPECT_EQ(order.next(c.shelf, PlayMode::Random, {0, 0}), c.next);
        // Every listed draw must be used up, so a step that draws too few fails as well.
        EXPECT_TRUE(d.left.empty());
    }

    // From a seeded source every track of every artist with tracks comes,
    // and only those; the track just played may come again.
    QRandomGenerator seeded(5);
    // 2000 seeded steps must reach every pair of an artist with tracks and one of its tracks, and
    // no other pair, and must repeat the last place at least once.
    PlayOrder order([&] { return seeded.generateDouble(); });
    const Shelf shelf{2, 0, 1, 3, 0};
    std::set<std::pair<int, int>> seen;
    bool again = false;
    Step last;
    for (int i = 0; i < 2000; ++i) {
        const Step s = order.next(shelf, PlayMode::Random, {last.artist, last.track});
        // Stops at the first step whose track is past its artist's track count.
        ASSERT_GT(shelf.tracks(s.artist), s.track);
        again = again || (s.artist == last.artist && s.track == last.track);
        seen.insert({s.artist, s.track});
        last = s;
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
    EXPECT_TRUE(again);
}

TEST(PlayOrder, TheNextSearchResult)
{
    struct Case {
        const char *name;
        PlayMode mode;
        bool randomly, fromTop;
        int current, rows;
        bool removePlayed;
        std::deque<double> draws;
        PlayOrder::ResultStep next;
    };
    // Each case gives the mode, randomly, fromTop, the row just played, the row count,
    // removePlayed, the draws and the expected ResultStep: whether the played row is removed, the
    // row to play and the mode. With removing on, row 1 of 3 goes and 0.99 of the two left gives
    // row 1; with it off, 0.99 of three gives row 2.
    const Case cases[] = {
        {"an empty list ends the mode", PlayMode::Results, false, false, 0, 0, false, {}, {false, -1, PlayMode::None}},
        {"from the top", PlayMode::Results, false, true, 2, 3, false, {}, {false, 0, PlayMode::Results}},
        {"the row after the one played", PlayMode::Results, false, false, 1, 3, false, {}, {false, 2, PlayMode::Results}},
        {"after the last row nothing, the mode kept", PlayMode::Results, false, false, 2, 3, false, {},
         {false, -1, PlayMode::Results}},
        {"the first random pick removes nothing", PlayMode::Results, true, false, 1, 3, true, {0.5},
         {false, 1, PlayMode::RandomResults}},
        {"a later pick removes the row played, then draws from the rest", PlayMode::RandomResults, true, false, 1, 3,
         true, {0.99}, {true, 1, PlayMode::RandomResults}},
        {"rows kept when removing is off", PlayMode::RandomResults, true, false, 1, 3, false, {0.99},
         {false, 2, PlayMode::RandomResults}},
        {"the last row removed: nothing left to play", PlayMode::RandomResults, true, false, 0, 1, true, {},
         {true, -1, PlayMode::RandomResults}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draws d{c.draws};
        PlayOrder order(d.source());
        EXPECT_EQ(order.nextResult(c.mode, c.randomly, c.fromTop, c.current, c.rows, c.removePlayed), c.next);
        EXPECT_TRUE(d.left.empty());
    }
}

// A window-less main core runs every main-window mode a long while, with the
// commands and clicks a user gives in between; a play order of its own,
// over the same catalogue and a source of the same draws, says each time
// what must follow, and the lists and the players show just that.
TEST_F(PlayTest, TheListsFollowThePlayOrderOverALongRunOfEveryMode)
{
    // user drives the simulated user's choices; coreDraws and orderDraws share a seed, so the
    // core's Rnd and the reference PlayOrder see the same sequence while both draw the same number
    // of times.
    QRandomGenerator user(7);
    Shelf shelf;
    QStringList aids;
    for (int i = 0; i < 12; ++i) {
        // Artist A always has two tracks, so the first From Top has something to play; the others
        // get 0 to 3 tracks of 10 seconds each.
        const int n = i == 0 ? 2 : int(user.bounded(4));
        aids << artist(QStringLiteral("Artist %1").arg(QChar(u'A' + i)), n, 10);
        shelf.counts << n;
    }
    QRandomGenerator coreDraws(11), orderDraws(11);
    m.Rnd = [&] { return coreDraws.generateDouble(); };
    PlayOrder order([&] { return orderDraws.generateDouble(); });
    // An artist with tracks, as a user would pick one.
    auto anyArtistWithTracks = [&] {
        for (;;)
            if (const int a = int(user.bounded(int(aids.size()))); shelf.counts[a] > 0)
                return a;
    };

    PlayOrder::Place at;
    PlayMode mode = PlayMode::None;
    std::set<PlayMode> modesSeen;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        // Step 0 is always From Top; later each of actions 0 to 3 comes with a chance of 1 in 24,
        // and 4 to 23 let the current track near its end.
        const int action = i == 0 ? 0 : int(user.bounded(24));
        const int before = m.cwmp;
        const QString playing = m.WMP.made() ? cur().url() : QString();
        Step want;
        switch (action) {
        case 0:
            want = order.fromTop(shelf);
            m.mnuPlayT_Click();
            break;
        case 1:
            want = order.next(shelf, PlayMode::Random, at);
            m.mnuPlayR_Click();
            break;
        case 2: {
            const int a = anyArtistWithTracks();
            clickArtist(aids[a]);
            want = {a, 0, true, PlayMode::ThisArtist};
            m.mnuPlayA_Click();
            break;
        }
        case 3: {
            const int a = anyArtistWithTracks();
            const int t = int(user.bounded(shelf.counts[a]));
            clickArtist(aids[a]);
            // Clicking a track plays exactly that track and leaves no play mode.
            want = {a, t, true, PlayMode::None};
            clickTrack(t);
            break;
        }
        default:
            // The current track nears its end.
            want = order.next(shelf, mode, at);
            // Position 9 of a 10-second track followed by a watcher tick makes the core move on,
            // and the order has already said to what.
            cur().setPosition(9);
            m.timWMP_Timer();
            break;
        }
        // Records the mode that was in force before this step.
        modesSeen.insert(mode);
        mode = want.mode;
        ASSERT_EQ(m.PlayMode, mode);
        EXPECT_FALSE(m.AutoPlay);
        // A step with a track must start a new player on that file, numbered from one, select both
        // rows and set Aid; a step without one keeps the player and its track, and only selects
        // the artist if it opens one.
        if (want.track >= 0) {
            at = {want.artist, want.track};
            ASSERT_NE(m.cwmp, before) << "a track started";
            ASSERT_EQ(cur().url(), file(aids[want.artist], want.track + 1));
            ASSERT_EQ(m.lvArtist.currentRow(), want.artist);
            ASSERT_EQ(m.lvTrack.currentRow(), want.track);
            ASSERT_EQ(m.Aid, aids[want.artist]);
        } else {
            ASSERT_EQ(m.cwmp, before) << "nothing new plays";
            ASSERT_EQ(cur().url(), playing);
            if (want.opens) {
                at = {want.artist, -1};
                ASSERT_EQ(m.lvArtist.currentRow(), want.artist);
                ASSERT_EQ(m.Aid, aids[want.artist]);
            }
        }
    }
    // Over the run each main-window mode, None included, must have been in force at least once.
    EXPECT_EQ(modesSeen, (std::set<PlayMode>{PlayMode::None, PlayMode::Artists, PlayMode::Random, PlayMode::ThisArtist}));
}

} // namespace
