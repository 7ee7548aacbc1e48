// The players' own controls on the main window: what they do to the player,
// how the track change and the fade treat the volume and mute set there, and
// the stop they raise.
#include "PlayFixture.h"

#include "catalogue/frmMain.h"
#include "platform/QtMediaPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture for the window's own player controls: it builds a main window on the fixture's TF and
// scripted player factory, and offers helpers to start a row and to reach the current player, the
// previous player and the current player's control.
class ControlTest : public PlayTest {
protected:
    // The main window with one artist of two 60 s tracks, the first playing.
    void SetUp() override
    {
        PlayTest::SetUp();
        w = std::make_unique<frmMain>();
        w->TF = m.TF;
        w->pwmp = 1;
        // The artist ID "1" that every TrackAdd call below passes matches the NextAID and Aid
        // values set here.
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w->Aid = QStringLiteral("1");
        w->ArtistAdd(QStringLiteral("Band"));
        for (int i = 1; i <= 2; ++i) {
            const QString f = path(QStringLiteral("w%1.mp3").arg(i));
            writeFile(f, "x");
            // Giving the scripted players a 60 s length is what makes the time label read "1:00"
            // and the position slider reach 60000.
            factory.setDuration(f, 60);
            w->TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(i), QStringLiteral("L") + f, QString(),
                        QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
        }
        // Selecting artist row 0 and calling its click handler fills lvTrack, so play(0) then has
        // the first of the two tracks to start.
        w->lvArtist.setCurrentRow(0);
        w->lvArtist_ItemClick();
        play(0);
    }
    void TearDown() override
    {
        // Both timers stop while the window still exists; the window goes before the base fixture,
        // the reverse of the order in SetUp.
        w->timRedVol.stop();
        w->timWMP.stop();
        w.reset();
        PlayTest::TearDown();
    }
    void play(int row)
    {
        // PlayMode is reset to None before each click, so tests that want another mode set it
        // after play returns, as the stop test does.
        w->PlayMode = PlayMode::None;
        w->lvTrack.setCurrentRow(row);
        w->lvTrack_ItemClick();
    }
    // wcur reaches the scripted player at index cwmp; after play(1) in the fade tests the new
    // track is on cwmp while wprev, at pwmp, holds the track that fades out and is unloaded.
    ScriptedMediaPlayer &wcur() { return *factory.player(w->cwmp); }
    ScriptedMediaPlayer &wprev() { return *factory.player(w->pwmp); }
    PlayerControl &control() { return *w->WMPView[w->cwmp]; }

    std::unique_ptr<frmMain> w;
};

TEST_F(ControlTest, TheControlsActOnTheirPlayerAndShowIt)
{
    PlayerControl &c = control();
    c.refresh();
    // The label shows "position / length" in m:ss with the seconds cut, not rounded, so 45.9 s
    // reads 0:45, while the slider counts milliseconds: 60 s gives 60000 and 45.9 s gives 45900.
    EXPECT_EQ(c.lblTime->text(), QStringLiteral("0:00 / 1:00"));
    wcur().setPosition(45.9);
    c.refresh();
    EXPECT_EQ(c.lblTime->text(), QStringLiteral("0:45 / 1:00"));
    EXPECT_EQ(c.sldPosition->maximum(), 60000);
    EXPECT_EQ(c.sldPosition->value(), 45900);

    // cmdPlay toggles: the first click pauses and the second resumes, and advance(5) while paused
    // leaves the position at 45.9.
    c.cmdPlay->click();
    EXPECT_EQ(wcur().playState(), MediaPlayer::Paused);
    wcur().advance(5);
    EXPECT_DOUBLE_EQ(wcur().position(), 45.9) << "a pause keeps the place";
    c.cmdPlay->click();
    EXPECT_EQ(wcur().playState(), MediaPlayer::Playing);

    // seekTo takes milliseconds: 12000 lands at 12.0 s.
    c.seekTo(12000);
    EXPECT_DOUBLE_EQ(wcur().position(), 12.0);

    c.sldVolume->setValue(35);
    EXPECT_EQ(wcur().volume(), 35);
    c.cmdMute->click();
    EXPECT_TRUE(wcur().mute());
    EXPECT_TRUE(c.cmdMute->isChecked());
    c.cmdMute->click();
    EXPECT_FALSE(wcur().mute());

    // What the program sets shows too.
    wcur().setVolume(80);
    c.refresh();
    EXPECT_EQ(c.sldVolume->value(), 80);
}

// A click on the position bar, either side of the handle, seeks to the
// place clicked (of a 60 s track: a quarter in is 15 s, three quarters 45 s).
TEST_F(ControlTest, AClickOnThePositionBarSeeksThere)
{
    // The window must be shown and exposed so the slider has a real width and height for the mouse
    // click to hit.
    w->resize(800, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    PlayerControl &c = control();
    QSlider *bar = c.sldPosition;
    ASSERT_TRUE(bar->isVisible());
    struct Case {
        double from;    // seconds played before the click
        double where;   // the click's place along the bar
        double to;
    } cases[] = {{5, 0.75, 45}, {55, 0.25, 15}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.where);
        wcur().setPosition(k.from);
        c.refresh();
        ASSERT_TRUE(bar->isEnabled());
        // The x coordinate is the bar's width times the fraction, cut to an int; y is the bar's
        // middle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(bar->width() * k.where), bar->height() / 2));
        EXPECT_NEAR(wcur().position(), k.to, 3.0);
        EXPECT_EQ(wcur().playState(), MediaPlayer::Playing);
    }
}

TEST_F(ControlTest, TheFadeStartsFromTheVolumeSetAndRestoresIt)
{
    control().sldVolume->setValue(60);
    wcur().setPosition(10);
    play(1);
    EXPECT_EQ(wcur().volume(), 60) << "the volume passes to the new track";
    control().refresh();
    EXPECT_EQ(control().sldVolume->value(), 60) << "and shows on its control";
    ASSERT_TRUE(w->timRedVol.isActive());
    // One tick lowers the outgoing player by exactly one step, 60 to 59, which shows the fade
    // began from the slider's value and not from full volume.
    w->timRedVol_Timer();
    EXPECT_EQ(wprev().volume(), 59) << "the fade starts from the volume set";
    // The loop ticks until the timer stops itself; by then the outgoing player is unloaded and its
    // volume is back at 60.
    while (w->timRedVol.isActive())
        w->timRedVol_Timer();
    EXPECT_TRUE(wprev().url().isEmpty());
    EXPECT_EQ(wprev().volume(), 60) << "and gives it back";
}

TEST_F(ControlTest, AMutedPlayerDoesNotFadeAndStaysMuted)
{
    // Muting first means the track change starts no fade timer, and the outgoing player keeps its
    // URL.
    control().cmdMute->click();
    wcur().setPosition(10);
    play(1);
    EXPECT_TRUE(wcur().mute()) << "mute passes to the new track";
    EXPECT_FALSE(w->timRedVol.isActive());
    EXPECT_FALSE(wprev().url().isEmpty()) << "the previous track plays on, muted";
    control().refresh();
    EXPECT_TRUE(control().cmdMute->isChecked());
}

TEST_F(ControlTest, TheControlsStopIsTheStopEvent)
{
    struct Case {
        int mode;
        bool movesOn;
    };
    // With mode 0 the stop leaves row 0 on the same player; with mode 1 the timer tick moves to
    // row 1 on another player.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.mode);
        play(0);
        w->PlayMode = PlayMode(c.mode);
        // The player index is saved before the stop because cwmp changes when the stop moves on.
        const int player = w->cwmp;
        control().cmdStop->click();
        EXPECT_EQ(factory.player(player)->playState(), MediaPlayer::Stopped);
        // The timer slot is called directly, so the test never waits for timWMP.
        w->timWMP_Timer();
        EXPECT_EQ(w->lvTrack.currentRow(), c.movesOn ? 1 : 0);
        EXPECT_EQ(w->cwmp != player, c.movesOn);
    }
}

// The control reads the player on a timer only while a track plays; with
// nothing loaded, paused or stopped it wakes for nothing.
TEST_F(PlayTest, AControlTicksOnlyWhileItsPlayerPlays)
{
    MediaPlayer *source = nullptr;
    // The control asks the callable for its player on each use, so changing source later switches
    // what it reads.
    PlayerControl c([&] { return source; });
    // Only QTimer children of the control count as ticking.
    auto ticking = [&] {
        for (const QTimer *t : c.findChildren<QTimer *>())
            if (t->isActive())
                return true;
        return false;
    };
    c.show();
    EXPECT_FALSE(ticking()) << "no player";
    source = &m.WMP[0];
    c.refresh();
    EXPECT_FALSE(ticking()) << "nothing loaded";

    const QString f = path(QStringLiteral("t.mp3"));
    writeFile(f, "x");
    factory.setDuration(f, 60);
    // Setting a URL on the scripted player is enough to start it playing, and with it the
    // control's timer.
    source->setUrl(f);
    EXPECT_TRUE(ticking()) << "playing";
    source->pause();
    EXPECT_FALSE(ticking()) << "paused";
    source->play();
    EXPECT_TRUE(ticking());
    // Hiding stops the timer even while the player plays; showing starts it again.
    c.hide();
    EXPECT_FALSE(ticking()) << "hidden";
    c.show();
    EXPECT_TRUE(ticking());
    source->stop();
    EXPECT_FALSE(ticking()) << "stopped";
    source->setUrl(QString());
    EXPECT_FALSE(ticking()) << "emptied";
}

// A file the player cannot play says so on its control.
TEST_F(PlayTest, AControlShowsThatItsFileCannotBePlayed)
{
    PlayerControl c([&]() -> MediaPlayer * { return &m.WMP[0]; });
    const QString good = path(QStringLiteral("good.mp3")), bad = path(QStringLiteral("bad.mp3"));
    writeFile(good, "x");
    writeFile(bad, "x");
    factory.setDuration(good, 60);
    factory.setUnplayable(bad, QStringLiteral("Could not determine type of stream."));
    // After this one refresh the label changes on each setUrl with no further refresh, so the
    // control follows the player's own notices.
    c.refresh();
    m.WMP[0].setUrl(bad);
    EXPECT_EQ(c.lblTime->text(), QStringLiteral("Cannot play this file"));
    EXPECT_EQ(c.lblTime->toolTip(), QStringLiteral("Could not determine type of stream."));
    m.WMP[0].setUrl(good);
    EXPECT_EQ(c.lblTime->text(), QStringLiteral("0:00 / 1:00")) << "the next file clears it";
    EXPECT_TRUE(c.lblTime->toolTip().isEmpty());
}

// ---- On the real backend, in a real window ----------------------------------

class RealControlTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        // GStreamer's registry cache goes to a file beside the test binary unless the environment
        // already names one.
        if (!qEnvironmentVariableIsSet("GST_REGISTRY_1_0"))
            qputenv("GST_REGISTRY_1_0",
                    QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/gst-registry.bin")));
        // The real factory is installed here and removed in TearDown before the base fixture ends.
        services::setPlayers(&factory);
    }
    void TearDown() override
    {
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    QtMediaPlayerFactory factory;
};

TEST_F(RealControlTest, BothControlsSitInTheBottomStripAndStopStopsTheBackend)
{
    frmMain w;
    w.TF = path(QStringLiteral("tf"));
    QDir().mkpath(w.TF);
    w.pwmp = 1;
    w.show();
    QWidget *client = w.centralWidget();
    for (const QSize size : {QSize(800, 600), QSize(360, 240)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        QCoreApplication::processEvents();
        // Form_Resize is called after the events settle so the layout is computed for the new
        // size.
        w.Form_Resize();
        const QRect strip = client->rect();
        // At each size, every control fills the central widget's width, sits on its bottom edge
        // and has the same geometry as control 0.
        for (PlayerControl *c : w.WMPView) {
            const QRect g = c->geometry();
            EXPECT_TRUE(strip.contains(g)) << "inside the window";
            EXPECT_EQ(g.bottom(), strip.bottom()) << "along the bottom";
            EXPECT_EQ(g.width(), strip.width());
            EXPECT_EQ(g, w.WMPView[0]->geometry()) << "one over the other";
        }
    }
    w.resize(800, 600);
    QCoreApplication::processEvents();
    // At the default size the controls of a player lie inside it, apart.
    PlayerControl *c = w.WMPView[w.cwmp];
    const QList<QWidget *> parts{c->cmdPlay, c->cmdStop, c->sldPosition, c->lblTime, c->cmdMute, c->sldVolume};
    // Each part must lie inside the control, and each pair is checked for overlap only once, j
    // running above i.
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(c->rect().contains(parts[i]->geometry())) << parts[i]->objectName().toStdString();
        for (int j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << parts[i]->objectName().toStdString() << " and " << parts[j]->objectName().toStdString();
    }

    w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    w.Aid = QStringLiteral("1");
    w.ArtistAdd(QStringLiteral("Band"));
    w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song"), QStringLiteral("L") + testData(QStringLiteral("cbr128-44k-3s.mp3")),
               QString(), QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
    w.lvArtist.setCurrentRow(0);
    w.lvArtist_ItemClick();
    w.lvTrack.setCurrentRow(0);
    w.lvTrack_ItemClick();
    auto &player = static_cast<QtMediaPlayer &>(w.WMP[w.cwmp]);
    // The real backend gets up to 10 s to reach Playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playState() == MediaPlayer::Playing; }, 10000));
    PlayerControl *shown = w.WMPView[w.cwmp];
    ASSERT_TRUE(shown->isVisible());
    shown->refresh();
    QTest::mouseClick(shown->cmdStop, Qt::LeftButton);
    EXPECT_EQ(player.playState(), MediaPlayer::Stopped);
    // Both the wrapper's state and the QMediaPlayer's own state must read stopped.
    EXPECT_EQ(player.backend()->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_FALSE(player.url().isEmpty()) << "a stop keeps the track";
    // timWMP is stopped so its slot cannot act on the stopped player; StopPlayers follows, and the
    // 50 ms wait lets pending backend events run.
    w.timWMP.stop();
    w.StopPlayers();
    QTest::qWait(50);
}

} // namespace
