#include <gtest/gtest.h>

#include "platform/PlayerControl.h"
#include "platform/QtMediaPlayer.h"
#include "platform/ScriptedMediaPlayer.h"
#include "support/Headless.h"
#include "support/SoundServer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// ---- The scripted player ---------------------------------------------------

enum class Op { SetUrl, SetDuration, Advance, SetPosition, Stop, StopKeeping };

struct Step {
    Op op;
    QString url;     // SetUrl
    double value;    // SetDuration, Advance, SetPosition
    int state;       // expected afterwards
    double position;
    double duration;
    QList<int> events;   // states reported by this step
};

struct Scenario {
    const char *name;
    QList<Step> steps;
};

constexpr int U = MediaPlayer::Undefined, S = MediaPlayer::Stopped, P = MediaPlayer::Playing,
              E = MediaPlayer::MediaEnded;

TEST(ScriptedPlayer, BehavesAsTheRealOne)
{
    const Scenario scenarios[] = {
        {"plays to its end",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}},
          {Op::SetDuration, {}, 10, P, 0, 10, {}},
          {Op::Advance, {}, 4, P, 4, 10, {}},
          {Op::Advance, {}, 7, S, 10, 10, {E, S}},
          {Op::Advance, {}, 1, S, 10, 10, {}}}},
        {"the empty URL stops and releases",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}},
          {Op::SetDuration, {}, 10, P, 0, 10, {}},
          {Op::Advance, {}, 2, P, 2, 10, {}},
          {Op::SetUrl, "", 0, S, 0, 0, {S}},
          {Op::SetPosition, {}, 5, S, 0, 0, {}},
          {Op::SetUrl, "", 0, S, 0, 0, {}}}},
        {"the empty URL on a new player reports nothing", {{Op::SetUrl, "", 0, U, 0, 0, {}}}},
        {"stop rewinds; a position set while stopped stays",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}},
          {Op::SetDuration, {}, 10, P, 0, 10, {}},
          {Op::Advance, {}, 3, P, 3, 10, {}},
          {Op::Stop, {}, 0, S, 0, 10, {S}},
          {Op::Advance, {}, 3, S, 0, 10, {}},
          {Op::SetPosition, {}, 10, S, 10, 10, {}},
          {Op::SetPosition, {}, 99, S, 10, 10, {}},
          {Op::Stop, {}, 0, S, 10, 10, {}}}},
        {"a stop by other means keeps the position",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}},
          {Op::Advance, {}, 3, P, 3, 0, {}},
          {Op::StopKeeping, {}, 0, S, 3, 0, {S}}}},
        {"a new URL while playing reports no stop; the factory knows its duration",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}},
          {Op::Advance, {}, 3, P, 3, 0, {}},
          {Op::SetUrl, "/m/b.wma", 0, P, 0, 5, {}},
          {Op::Advance, {}, 5, S, 5, 5, {E, S}},
          {Op::SetUrl, "/m/b.wma", 0, P, 0, 5, {P}}}},
        {"duration unknown: the track never ends on the clock",
         {{Op::SetUrl, "/m/a.mp3", 0, P, 0, 0, {P}}, {Op::Advance, {}, 1000, P, 1000, 0, {}}}},
    };

    for (const auto &sc : scenarios) {
        SCOPED_TRACE(sc.name);
        ScriptedPlayerFactory factory;
        factory.setDuration(QStringLiteral("/m/b.wma"), 5);
        auto made = factory.create(1, nullptr);
        auto *p = factory.player(1);
        ASSERT_EQ(p, made.get());
        QList<int> got;
        QObject::connect(p, &MediaPlayer::playStateChange, [&](int index, int state) {
            EXPECT_EQ(index, 1);
            got << state;
        });
        QStringList urls;
        int n = 0;
        for (const auto &st : sc.steps) {
            SCOPED_TRACE(++n);
            got.clear();
            switch (st.op) {
            case Op::SetUrl: p->setUrl(st.url); urls << st.url; break;
            case Op::SetDuration: p->setDuration(st.value); break;
            case Op::Advance: p->advance(st.value); break;
            case Op::SetPosition: p->setPosition(st.value); break;
            case Op::Stop: p->stop(); break;
            case Op::StopKeeping: p->stopKeepingPosition(); break;
            }
            EXPECT_EQ(p->playState(), st.state);
            EXPECT_DOUBLE_EQ(p->position(), st.position);
            EXPECT_DOUBLE_EQ(p->duration(), st.duration);
            EXPECT_EQ(got, st.events);
        }
        EXPECT_EQ(p->urls(), urls);
    }
}

TEST(ScriptedPlayer, VolumeMuteAndFactory)
{
    ScriptedPlayerFactory factory;
    auto a = factory.create(0, nullptr);
    auto b = factory.create(1, nullptr);
    EXPECT_EQ(factory.player(0), a.get());
    EXPECT_EQ(factory.player(1), b.get());
    EXPECT_EQ(factory.player(2), nullptr);

    auto *p = factory.player(0);
    EXPECT_EQ(p->volume(), 100);
    const struct { int set, kept; } volumes[] = {{40, 40}, {0, 0}, {100, 100}, {150, 100}, {-3, 0}};
    for (const auto &v : volumes) {
        p->setVolume(v.set);
        EXPECT_EQ(p->volume(), v.kept) << v.set;
    }
    EXPECT_FALSE(p->mute());
    p->setMute(true);
    EXPECT_TRUE(p->mute());
    p->setUrl(QStringLiteral("/m/a.mp3"));
    EXPECT_TRUE(p->mute()) << "a new track keeps the mute flag";

    // A newer player with the same index is the one found; a gone one is not.
    auto c = factory.create(0, nullptr);
    EXPECT_EQ(factory.player(0), c.get());
    c.reset();
    EXPECT_EQ(factory.player(0), a.get());
    EXPECT_EQ(factory.count(), 3);
}

// ---- The Qt Multimedia player ------------------------------------------------

// Every test process has a home of its own, where GStreamer would rebuild its
// plugin registry each time (seconds of work, many processes at once under
// ctest). They share one beside the test program instead.
void shareGstRegistry()
{
    static const bool done = [] {
        if (!qEnvironmentVariableIsSet("GST_REGISTRY_1_0"))
            qputenv("GST_REGISTRY_1_0",
                    QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/gst-registry.bin")));
        return true;
    }();
    (void)done;
}

TEST(QtPlayerVolume, MappedThroughTheLogarithmicCurve)
{
    EXPECT_FLOAT_EQ(QtMediaPlayer::outputLevel(0), 0.0f);
    EXPECT_FLOAT_EQ(QtMediaPlayer::outputLevel(100), 1.0f);
    // Rising at every step (the curve reaches full level at 99).
    for (int v = 1; v <= 99; ++v)
        EXPECT_GT(QtMediaPlayer::outputLevel(v), QtMediaPlayer::outputLevel(v - 1)) << v;
    EXPECT_LT(QtMediaPlayer::outputLevel(50), 0.5f);

    shareGstRegistry();
    QtMediaPlayerFactory factory;
    auto made = factory.create(0, nullptr);
    auto *p = static_cast<QtMediaPlayer *>(made.get());
    EXPECT_EQ(p->volume(), 100);
    p->setVolume(40);
    EXPECT_EQ(p->volume(), 40);
    EXPECT_FLOAT_EQ(p->backend()->audioOutput()->volume(), QtMediaPlayer::outputLevel(40));
    p->setVolume(120);
    EXPECT_EQ(p->volume(), 100);
    p->setMute(true);
    EXPECT_TRUE(p->mute());
    EXPECT_TRUE(p->backend()->audioOutput()->isMuted());
}

class QtPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        shareGstRegistry();
        made = factory.create(1, nullptr);
        p = made.get();
        QObject::connect(p, &MediaPlayer::playStateChange, [this](int index, int state) {
            EXPECT_EQ(index, 1);
            events << state;
        });
    }
    bool waitFor(const std::function<bool()> &f, int ms) { return QTest::qWaitFor(f, ms); }

    QtMediaPlayerFactory factory;
    std::unique_ptr<MediaPlayer> made;
    MediaPlayer *p = nullptr;
    QList<int> events;
};

TEST_F(QtPlayer, PlaysEachKindToItsEnd)
{
    for (const char *name : {"cbr128-44k-3s.mp3", "wma-3s.wma"}) {
        SCOPED_TRACE(name);
        events.clear();
        const QString file = testData(QString::fromLatin1(name));
        p->setUrl(file);
        EXPECT_EQ(p->url(), file);
        ASSERT_TRUE(waitFor([&] { return p->playState() == MediaPlayer::Playing; }, 8000)) << p->playState();
        ASSERT_TRUE(waitFor([&] { return p->position() > 0.5; }, 8000)) << "the position does not advance";
        ASSERT_TRUE(waitFor([&] { return p->duration() > 0; }, 8000)) << "the duration never comes";
        EXPECT_NEAR(p->duration(), 3.0, 0.3);
        ASSERT_TRUE(waitFor([&] { return p->playState() == MediaPlayer::Stopped; }, 10000)) << "no end";
        EXPECT_NEAR(p->position(), p->duration(), 0.01) << "an ended track stays at its end";
        EXPECT_NEAR(p->duration(), 3.0, 0.3);
        ASSERT_GE(events.size(), 2);
        EXPECT_EQ(events.mid(events.size() - 2), (QList<int>{MediaPlayer::MediaEnded, MediaPlayer::Stopped}));
        EXPECT_EQ(events.count(MediaPlayer::Stopped), 1) << "stopped only at the end";
    }
}

TEST_F(QtPlayer, SourceChangeIsNoStopAndTheEmptyUrlStops)
{
    const QString mp3 = testData(QStringLiteral("cbr128-44k-3s.mp3"));
    const QString wma = testData(QStringLiteral("wma-3s.wma"));
    p->setUrl(mp3);
    ASSERT_TRUE(waitFor([&] { return p->position() > 0.3; }, 8000));

    p->setUrl(wma);
    EXPECT_EQ(p->url(), wma);
    ASSERT_TRUE(waitFor([&] { return p->playState() == MediaPlayer::Playing && p->position() > 0.2; }, 8000));
    QTest::qWait(100);
    EXPECT_FALSE(events.contains(MediaPlayer::Stopped)) << "a change of source read as a stop: " << ::testing::PrintToString(events);

    // A seek while playing moves the track.
    p->setPosition(2.0);
    ASSERT_TRUE(waitFor([&] { return p->position() >= 1.9; }, 8000)) << p->position();
    EXPECT_EQ(p->playState(), MediaPlayer::Playing);

    // Stopped by other means with its URL kept: the position set afterwards
    // stays (the program moves it to the end so the next track follows).
    p->stop();
    EXPECT_EQ(p->playState(), MediaPlayer::Stopped);
    EXPECT_EQ(p->url(), wma);
    p->setPosition(p->duration());
    QTest::qWait(100);
    EXPECT_GT(p->duration(), 2.5);
    EXPECT_DOUBLE_EQ(p->position(), p->duration());

    // The same file again starts from its beginning.
    p->setUrl(wma);
    ASSERT_TRUE(waitFor([&] { return p->playState() == MediaPlayer::Playing && p->position() > 0.2; }, 8000));
    EXPECT_LT(p->position(), 2.0);

    events.clear();
    p->setUrl(QString());
    EXPECT_EQ(p->playState(), MediaPlayer::Stopped);
    EXPECT_EQ(events, QList<int>{MediaPlayer::Stopped});
    EXPECT_TRUE(p->url().isEmpty());
    EXPECT_EQ(p->position(), 0.0);
    EXPECT_EQ(p->duration(), 0.0);
    QTest::qWait(200);
    EXPECT_EQ(events, QList<int>{MediaPlayer::Stopped}) << "nothing more after the stop";
}

TEST_F(QtPlayer, UnplayableFileStops)
{
    const QString bad = QDir::temp().filePath(QStringLiteral("no-such-track.mp3"));
    p->setUrl(bad);
    ASSERT_TRUE(waitFor([&] { return p->playState() == MediaPlayer::Stopped; }, 8000)) << p->playState();
    EXPECT_EQ(p->duration(), 0.0);
}

// ---- The Qt Multimedia player, heard ----------------------------------------

// The players play on a sound server of the test's own, and what its sink
// plays is recorded: clicks on the position bar, each followed by a short
// listen, and a pause with its resume. A seek that left the sink silent
// while the clock ran on came about once in twenty seeks, so the track is
// sought sixty times.
TEST(QtPlayerHeard, EverySeekAndResumeIsHeard)
{
    SoundServer sound;
    if (!sound.start())
        GTEST_SKIP() << sound.why().toStdString();
    shareGstRegistry();

    // 24 s of a steady tone: the same CBR stream eight times over.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString track = dir.filePath(QStringLiteral("tone-24s.mp3"));
    writeFile(track, readFile(testData(QStringLiteral("cbr128-44k-3s.mp3"))).repeated(8));

    // The two players of the main window, the second idle, and the controls
    // of the first.
    QtMediaPlayerFactory factory;
    auto first = factory.create(0, nullptr);
    auto second = factory.create(1, nullptr);
    MediaPlayer *p = first.get();
    PlayerControl control([&] { return p; });
    control.resize(600, 40);
    control.show();
    QSlider *bar = control.sldPosition;

    p->setUrl(track);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->playState() == MediaPlayer::Playing && p->duration() > 20; }, 20000))
        << p->playState() << " " << p->duration() << " " << p->errorText().toStdString();
    control.refresh();
    ASSERT_TRUE(bar->isEnabled());

    // The level of the tone as it plays before any seek. Sound counts as
    // heard once a short stretch reaches a third of it; a slow machine gets
    // two seconds to start it.
    auto listen = [&](int ms) {
        const qint64 from = sound.mark();
        QTest::qWait(ms);
        return sound.levelSince(from);
    };
    QTest::qWait(300);
    const double tone = listen(400);
    ASSERT_GT(tone, 300) << "no sound before any seek";
    auto heard = [&] {
        const QDeadlineTimer deadline(2000);
        do {
            if (listen(150) > tone / 3)
                return true;
        } while (!deadline.hasExpired());
        return false;
    };

    // Places along the bar, forwards and back, each visited three times.
    const double places[] = {0.40, 0.15, 0.70, 0.25, 0.55, 0.10, 0.85, 0.45, 0.30, 0.65,
                             0.20, 0.75, 0.05, 0.50, 0.80, 0.35, 0.60, 0.12, 0.90, 0.42};
    for (int n = 0; n < 3 * int(std::size(places)); ++n) {
        const double place = places[n % std::size(places)];
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(place * bar->width()), bar->height() / 2));
        const double target = bar->value() / 1000.0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(p->position() - target) < 1.0; }, 2000))
            << "seek " << n + 1 << " to " << target << " s left the track at " << p->position() << " s";
        // Silence after a seek lasted for the rest of the track: the first is
        // enough. It could come a moment after the sound had started again.
        ASSERT_TRUE(heard()) << "silent after seek " << n + 1 << " to " << target << " s (the track at "
                             << p->position() << " s)";
        const double after = listen(400);
        ASSERT_GT(after, tone / 3) << "the sound stopped after seek " << n + 1 << " to " << target
                                   << " s (the track at " << p->position() << " s)";
    }

    // Paused: silence, and the track stays; played again: heard.
    QTest::mouseClick(control.cmdPlay, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->playState() == MediaPlayer::Paused; }, 5000));
    QTest::qWait(200);
    const double at = p->position();
    EXPECT_LT(listen(500), tone / 10) << "heard while paused";
    EXPECT_NEAR(p->position(), at, 0.1);
    QTest::mouseClick(control.cmdPlay, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->playState() == MediaPlayer::Playing; }, 5000));
    EXPECT_TRUE(heard()) << "silent after the resume";
    p->setUrl(QString());
}

} // namespace
