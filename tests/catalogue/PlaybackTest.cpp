/*
 * Tests PlayCore's playback on players whose duration, position and failures the tests set by
 * hand: the track change with its fade of the previous player, the watcher that advances by play
 * mode, the random pick, the Play commands, stopping and the statistics count, and then frmMain
 * through its menus and toolbar. Two players take turns: cwmp names the current one and pwmp the
 * one fading or playing out, and timRedVol fades pwmp one step a tick. The tests call
 * timRedVol_Timer and timWMP_Timer directly instead of waiting, so each tick is one traced step.
 * Table-driven tests clear the artist list, stop the players and stop the fade timer at the top of
 * each case so nothing carries over.
 */
#include "PlayFixture.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

using Ans = MsgAnswer;

// ---- The track change and the fade -----------------------------------------

TEST_F(PlayTest, TrackChangeFadesThePreviousTrackWhenMoreThanSixSecondsRemain)
{
    // Each case sets the first track's duration, position and mute state before the second click,
    // and says whether timRedVol must start.
    struct Case {
        const char *name;
        double duration, position;   // of the previous track when the next is clicked
        bool muted;
        bool fades;
    };
    // The rule is more than 6 whole seconds left: 60 - 53.2 leaves 6.8, counted as 7, and fades,
    // while 60.9 - 54.5 leaves 6.4, counted as 6, and does not; a muted player or a duration of 0
    // never fades.
    const Case cases[] = {
        {"30 s left", 60, 30, false, true},
        {"7 whole seconds left", 60, 53.2, false, true},
        {"exactly 6 whole seconds left", 60.9, 54.5, false, false},
        {"4 s left", 60, 56, false, false},
        {"muted", 60, 30, true, false},
        {"duration still unknown", 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlayCore &core = m;
        // The list, both players and the fade timer are reset so each case starts with nothing
        // playing.
        core.lvArtist.clear();
        core.StopPlayers();
        core.timRedVol.stop();
        // The case name goes into the artist name so every case gets an artist of its own.
        const QString a = artist(QStringLiteral("A%1").arg(c.name), 2);
        clickArtist(a);
        clickTrack(0);
        const int first = core.cwmp;
        // Volume 40 must survive the swap: the new player starts at it and SavedVolume holds it.
        cur().setVolume(40);
        cur().setMute(c.muted);
        cur().setDuration(c.duration);
        at(c.position);

        // The second click swaps players at once whether or not a fade follows; only timRedVol
        // depends on the case.
        clickTrack(1);
        ASSERT_NE(core.cwmp, first) << "the players swap";
        EXPECT_EQ(core.pwmp, first);
        EXPECT_EQ(cur().url(), file(a, 2)) << "the new track starts at once";
        EXPECT_EQ(cur().playState(), MediaPlayer::Playing);
        EXPECT_EQ(cur().volume(), 40) << "at the saved volume";
        EXPECT_EQ(cur().mute(), c.muted);
        EXPECT_EQ(core.SavedVolume, 40);
        EXPECT_TRUE(cur().isVisible());
        EXPECT_FALSE(prev().isVisible());
        EXPECT_EQ(core.timRedVol.isActive(), c.fades);
        EXPECT_EQ(prev().url(), file(a, 1)) << "the previous track still plays";
        // A fade ticks every 40 ms and takes the previous player down one step a tick, 40 to 39
        // and on to 1, with its track still loaded.
        if (c.fades) {
            EXPECT_EQ(core.timRedVol.interval(), 40);
            for (int v = 39; v >= 1; --v) {
                core.timRedVol_Timer();
                ASSERT_EQ(prev().volume(), v);
                ASSERT_FALSE(prev().url().isEmpty());
            }
            // A fade from 40 thus takes 40 ticks, 1.6 s at 40 ms each.
            core.timRedVol_Timer();   // reaches 0: stopped, released, volume back
            EXPECT_TRUE(prev().url().isEmpty());
            EXPECT_EQ(prev().playState(), MediaPlayer::Stopped);
            EXPECT_EQ(prev().volume(), 40);
            EXPECT_FALSE(core.timRedVol.isActive());
        }
        EXPECT_EQ(cur().url(), file(a, 2)) << "the fade leaves the new track alone";
        EXPECT_EQ(cur().volume(), 40);
        // Stopping the timer and clearing mute on both players leave the next case unmuted,
        // whichever player it lands on.
        core.timRedVol.stop();
        cur().setMute(false);
        prev().setMute(false);
    }
}

TEST_F(PlayTest, AThirdClickDuringAFade)
{
    struct Case {
        const char *name;
        double secondPosition;     // where the second track is at the third click (of 60 s)
    };
    // At 10 of 60 the second track has 50 s left and would get a fade of its own; at 58 it has 2 s
    // left, so no new fade starts but the running one goes on; both cases must end the same way.
    const Case cases[] = {{"second track far from its end: the fade restarts on it", 10},
                          {"second track in its last seconds: the running fade goes on", 58}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m.lvArtist.clear();
        m.StopPlayers();
        m.timRedVol.stop();
        const QString a = artist(QStringLiteral("B%1").arg(c.secondPosition), 3);
        clickArtist(a);
        clickTrack(0);
        const int p1 = m.cwmp;
        // Player p1 starts at 50, and the second click leaves it fading.
        cur().setVolume(50);
        at(10);
        clickTrack(1);
        const int p2 = m.cwmp;
        ASSERT_TRUE(m.timRedVol.isActive());
        // Five fade ticks take p1 from 50 to 45.
        for (int i = 0; i < 5; ++i)
            m.timRedVol_Timer();
        ASSERT_EQ(player(p1).volume(), 45);
        at(c.secondPosition);

        // The third click swaps back: p1, still fading, becomes the current player with track 3 at
        // the saved 50, and p2 becomes pwmp.
        clickTrack(2);
        EXPECT_EQ(m.cwmp, p1) << "the fading player takes the new track";
        EXPECT_EQ(player(p1).url(), file(a, 3));
        EXPECT_EQ(player(p1).volume(), 50) << "at the saved volume";
        EXPECT_EQ(player(p2).url(), file(a, 2));
        EXPECT_TRUE(m.timRedVol.isActive());
        // The next tick lowers p2 from its own 50 to 49, so the fade works on pwmp and not on the
        // player it began on.
        m.timRedVol_Timer();
        EXPECT_EQ(player(p2).volume(), 49) << "the fade acts on whatever player pwmp names";
        EXPECT_EQ(fadeOut(), 49);
        // Once the fade ends, p2 is emptied and back at 50, while p1 plays track 3 at 50
        // untouched.
        EXPECT_TRUE(player(p2).url().isEmpty());
        EXPECT_EQ(player(p2).volume(), 50);
        EXPECT_EQ(player(p1).url(), file(a, 3));
        EXPECT_EQ(player(p1).volume(), 50);
    }
}

TEST_F(PlayTest, TheTrackChangeFillsThePanelsAndSetsTheSelection)
{
    const QString a = artist(QStringLiteral("Band"), 1);
    // The artist row's website, the lyrics and notes stored under pos "1", and an artist and a
    // track picture are all set before the artist is clicked.
    m.lvArtist.setText(0, m.SIAWebsite, QStringLiteral("http://band.example"));
    QString pos = QStringLiteral("1");
    m.Aid = a;
    m.SetLyricsNotes(QStringLiteral("la la"), QStringLiteral("Lyrics"), pos);
    m.SetLyricsNotes(QStringLiteral("a note"), QStringLiteral("Notes"), pos);
    const QString apic = path(QStringLiteral("artist.png"));
    const QString tpic = path(QStringLiteral("track.png"));
    writeFile(apic, "p");
    writeFile(tpic, "p");
    m.CF.SetValue(QStringLiteral("Picture") + a, QStringLiteral("L") + apic);
    m.CF.SetValue(a + QStringLiteral("Picture1"), QStringLiteral("L") + tpic);
    clickArtist(a);
    // Clearing the artist pictures recorded by the artist click leaves only what the track change
    // shows.
    m.artistPictures.clear();
    clickTrack(0);
    // The track change must load Tid, the lyrics and notes, the website without fetching it
    // (WebGet false), both captions and both pictures with their "L" prefix gone.
    EXPECT_EQ(m.Tid, QStringLiteral("1"));
    EXPECT_EQ(m.txtLyricsText, QStringLiteral("la la"));
    EXPECT_EQ(m.txtNotesText, QStringLiteral("a note"));
    EXPECT_TRUE(m.fraInfoVisible);
    EXPECT_EQ(m.txtWebsiteText, QStringLiteral("http://band.example"));
    EXPECT_FALSE(m.WebGet);
    EXPECT_EQ(m.lblArtistCaption, QStringLiteral("Band"));
    EXPECT_EQ(m.lblTrackCaption, QStringLiteral("Band 1"));
    EXPECT_EQ(m.artistPictures, QStringList{apic});
    EXPECT_EQ(m.trackPictures, QStringList{tpic});
}

// ---- Messages ----------------------------------------------------------------

TEST_F(PlayTest, MissingFilesAndPicturesAreReportedAndPlayGoesOn)
{
    const QString a = artist(QStringLiteral("Band"), 1);
    const QString gone = path(QStringLiteral("gone.mp3"));
    const QString apic = path(QStringLiteral("nope-artist.jpg"));
    const QString tpic = path(QStringLiteral("nope-track.jpg"));
    // Track 1's file reference is moved to a path that does not exist.
    m.CF.SetValue(a + QStringLiteral("Filename1"), QStringLiteral("L") + gone);
    m.CF.SetValue(QStringLiteral("Picture") + a, QStringLiteral("L") + apic);
    clickArtist(a);   // the artist picture is shown by the selection's own rules
    m.artistPictures.clear();
    // The track picture is set only after the artist click, so only the track change meets it.
    m.CF.SetValue(a + QStringLiteral("Picture1"), QStringLiteral("L") + tpic);
    // Three answers are queued for the three messages the track change must raise, in order: the
    // track file, the artist picture, the track picture.
    prompts.answerMessage(Ans::OK);
    prompts.answerMessage(Ans::OK);
    prompts.answerMessage(Ans::OK);
    clickTrack(0);
    const auto &r = prompts.records();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].text, QStringLiteral("Cannot find the track file '") + gone
                             + QStringLiteral("'.  To change the file location, click on the Edit Track Details toolbar button."));
    EXPECT_EQ(r[0].title, QStringLiteral("Cannot Find File to Play"));
    EXPECT_EQ(r[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r[1].text, QStringLiteral("The picture for this artist could not be found - '") + apic
                             + QStringLiteral("'.  Please check the picture by left-clicking on the picture for this artist."));
    EXPECT_EQ(r[1].title, QStringLiteral("Cannot Find Picture"));
    EXPECT_EQ(r[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r[2].text, QStringLiteral("The picture for this track could not be found - '") + tpic
                             + QStringLiteral("'.  Please check the picture by left-clicking on the picture for this track."));
    // The missing file is still handed to the player and counted, and neither picture list gets a
    // missing picture.
    EXPECT_EQ(cur().url(), gone) << "play is still attempted";
    EXPECT_EQ(m.stats.count(), 1);
    EXPECT_TRUE(m.artistPictures.isEmpty());
    EXPECT_TRUE(m.trackPictures.isEmpty());
}

TEST_F(PlayTest, AnErrorEndsTheTrackChangeWithTheTrackErrorMessage)
{
    const QString a = artist(QStringLiteral("Band"), 1);
    // Lyrics whose pending copy has gone cannot be read.
    m.CF.SetValue(a + QStringLiteral("Lyrics1"), QStringLiteral("Etxt|") + path(QStringLiteral("missing.txt")));
    clickArtist(a);
    // One answer is queued for the error box.
    prompts.answerMessage(Ans::OK);
    clickTrack(0);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Track Error"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error occurred with this track.  ")))
        << prompts.last().text.toStdString();
    // The text must end in a comma, a space and a number.
    EXPECT_TRUE(prompts.last().text.contains(QRegularExpression(QStringLiteral(", \\d+$"))));
    // The player swap comes before the lyrics step, so cwmp stays 1, while loading the file and
    // counting come after and never happen.
    EXPECT_EQ(m.cwmp, 1) << "the swap made before the error stays";
    EXPECT_TRUE(cur().url().isEmpty()) << "the remaining steps are skipped";
    EXPECT_EQ(m.stats.count(), 0);
}

// ---- The watcher ---------------------------------------------------------------

struct Advance {
    const char *name;
    // Cast to PlayMode; the table uses 0, 1, 3 and 7.
    int mode;
    QString startArtist;   // of A (2 tracks), B (none), C (none), D (1 track), E (2 tracks)
    int startTrack;        // row
    double position;       // of the current track (10 s long) at the tick
    // playedTrack counts from 1, as file() takes it, while startTrack is a row counted from 0.
    QString playedArtist;  // what plays afterwards ("" nothing new)
    int playedTrack;
    // The PlayMode expected after the tick.
    int modeAfter;
};

TEST_F(PlayTest, TheWatcherAdvancesByPlayMode)
{
    // With tracks of 10 s, position 6 advances and 5.9 does not. In mode 1 from A's last track the
    // empty B and C are skipped to D's track 1; from E's last track the pass ends and the mode
    // drops to 0. Mode 3 stays within the artist and does not wrap; modes 0 and 7 play nothing
    // even at 9.5.
    const Advance cases[] = {
        {"mode 1, next track of the artist", 1, "A", 0, 6, "A", 2, 1},
        {"mode 1, not yet within 5 s of the end", 1, "A", 0, 5.9, "", 0, 1},
        {"mode 1, empty artists skipped", 1, "A", 1, 6, "D", 1, 1},
        {"mode 1, the very next artist has tracks", 1, "D", 0, 6, "E", 1, 1},
        {"mode 1, the last track of the last artist ends the pass", 1, "E", 1, 9, "", 0, 0},
        {"mode 3, next track", 3, "A", 0, 6, "A", 2, 3},
        {"mode 3, the last track: no wrap", 3, "A", 1, 6, "", 0, 3},
        {"mode 0, nothing", 0, "A", 0, 9.5, "", 0, 0},
        {"mode 7, nothing", 7, "A", 0, 9.5, "", 0, 7},
    };
    for (const Advance &c : cases) {
        SCOPED_TRACE(c.name);
        m.lvArtist.clear();
        // Clearing the store and setting NextAID back to "1" gives the five artists the same AIDs
        // in every case.
        m.CF.ClearAll();
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        QHash<QString, QString> aids;
        aids[QStringLiteral("A")] = artist(QStringLiteral("A"), 2, 10);
        aids[QStringLiteral("B")] = artist(QStringLiteral("B"), 0, 10);
        aids[QStringLiteral("C")] = artist(QStringLiteral("C"), 0, 10);
        aids[QStringLiteral("D")] = artist(QStringLiteral("D"), 1, 10);
        aids[QStringLiteral("E")] = artist(QStringLiteral("E"), 2, 10);
        m.SP = 1;   // a stop on selection would show: the program's own picks must not stop
        clickArtist(aids[c.startArtist]);
        clickTrack(c.startTrack);
        m.PlayMode = PlayMode(c.mode);
        at(c.position);
        // The URL and player before the tick are kept to tell an advance from no change.
        const QString before = cur().url();
        const int curBefore = m.cwmp;

        m.timWMP_Timer();

        EXPECT_FALSE(m.AutoPlay);
        EXPECT_EQ(m.PlayMode, PlayMode(c.modeAfter));
        if (c.playedArtist.isEmpty()) {
            EXPECT_EQ(m.cwmp, curBefore) << "nothing new plays";
            EXPECT_EQ(cur().url(), before);
        } else {
            // An advance swaps players and leaves the old track playing out unfaded, with Aid on
            // the artist now played.
            EXPECT_NE(m.cwmp, curBefore);
            EXPECT_EQ(cur().url(), file(aids[c.playedArtist], c.playedTrack));
            EXPECT_EQ(prev().url(), before) << "the last seconds play out beside the next track";
            EXPECT_FALSE(m.timRedVol.isActive()) << "an advance by the watcher does not fade";
            EXPECT_EQ(m.Aid, aids[c.playedArtist]);
        }
        // Put back to 0 so each case starts from the same value.
        m.SP = 0;
    }
}

TEST_F(PlayTest, AModeOnePassWithNoLaterTracksStopsOnTheLastArtist)
{
    // A's single 10 s track is followed only by two artists with no tracks.
    const QString a = artist(QStringLiteral("A"), 1, 10);
    artist(QStringLiteral("B"), 0);
    const QString c = artist(QStringLiteral("C"), 0);
    clickArtist(a);
    clickTrack(0);
    m.PlayMode = PlayMode::Artists;
    // At 8 of 10 the watcher finds nothing after A: Aid ends on C, the last artist, PlayMode stays
    // Artists, and A's track plays on.
    at(8);
    m.timWMP_Timer();
    EXPECT_EQ(m.PlayMode, PlayMode::Artists);
    EXPECT_EQ(m.Aid, c);
    EXPECT_EQ(cur().url(), file(a, 1));
    EXPECT_FALSE(m.AutoPlay);
}

TEST_F(PlayTest, TheSearchModesAskTheSearchWindow)
{
    const QString a = artist(QStringLiteral("A"), 1, 10);
    clickArtist(a);
    clickTrack(0);
    at(9);
    // In the two search modes the watcher asks the search window instead of the artist list;
    // searchPlays records one pair per tick, {false, false} for Results and {true, false} for
    // RandomResults.
    m.PlayMode = PlayMode::Results;
    m.timWMP_Timer();
    m.PlayMode = PlayMode::RandomResults;
    m.timWMP_Timer();
    EXPECT_EQ(m.searchPlays, (QList<std::pair<bool, bool>>{{false, false}, {true, false}}));
}

TEST_F(PlayTest, AStopOfTheCurrentPlayerMovesOnOnlyInAPlayMode)
{
    // Mode 1, then mode 0, each on 60 s tracks stopped at 20 s.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        m.lvArtist.clear();
        const QString a = artist(QStringLiteral("S%1").arg(mode), 2, 60);
        clickArtist(a);
        clickTrack(0);
        m.PlayMode = PlayMode(mode);
        at(20);
        cur().stopKeepingPosition();   // stopped by other means, its URL kept
        // In mode 1 the stopped player is expected to report its end, 60, and the tick moves to
        // track 2; in mode 0 it keeps 20 and the tick changes nothing.
        if (mode == 1) {
            EXPECT_EQ(cur().position(), 60);
            m.timWMP_Timer();
            EXPECT_EQ(cur().url(), file(a, 2));
        } else {
            EXPECT_EQ(cur().position(), 20);
            m.timWMP_Timer();
            EXPECT_EQ(cur().url(), file(a, 1));
        }
    }
}

TEST_F(PlayTest, TheFadingPlayersStopNeverMovesTheModeOn)
{
    struct Case {
        const char *name;
        int tracks;        // of the one artist; the second track plays, the first fades
        bool endsItself;   // the fading track reaches its own end during the fade
    };
    // The four cases cross a waiting next track or none with a fade that ends or a faded track
    // that ends by itself.
    const Case cases[] = {
        {"a next track waits, the fade ends", 3, false},
        {"a next track waits, the faded track ends by itself", 3, true},
        {"the last track of the last artist, the fade ends", 2, false},
        {"the last track of the last artist, the faded track ends by itself", 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m.lvArtist.clear();
        m.StopPlayers();
        m.timRedVol.stop();
        const QString a = artist(QStringLiteral("F%1").arg(c.name), c.tracks, 60);
        clickArtist(a);
        clickTrack(0);
        // At 40 of 60 with volume 30, the first track has 20 s left, so the second click fades it.
        cur().setVolume(30);
        at(40);
        clickTrack(1);
        // The play mode is set only after the click, so the fade runs inside a play mode.
        m.PlayMode = PlayMode::Artists;
        ASSERT_TRUE(m.timRedVol.isActive());
        const int current = m.cwmp;
        // The current track is put at 20 of 60, far from its end, so no tick has a reason to
        // advance.
        at(20);

        // Fade and watcher ticks alternate; 200 steps bound a fade that needs about 30.
        for (int step = 0; m.timRedVol.isActive() && step < 200; ++step) {
            m.timRedVol_Timer();
            if (c.endsItself && step == 10) {
                // At step 10 the faded track jumps 30 s, from 40 past its 60 s end, and stops on
                // its own.
                prev().advance(30);
                ASSERT_EQ(prev().playState(), MediaPlayer::Stopped);
            }
            m.timWMP_Timer();
        }
        ASSERT_FALSE(m.timRedVol.isActive());
        EXPECT_TRUE(prev().url().isEmpty()) << "the faded player is stopped and released";
        // Five more watcher ticks with the faded player stopped and empty must still not move the
        // mode on, swap players or change the row.
        for (int tick = 0; tick < 5; ++tick)
            m.timWMP_Timer();

        EXPECT_EQ(m.PlayMode, PlayMode::Artists);
        EXPECT_EQ(m.cwmp, current);
        EXPECT_EQ(cur().url(), file(a, 2)) << "the current track plays on";
        EXPECT_EQ(cur().position(), 20);
        EXPECT_EQ(m.lvTrack.currentRow(), 1);
        EXPECT_FALSE(m.AutoPlay);
    }
}

// Adding an artist moves Aid to the new artist; the watcher goes on with
// the tracks the list shows and counts only tracks that played.
TEST_F(PlayTest, AnArtistAddedDuringAPlayModeDoesNotRedirectIt)
{
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        m.lvArtist.clear();
        m.stats.clear();
        // A has three tracks and B one; after A's first track starts, mnuAAdd_Click adds an artist
        // with the queued name and moves Aid to it.
        const QString a = artist(QStringLiteral("A%1").arg(mode), 3);
        const QString b = artist(QStringLiteral("B%1").arg(mode), 1);
        clickArtist(a);
        clickTrack(0);
        m.PlayMode = PlayMode(mode);
        prompts.answerInput(QStringLiteral("Zed %1").arg(mode));
        m.mnuAAdd_Click();
        ASSERT_NE(m.Aid, a);
        at(58);
        // At 58 the watcher must follow A's list, setting Aid back to A and Tid to "2", and not
        // turn to the new artist.
        m.timWMP_Timer();
        EXPECT_EQ(cur().url(), file(a, 2));
        EXPECT_EQ(m.Aid, a);
        EXPECT_EQ(m.Tid, QStringLiteral("2"));
        at(58);
        m.timWMP_Timer();
        EXPECT_EQ(cur().url(), file(a, 3));
        if (mode == 1) {
            // On to the artist after the one that played.
            at(58);
            m.timWMP_Timer();
            EXPECT_EQ(cur().url(), file(b, 1));
        }
        // No statistics row may name a track that was not found.
        for (int r = 0; r < m.stats.count(); ++r)
            EXPECT_NE(m.stats.text(r, m.statsTable.SITrack), QStringLiteral("[NOT FOUND]"));
        // Mode 1 counts A1, A2, A3 and B1; mode 3 stops after A3.
        EXPECT_EQ(m.stats.count(), mode == 1 ? 4 : 3);
        m.PlayMode = PlayMode::None;
    }
}

TEST_F(PlayTest, ATrackPlayedToItsEndInModeOneIsFollowed)
{
    const QString a = artist(QStringLiteral("A"), 2, 10);
    clickArtist(a);
    clickTrack(0);
    m.PlayMode = PlayMode::Artists;
    cur().advance(30);   // runs past its end: ended, then stopped
    EXPECT_EQ(cur().playState(), MediaPlayer::Stopped);
    // In PlayMode::Artists one tick after the stop moves to track 2.
    m.timWMP_Timer();
    EXPECT_EQ(cur().url(), file(a, 2));
}

// ---- The random pick -----------------------------------------------------------

TEST_F(PlayTest, TheRandomPickDrawsOnlyArtistsWithTracks)
{
    artist(QStringLiteral("A"), 0);
    const QString b = artist(QStringLiteral("B"), 3);
    artist(QStringLiteral("C"), 0);
    const QString d = artist(QStringLiteral("D"), 2);
    // Draws are taken in order, then 0.0 once they run out. A draw is scaled by a count: 0.75 of
    // the two artists with tracks (B, D) is 1.5, index 1, D; 0.5 of D's two tracks is 1.0, row 1,
    // track 2. At the tick 0.1 x 2 = 0.2 picks B and 0.99 x 3 = 2.97 picks row 2, track 3.
    QList<double> draws{0.75, 0.5, 0.1, 0.99};
    m.Rnd = [&] { return draws.isEmpty() ? 0.0 : draws.takeFirst(); };
    m.SP = 1;
    m.mnuPlayR_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Random);
    EXPECT_EQ(m.Aid, d) << "0.75 of the two artists with tracks";
    EXPECT_EQ(cur().url(), file(d, 2)) << "0.5 of its two tracks";
    EXPECT_FALSE(m.AutoPlay);

    // At 57 the watcher's pick plays next, beside the track still playing out.
    at(57);
    m.timWMP_Timer();
    EXPECT_EQ(m.Aid, b);
    EXPECT_EQ(cur().url(), file(b, 3));
    EXPECT_EQ(prev().url(), file(d, 2)) << "not stopped by the program's own pick";
    EXPECT_FALSE(m.AutoPlay);
}

TEST_F(PlayTest, TheRandomPickNeverDrawsAgainAnArtistFoundEmptyInThisPick)
{
    // The first artist's list comes out empty although its count says two;
    // every draw would take it again.
    const QString emptied = artist(QStringLiteral("A"), 2);
    const QString b = artist(QStringLiteral("B"), 2);
    // emptiedAid makes A's track list come out empty.
    m.emptiedAid = emptied;
    int draws = 0;
    // Every draw is 0.0 and so names A first; after 100 draws the stub ends Random mode, so a pick
    // that kept drawing A fails the mode check below instead of hanging.
    m.Rnd = [&] {
        if (++draws > 100)
            m.PlayMode = PlayMode::None;   // the user ends a pick that would never end
        return 0.0;
    };
    m.mnuPlayR_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Random);
    // The pick must give up on A and take B's first track, 0.0 of its rows.
    EXPECT_EQ(m.Aid, b);
    EXPECT_EQ(cur().url(), file(b, 1));
    EXPECT_FALSE(m.AutoPlay);
}

TEST_F(PlayTest, TheRandomPickWithNoTracksAnywherePlaysNothingAndReturns)
{
    // Zero artists, then three trackless artists.
    for (int artists : {0, 3}) {
        SCOPED_TRACE(artists);
        m.lvArtist.clear();
        for (int i = 0; i < artists; ++i)
            artist(QStringLiteral("E%1").arg(i), 0);
        m.PlayMode = PlayMode::Random;
        m.NextRand();
        EXPECT_FALSE(m.AutoPlay);
        // The players may not exist yet, so each check allows a null player.
        EXPECT_FALSE(factory.player(0) && !factory.player(0)->url().isEmpty());
        EXPECT_FALSE(factory.player(1) && !factory.player(1)->url().isEmpty());
    }
    m.PlayMode = PlayMode::None;
    m.NextRand();   // not in random mode: nothing either
    EXPECT_FALSE(m.AutoPlay);
}

TEST_F(PlayTest, AClickWhileTheRandomPickYieldsWinsOverThePick)
{
    const QString a = artist(QStringLiteral("A"), 3);
    const QString b = artist(QStringLiteral("B"), 3);
    clickArtist(a);
    // 0.99 would take B's last track if the pick went ahead.
    m.Rnd = [] { return 0.99; };   // would draw B's last track
    // The user's click on A's first track arrives while the pick yields.
    QMetaObject::invokeMethod(
        qApp, [&] { clickTrack(0); }, Qt::QueuedConnection);
    // The queued click runs while mnuPlayR_Click lets events through; it must leave PlayMode None,
    // A's first track playing, and B's third track never loaded on either player.
    m.mnuPlayR_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    EXPECT_FALSE(m.AutoPlay);
    EXPECT_EQ(m.Aid, a);
    EXPECT_EQ(cur().url(), file(a, 1));
    EXPECT_FALSE(player(0).urls().contains(file(b, 3)) || player(1).urls().contains(file(b, 3)));
}

// ---- One track change at a time ---------------------------------------------

TEST_F(PlayTest, NoTrackStartsUnderneathAMessageBoxOfATrackChange)
{
    // TickingPrompts calls duringBox while a message box is open, which stands for ticks that
    // arrive then.
    TickingPrompts ticking;
    services::setPrompts(&ticking);
    const QString a = artist(QStringLiteral("A"), 4, 10);
    clickArtist(a);
    clickTrack(0);
    clickTrack(1);
    // The fade started by the second click is stopped at once so only the watcher acts.
    m.timRedVol.stop();
    prev().setPosition(9);   // the first track's player is near its end too
    m.PlayMode = PlayMode::Artists;
    at(9);
    // The third track's file is missing: its message box comes after the
    // swap, while the new current player still holds a track in its last
    // seconds.
    const QString gone = path(QStringLiteral("gone.mp3"));
    // Track 3's file is made missing so its message box opens during the advance.
    m.CF.SetValue(a + QStringLiteral("Filename3"), QStringLiteral("L") + gone);
    int ticks = 0;
    // During the box a watcher tick and a random pick are tried; neither may start a track.
    ticking.duringBox = [&] {
        ++ticks;
        m.timWMP_Timer();
        m.PlayMode = PlayMode::Random;
        m.NextRand();
        m.PlayMode = PlayMode::Artists;
    };
    ticking.answerMessage(Ans::OK);
    m.timWMP_Timer();
    // Exactly one box, the missing path loaded, row 2 selected, track 4 never loaded, and three
    // loads in all: tracks 1, 2 and the missing path.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(cur().url(), gone);
    EXPECT_EQ(m.lvTrack.currentRow(), 2) << "exactly one advance";
    EXPECT_FALSE(player(0).urls().contains(file(a, 4)) || player(1).urls().contains(file(a, 4)));
    EXPECT_EQ(player(0).urls().size() + player(1).urls().size(), 3);
    EXPECT_TRUE(ticking.unexpected().isEmpty());
    EXPECT_EQ(ticking.pending(), 0);
    // The fixture's prompts are put back before the local TickingPrompts is destroyed.
    services::setPrompts(&prompts);
}

// ---- The Play commands -------------------------------------------------------

TEST_F(PlayTest, PlayFromTheTopSkipsArtistsWithoutTracks)
{
    artist(QStringLiteral("A"), 0);
    const QString b = artist(QStringLiteral("B"), 2);
    // A has no tracks, so playing from the top starts on B's first row.
    m.mnuPlayT_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Artists);
    EXPECT_EQ(m.Aid, b);
    EXPECT_EQ(cur().url(), file(b, 1));
    EXPECT_EQ(m.lvTrack.currentRow(), 0);
}

TEST_F(PlayTest, PlayCommandsOnAnEmptyOrTracklessList)
{
    // With no artists none of the four Play commands sets a mode.
    m.mnuPlayT_Click();
    m.mnuPlayC_Click();
    m.mnuPlayR_Click();
    m.mnuPlayA_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    artist(QStringLiteral("A"), 0);
    m.mnuPlayT_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Artists) << "the mode is set although nothing plays";
    // The players may not have been made; if they were, player 0 holds nothing.
    EXPECT_FALSE(m.WMP.made() && !m.WMP[0].url().isEmpty());
}

TEST_F(PlayTest, PlayFromCurrentPosition)
{
    const QString a = artist(QStringLiteral("A"), 3);
    const QString b = artist(QStringLiteral("B"), 2);
    // No artist highlighted: the current one is opened and its first row played.
    m.lvArtist.setCurrentRow(m.lvArtist.find(m.SIAID, b));
    m.lvArtist.setHighlighted(m.lvArtist.currentRow(), false);
    m.mnuPlayC_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Artists);
    EXPECT_EQ(cur().url(), file(b, 1));

    // The selected row while it plays is played again from its start, the
    // running copy fading.
    clickArtist(a);
    clickTrack(1);
    // At 15 with volume 20, track 2 is far enough from its end to be faded.
    cur().setVolume(20);
    at(15);
    const int before = m.cwmp;
    // Replaying the selected track starts a fresh copy at 0 on the other player while the running
    // copy fades out from 20 and is released.
    m.mnuPlayC_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::Artists);
    EXPECT_NE(m.cwmp, before);
    EXPECT_EQ(cur().url(), file(a, 2));
    EXPECT_EQ(cur().position(), 0);
    EXPECT_TRUE(m.timRedVol.isActive());
    EXPECT_EQ(fadeOut(), 20);
    EXPECT_TRUE(prev().url().isEmpty());
}

TEST_F(PlayTest, ThisArtistsTracksOnlyNeedsASelectedArtistWithTracks)
{
    const QString a = artist(QStringLiteral("A"), 2);
    m.lvArtist.setCurrentRow(0);
    // A current row that is not highlighted does not count as a selected artist, so mnuPlayA_Click
    // does nothing.
    m.lvArtist.setHighlighted(0, false);
    m.mnuPlayA_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    clickArtist(a);
    m.mnuPlayA_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::ThisArtist);
    EXPECT_EQ(cur().url(), file(a, 1));
}

// ---- Stopping ------------------------------------------------------------------

TEST_F(PlayTest, ResetStateStopsOnlyWithTheOptionAndNotDuringTheProgramsOwnPick)
{
    struct Case {
        int sp;
        bool autoPlay, stp, stops;
    };
    // Only the first case stops the track: SP 1, AutoPlay off, stp true; AutoPlay on, stp false or
    // SP 0 each keep it playing. ResetState always hides the info frame and clears the website
    // text.
    const Case cases[] = {{1, false, true, true}, {1, true, true, false}, {1, false, false, false}, {0, false, true, false}};
    const QString a = artist(QStringLiteral("A"), 1);
    clickArtist(a);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sp << c.autoPlay << c.stp);
        clickTrack(0);
        m.SP = c.sp;
        m.AutoPlay = c.autoPlay;
        m.fraInfoVisible = true;
        m.txtWebsiteText = QStringLiteral("x");
        m.ResetState(c.stp);
        EXPECT_FALSE(m.fraInfoVisible);
        EXPECT_TRUE(m.txtWebsiteText.isEmpty());
        EXPECT_EQ(cur().url().isEmpty(), c.stops);
        // Both are put back so each case differs from the first only in its own fields.
        m.AutoPlay = false;
        m.SP = 0;
    }
    clickTrack(0);
    // ClearPlayers empties both players.
    m.ClearPlayers();
    EXPECT_TRUE(player(0).url().isEmpty());
    EXPECT_TRUE(player(1).url().isEmpty());
}

// ---- Statistics ------------------------------------------------------------------

TEST_F(PlayTest, APlayAddsItsStatisticsRowThenCountsIt)
{
    const QString a = artist(QStringLiteral("Band"), 2);
    // The artist's added date comes from the artist row and the track's from the date given when
    // it was added.
    m.lvArtist.setText(0, m.SIAAdded, QStringLiteral("2019/05/06 07:08:09"));
    clickArtist(a);
    // Dates in this zero-padded form compare as text in time order, so EXPECT_GE checks the
    // last-played time.
    const QString start = fmt::now();
    // The first play of track 2 adds one row with play count "1".
    clickTrack(1);
    ASSERT_EQ(m.stats.count(), 1);
    const StatsCore &s = m.statsTable;
    const QStringList row = m.stats.cells(0);
    EXPECT_EQ(row[0], QStringLiteral("Rock"));
    EXPECT_EQ(row[s.SIOpen], QStringLiteral("Y"));
    EXPECT_EQ(row[s.SIArtist], QStringLiteral("Band"));
    EXPECT_EQ(row[s.SITrack], QStringLiteral("Band 2"));
    EXPECT_EQ(row[s.SIAID], a);
    EXPECT_EQ(row[s.SITID], QStringLiteral("2"));
    EXPECT_EQ(row[s.SIPC], QStringLiteral("1"));
    EXPECT_GE(row[s.SILP], start);
    EXPECT_EQ(row[s.SIAAdded], QStringLiteral("2019/05/06 07:08:09"));
    EXPECT_EQ(row[s.SITAdded], QStringLiteral("2020/01/02 03:04:05"));

    // An old last-played date is written so the next play must replace it.
    m.stats.setText(0, s.SILP, QStringLiteral("2000/01/01 00:00:00"));
    // Playing the same track again counts on the same row: "1" becomes "2".
    clickTrack(1);
    ASSERT_EQ(m.stats.count(), 1);
    EXPECT_EQ(m.stats.text(0, s.SIPC), QStringLiteral("2"));
    EXPECT_GE(m.stats.text(0, s.SILP), start);
}

TEST_F(PlayTest, ATrackItsPlayerCannotPlayIsNotCounted)
{
    const QString a = artist(QStringLiteral("Band"), 2);
    // The factory makes track 2 unplayable with the given error text.
    factory.setUnplayable(file(a, 2), QStringLiteral("Could not determine type of stream."));
    clickArtist(a);
    // The failed play leaves the player Stopped with that text and adds no row.
    clickTrack(1);
    EXPECT_EQ(m.stats.count(), 0) << "a damaged file is no play";
    EXPECT_EQ(cur().playState(), MediaPlayer::Stopped);
    EXPECT_EQ(cur().errorText(), QStringLiteral("Could not determine type of stream."));
    // Track 1 plays and gets the only row; a second failed try on track 2 changes neither the rows
    // nor the count.
    clickTrack(0);
    ASSERT_EQ(m.stats.count(), 1);
    EXPECT_EQ(m.stats.text(0, m.statsTable.SITID), QStringLiteral("1"));
    clickTrack(1);
    EXPECT_EQ(m.stats.count(), 1);
    EXPECT_EQ(m.stats.text(0, m.statsTable.SIPC), QStringLiteral("1"));
}

// The watcher runs while the current track plays (or a play mode is about to
// move on), and sleeps once nothing plays.
TEST_F(PlayTest, TheWatcherSleepsWhenNothingPlays)
{
    const QString a = artist(QStringLiteral("Band"), 2);
    clickArtist(a);
    EXPECT_FALSE(m.timWMP.isActive()) << "nothing played yet";
    clickTrack(0);
    EXPECT_TRUE(m.timWMP.isActive());
    // A paused player puts the watcher to sleep at its next tick, and play wakes it.
    cur().pause();
    m.timWMP_Timer();
    EXPECT_FALSE(m.timWMP.isActive()) << "paused";
    cur().play();
    EXPECT_TRUE(m.timWMP.isActive());
    m.StopPlayers();
    EXPECT_FALSE(m.timWMP.isActive()) << "stopped";

    // A track that ends in a play mode keeps it awake for the next one.
    m.mnuPlayA_Click();
    ASSERT_EQ(m.PlayMode, PlayMode::ThisArtist);
    // Running 60 s past the end stops the player, yet in ThisArtist mode the watcher stays on.
    cur().advance(60);
    ASSERT_EQ(cur().playState(), MediaPlayer::Stopped);
    EXPECT_TRUE(m.timWMP.isActive());
    m.timWMP_Timer();
    EXPECT_EQ(m.lvTrack.currentRow(), 1) << "moved on";
    EXPECT_TRUE(m.timWMP.isActive());
    cur().advance(60);
    m.timWMP_Timer();   // the last track: nothing follows
    // After the last track nothing follows and the watcher sleeps.
    EXPECT_FALSE(m.timWMP.isActive());
}

TEST_F(PlayTest, ThePlayFindsOnlyTheOpenDatabasesRowOfItsTrack)
{
    struct Row {
        const char *db, *open, *aid, *tid, *count;
    };
    struct Case {
        const char *name;
        QList<Row> rows;
        int counted;                 // the row that counts the play, -1 a new row
        QString countAfter;
    };
    // The artist is AID 1; the track played is TID 1.
    const Case cases[] = {
        {"999 becomes 1,000", {{"Rock", "Y", "1", "1", "999"}}, 0, "1,000"},
        {"a count with a separator survives", {{"Rock", "Y", "1", "1", "1,234"}}, 0, "1,235"},
        {"a count at the top of the range stays there",
         {{"Rock", "Y", "1", "1", "9,223,372,036,854,775,807"}},
         0,
         "9,223,372,036,854,775,807"},
        {"another database's row with the same ids is left alone", {{"Jazz", "", "1", "1", "5"}}, -1, "1"},
        {"ids compared as text", {{"Rock", "Y", "01", "1", "5"}, {"Rock", "Y", "1", "11", "5"}}, -1, "1"},
        {"the first matching row in list order",
         {{"Jazz", "", "1", "1", "7"}, {"Rock", "Y", "1", "1", "3"}, {"Rock", "Y", "1", "1", "8"}},
         1,
         "4"},
    };
    // Counts are read and written with thousands separators: 999 gives "1,000" and "1,234" gives
    // "1,235", while the largest 64-bit value stays as it is. A row counts only with the open
    // database's title and "Y", and with AID and TID equal as text, so "01" and "11" match nothing
    // and a new row "1" is added; with two matches the earlier row in the list counts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m.lvArtist.clear();
        m.CF.ClearAll();
        // Title "Rock" is the open database that a row's first cell must match.
        m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Rock"));
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        m.stats.clear();
        const StatsCore &s = m.statsTable;
        for (const Row &r : c.rows) {
            // Ten cells per row, the columns not set left empty.
            QStringList cells(10);
            cells[0] = QLatin1String(r.db);
            cells[s.SIOpen] = QLatin1String(r.open);
            cells[s.SIAID] = QLatin1String(r.aid);
            cells[s.SITID] = QLatin1String(r.tid);
            cells[s.SIPC] = QLatin1String(r.count);
            m.stats.addRow(cells);
        }
        const QString a = artist(QStringLiteral("Band"), 1);
        // With NextAID reset to "1", the artist is AID 1 as the rows expect.
        ASSERT_EQ(a, QStringLiteral("1"));
        clickArtist(a);
        clickTrack(0);
        const int n = int(c.rows.size());
        // A counted row is checked in place; otherwise the new row is the last, at index n.
        const int at = c.counted >= 0 ? c.counted : n;
        ASSERT_EQ(m.stats.count(), c.counted >= 0 ? n : n + 1);
        EXPECT_EQ(m.stats.text(at, s.SIPC), c.countAfter);
        // Every other row's count must stay as written.
        for (int r = 0; r < n; ++r) {
            if (r != at) {
                EXPECT_EQ(m.stats.text(r, s.SIPC), QLatin1String(c.rows[r].count)) << r;
            }
        }
    }
}

TEST_F(PlayTest, TheIndexFollowsTheTableAsItChanges)
{
    const QString a = artist(QStringLiteral("A"), 3);
    clickArtist(a);
    const StatsCore &s = m.statsTable;
    // Three plays give three rows, one per track.
    for (int t = 0; t < 3; ++t)
        clickTrack(t);
    ASSERT_EQ(m.stats.count(), 3);
    // Sorted, a row removed, a row taken out of the open database, a row
    // marked open again: each play still counts the right row.
    m.stats.sortText(s.SITrack, true);
    clickTrack(0);
    EXPECT_EQ(m.stats.text(m.stats.find(s.SITID, QStringLiteral("1")), s.SIPC), QStringLiteral("2"));
    // With TID 3's row gone, playing track 3 appends a new row with count 1.
    m.stats.removeRow(m.stats.find(s.SITID, QStringLiteral("3")));
    clickTrack(2);
    EXPECT_EQ(m.stats.count(), 3);
    EXPECT_EQ(m.stats.text(m.stats.count() - 1, s.SITID), QStringLiteral("3"));
    EXPECT_EQ(m.stats.text(m.stats.count() - 1, s.SIPC), QStringLiteral("1"));
    const int two = m.stats.find(s.SITID, QStringLiteral("2"));
    // Clearing the open flag of TID 2's row hides it from the lookup, so the play adds a fourth
    // row.
    m.stats.setText(two, s.SIOpen, QString());
    clickTrack(1);
    EXPECT_EQ(m.stats.count(), 4);
    // Marked open again, the original row comes first in the list and counts: "1" becomes "2".
    m.stats.setText(two, s.SIOpen, QStringLiteral("Y"));
    clickTrack(1);
    EXPECT_EQ(m.stats.text(two, s.SIPC), QStringLiteral("2"));
}

TEST_F(PlayTest, ANumericSortOfTheStatisticsIsKeptAfterAPlay)
{
    const QString a = artist(QStringLiteral("A"), 2);
    clickArtist(a);
    const StatsCore &s = m.statsTable;
    clickTrack(0);
    clickTrack(1);
    // Row 0 (track 1) is set to 9; the statistics are then marked as sorted by play count,
    // ascending.
    m.stats.setText(0, s.SIPC, QStringLiteral("9"));
    m.statsTable.cClicked = s.SIPC;
    modLVSort::SortFlag = true;   // ascending
    clickTrack(1);                // track 2: 1 -> 2
    clickTrack(1);                // 2 -> 3
    // Each play sorts the rows again by number: 3 comes before 9.
    EXPECT_EQ(m.stats.text(0, s.SIPC), QStringLiteral("3"));
    EXPECT_EQ(m.stats.text(1, s.SIPC), QStringLiteral("9"));
    clickTrack(1);
    clickTrack(1);
    clickTrack(1);
    clickTrack(1);
    clickTrack(1);
    clickTrack(1);
    clickTrack(1);   // 10: numerically after 9
    // "10" after "9" shows a numeric sort; as text "10" would come first.
    EXPECT_EQ(m.stats.text(0, s.SIPC), QStringLiteral("9"));
    EXPECT_EQ(m.stats.text(1, s.SIPC), QStringLiteral("10"));
    EXPECT_TRUE(modLVSort::SortFlag) << "the direction is kept";
}

} // namespace

// ---- The main window -----------------------------------------------------------

#include "catalogue/frmMain.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// A main window on the test's folder with one artist, "Band" (AID 1).
void bandWindow(frmMain &w, const QString &tf)
{
    w.TF = tf;
    w.pwmp = 1;
    w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    w.Aid = QStringLiteral("1");
    // Aid is set before ArtistAdd, as the real-player fixture's artist() does, and NextAID is left
    // at "1".
    w.ArtistAdd(QStringLiteral("Band"));
}

TEST_F(PlayTest, TheMainWindowPlaysThroughItsMenusAndToolbarAndStops)
{
    frmMain w;
    bandWindow(w, m.TF);
    const QString f = path(QStringLiteral("w.mp3"));
    writeFile(f, "x");
    // One track "Song" of artist "1", stored behind "L", given lyrics "words" at pos "1".
    w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song"), QStringLiteral("L") + f, QString(), QStringLiteral("1"),
               QString(), QStringLiteral(""), QString(), QStringLiteral("2020/01/02 03:04:05"));
    QString pos = QStringLiteral("1");
    w.SetLyricsNotes(QStringLiteral("words"), QStringLiteral("Lyrics"), pos);

    w.tb1_ButtonClick(6);   // From the top
    EXPECT_EQ(w.PlayMode, PlayMode::Artists);
    // After the first play the players exist, the current one is player 1 and only its view is
    // visible in the window.
    ASSERT_TRUE(w.WMP.made());
    EXPECT_EQ(w.WMP[w.cwmp].url(), f);
    EXPECT_EQ(w.cwmp, 1);
    EXPECT_TRUE(w.WMPView[1]->isVisibleTo(&w));
    EXPECT_FALSE(w.WMPView[0]->isVisibleTo(&w));
    EXPECT_EQ(w.txtLyrics->toPlainText(), QStringLiteral("words"));
    EXPECT_TRUE(w.fraInfo->isVisibleTo(&w));
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Song"));
    EXPECT_TRUE(w.timWMP.isActive()) << "the watcher runs once the players exist";

    w.mnuPlayA->trigger();
    EXPECT_EQ(w.PlayMode, PlayMode::ThisArtist);
    // With SP at 0 StopPlay leaves the track playing; with 1 it empties both players.
    w.SP = 0;
    w.StopPlay();
    EXPECT_FALSE(w.WMP[w.cwmp].url().isEmpty()) << "only with the option on";
    w.SP = 1;
    w.StopPlay();
    EXPECT_TRUE(w.WMP[0].url().isEmpty());
    EXPECT_TRUE(w.WMP[1].url().isEmpty());
    w.ResetState(false);
    EXPECT_FALSE(w.fraInfo->isVisibleTo(&w));
    // The watcher is stopped before the window goes out of scope.
    w.timWMP.stop();
}

TEST_F(PlayTest, SavingAndANewDatabaseStopBothPlayers)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "new");
        frmMain w;
        w.TF = m.TF;
        w.pwmp = 1;
        w.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Both"));
        w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w.Aid = QStringLiteral("1");
        w.ArtistAdd(QStringLiteral("Band"));
        for (int t = 1; t <= 2; ++t) {
            const QString f = path(QStringLiteral("both%1.mp3").arg(t));
            writeFile(f, "x");
            // Each file gets a duration of 60 s.
            factory.setDuration(f, 60);
            w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(t), QStringLiteral("L") + f, QString(),
                       QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
        }
        w.lvArtist.setCurrentRow(0);
        w.lvArtist_ItemClick();
        // Each track is put at 10 s after its click; the first, with 50 s left, fades beside the
        // second.
        for (int t = 0; t < 2; ++t) {
            w.lvTrack.setCurrentRow(t);
            w.lvTrack_ItemClick();
            w.WMP[w.cwmp].setPosition(10);
        }
        // The second track plays, the first fades out beside it.
        ASSERT_FALSE(w.WMP[0].url().isEmpty());
        ASSERT_FALSE(w.WMP[1].url().isEmpty());
        w.SP = 0;   // stopping does not hang on the option
        // Both saving and starting a new database must empty both players.
        if (save)
            w.SaveFile(path(QStringLiteral("both.rld")));
        else
            w.NewFile();
        EXPECT_TRUE(w.WMP[0].url().isEmpty());
        EXPECT_TRUE(w.WMP[1].url().isEmpty());
        // Both timers are stopped before the window is destroyed at the end of the iteration.
        w.timRedVol.stop();
        w.timWMP.stop();
        w.HeldFile.release();
    }
}

} // namespace

// A picture file the reader cannot decode (a metafile here) shows no picture
// and is reported once for each picture: selecting the artist again and
// playing on through its tracks asks nothing more, and no track fails.
TEST_F(PlayTest, APictureThatCannotBeShownIsReportedOnceAndPlayGoesOn)
{
    // A whole placeable metafile: its header, the standard header and the
    // closing record.
    const QByteArray wmf = QByteArray::fromHex("d7cdc69a0000000000006400640060090000000000004c04"
                                               "0100090000030f0000000000030000000000"
                                               "030000000000");
    const QString pic = path(QStringLiteral("band.wmf"));
    writeFile(pic, wmf);
    frmMain w;
    bandWindow(w, m.TF);
    // "Picture1" holds artist 1's picture and "1Picture2" track 2's, the same key forms the other
    // tests build from an AID.
    w.CF.SetValue(QStringLiteral("Picture1"), QStringLiteral("L") + pic);
    for (int t = 1; t <= 3; ++t) {
        const QString f = path(QStringLiteral("song%1.mp3").arg(t));
        writeFile(f, "x");
        w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(t), QStringLiteral("L") + f, QString(),
                   QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
    }
    // The second track has a picture of the same kind.
    const QString trackPic = path(QStringLiteral("song.wmf"));
    writeFile(trackPic, wmf);
    w.CF.SetValue(QStringLiteral("1Picture2"), QStringLiteral("L") + trackPic);

    prompts.answerMessage(MsgAnswer::OK);   // the artist's picture, once
    prompts.answerMessage(MsgAnswer::OK);   // the track's picture, once
    w.lvArtist.setCurrentRow(0);
    // Clicking the artist twice must not report its picture twice.
    w.lvArtist_ItemClick();
    w.lvArtist_ItemClick();
    // Playing this artist and clicking all three tracks twice must load each file and caption
    // while no picture shows.
    w.mnuPlayA->trigger();
    for (int round = 0; round < 2; ++round)
        for (int t = 0; t < 3; ++t) {
            w.lvTrack.setCurrentRow(t);
            w.lvTrack_ItemClick();
            EXPECT_EQ(w.WMP[w.cwmp].url(), path(QStringLiteral("song%1.mp3").arg(t + 1)));
            EXPECT_EQ(w.lblTrack->property("caption").toString(), QStringLiteral("Song %1").arg(t + 1));
            ASSERT_NE(w.picArtist, nullptr);
            EXPECT_TRUE(w.picArtist->pixmap().isNull()) << "no picture shown";
        }
    QStringList titles;
    for (const auto &r : prompts.records())
        titles << r.title;
    // Only two prompts in all: one naming the artist, one naming track 2.
    ASSERT_EQ(titles, (QStringList{QStringLiteral("Picture Error"), QStringLiteral("Picture Error")}));
    EXPECT_TRUE(prompts.records()[0].text.contains(QStringLiteral("for the Artist 'Band'")));
    EXPECT_TRUE(prompts.records()[1].text.contains(QStringLiteral("for the Track 'Song 2'")));

    // The same reference in the next database is that database's picture,
    // and is reported there once as well.
    w.StartNewDatabase();
    // The window is filled again as before, with the same picture reference.
    bandWindow(w, m.TF);
    w.CF.SetValue(QStringLiteral("Picture1"), QStringLiteral("L") + pic);
    prompts.answerMessage(MsgAnswer::OK);
    w.lvArtist.setCurrentRow(0);
    w.lvArtist_ItemClick();
    w.lvArtist_ItemClick();
    // The new database reports its picture once more, and only once over two clicks.
    ASSERT_EQ(prompts.records().size(), 3);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Picture Error"));
    w.timRedVol.stop();
    w.timWMP.stop();
}
