// Playback on the real Qt Multimedia players, headless, on small committed
// files. Every wait is bounded.
#include "PlayFixture.h"

#include "platform/QtMediaPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace {

// Fixture that runs PlayCore against real Qt Multimedia players. SetUp hands the core the factory
// through services::setPlayers and gives it a folder and a first artist id; TearDown stops both
// timers and the players before the base teardown, then detaches the factory. The helpers build an
// artist from real files and click rows as a user would, and every wait goes through
// QTest::qWaitFor with a bound in milliseconds.
class RealPlayTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        // The test processes share one GStreamer registry beside the test
        // program instead of each building its own.
        if (!qEnvironmentVariableIsSet("GST_REGISTRY_1_0"))
            qputenv("GST_REGISTRY_1_0",
                    QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/gst-registry.bin")));
        services::setPlayers(&factory);
        // The folder sits under the test's path and is made at once with mkpath, which also makes
        // any missing parents.
        m.TF = path(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.pwmp = 1;
        m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Real"));
        // With NextAID at "1", the first artist() call gets AID "1".
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        m.timRedVol.stop();
        m.timWMP.stop();
        m.StopPlayers();
        // Lets events already queued by the stopped players be processed before the base fixture
        // is torn down.
        QTest::qWait(50);
        Headless::TearDown();
        services::setPlayers(nullptr);
    }

    // An artist whose tracks are the given files, in this order.
    QString artist(const QString &name, const QStringList &files)
    {
        // The new artist takes NextAID's value as its id, set into Aid before ArtistAdd, and
        // NextAID then moves on by one: "1" gives AID 1 and leaves "2" for the next call.
        const QString aid = m.CF.GetValue(QStringLiteral("NextAID"));
        m.Aid = aid;
        m.ArtistAdd(name);
        m.CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        // Track i becomes "<name> <i+1>" with its file stored behind an "L" prefix, play count "1"
        // and one fixed added date; the tests then expect the player URL to be the bare path.
        for (int i = 0; i < files.size(); ++i)
            m.TrackAdd(aid, QStringLiteral("%1 %2").arg(name).arg(i + 1), QStringLiteral("L") + files[i], QString(),
                       QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
        // Selecting and clicking the artist's row fills the track list, which clickTrack's row
        // numbers refer to.
        m.lvArtist.setCurrentRow(m.lvArtist.find(m.SIAID, aid));
        m.lvArtist_ItemClick();
        return aid;
    }
    void clickTrack(int r)
    {
        // Each click starts with no play mode, so a mode left from an earlier step is not carried
        // into a plain user click.
        m.PlayMode = PlayMode::None;
        m.lvTrack.setCurrentRow(r);
        m.lvTrack_ItemClick();
    }
    // A 9 s MP3: three copies of the 3 s constant-rate file, frame after frame.
    QString nineSeconds()
    {
        // Joining the bytes of the 3 s file three times gives an MP3 of about 9 s, long enough
        // that more than 6 s remain after its first 0.2 s.
        const QByteArray one = readFile(testData(QStringLiteral("cbr128-44k-3s.mp3")));
        const QString f = path(QStringLiteral("nine.mp3"));
        writeFile(f, one + one + one);
        return f;
    }
    // qWaitFor keeps processing events until the predicate holds or ms elapse, and returns the
    // predicate's last result.
    static bool waitFor(const std::function<bool()> &f, int ms) { return QTest::qWaitFor(f, ms); }
    // cur() and prev() read cwmp and pwmp at each call, so after a swap the same helper names the
    // other player.
    MediaPlayer &cur() { return m.WMP[m.cwmp]; }
    MediaPlayer &prev() { return m.WMP[m.pwmp]; }

    // The factory is declared before the core, so it is built first and destroyed after it.
    QtMediaPlayerFactory factory;
    PlayCore m;
};

TEST_F(RealPlayTest, AClickPlaysTheTrack)
{
    const QString mp3 = testData(QStringLiteral("cbr128-44k-3s.mp3"));
    const QString wma = testData(QStringLiteral("wma-3s.wma"));
    artist(QStringLiteral("Band"), {mp3, wma});
    // Both a constant-rate MP3 and a WMA file must play: each click must load the bare path and
    // get past 0.3 s within 8 s.
    for (int r : {0, 1}) {
        SCOPED_TRACE(r);
        clickTrack(r);
        EXPECT_EQ(cur().url(), r == 0 ? mp3 : wma);
        ASSERT_TRUE(waitFor([&] { return cur().playState() == MediaPlayer::Playing && cur().position() > 0.3; }, 8000))
            << "the position does not advance";
    }
    // Two different tracks played give two statistics rows.
    EXPECT_EQ(m.stats.count(), 2);
}

TEST_F(RealPlayTest, ASecondClickStartsTheNextTrackWhileTheFirstFadesOut)
{
    const QString nine = nineSeconds();
    const QString wma = testData(QStringLiteral("wma-3s.wma"));
    artist(QStringLiteral("Band"), {nine, wma});
    clickTrack(0);
    // The volume set here is what the next track must start at.
    cur().setVolume(25);
    // The duration must be known and above 8 s before the second click, since a track whose
    // duration is still unknown is not faded.
    ASSERT_TRUE(waitFor([&] { return cur().position() > 0.2 && cur().duration() > 8; }, 8000))
        << cur().position() << " " << cur().duration();
    const int first = m.cwmp;

    clickTrack(1);
    ASSERT_NE(m.cwmp, first);
    EXPECT_EQ(cur().url(), wma);
    EXPECT_EQ(cur().volume(), 25);
    ASSERT_TRUE(m.timRedVol.isActive()) << "more than 6 s remain: the first track fades";
    MediaPlayer &old = m.WMP[first];
    // The old player's volume must fall from 25 below 20 while its track is still loaded.
    ASSERT_TRUE(waitFor([&] { return old.volume() < 20; }, 3000)) << "the volume does not fall";
    EXPECT_FALSE(old.url().isEmpty()) << "still playing while it fades";
    EXPECT_TRUE(waitFor([&] { return cur().playState() == MediaPlayer::Playing && cur().position() > 0.2; }, 8000))
        << "the next track does not play";
    // When the fade ends the old player is stopped and emptied, gets its volume of 25 back, and
    // the fade timer is off.
    ASSERT_TRUE(waitFor([&] { return old.url().isEmpty(); }, 5000)) << "the fade never ends";
    EXPECT_EQ(old.playState(), MediaPlayer::Stopped);
    EXPECT_EQ(old.volume(), 25) << "its volume is back";
    EXPECT_FALSE(m.timRedVol.isActive());
    EXPECT_EQ(cur().url(), wma);
}

TEST_F(RealPlayTest, TheWatcherAdvancesInModeOneNearTheEndOfAShortTrack)
{
    const QString five = testData(QStringLiteral("mpeg2-cbr32-22k-5s.mp3"));
    const QString wma = testData(QStringLiteral("wma-3s.wma"));
    artist(QStringLiteral("Band"), {five, wma});
    // Playing from the top sets PlayMode::Artists and starts with the 5 s file.
    m.mnuPlayT_Click();
    ASSERT_EQ(m.PlayMode, PlayMode::Artists);
    EXPECT_EQ(cur().url(), five);
    const int first = m.cwmp;
    // The 10 s bound covers the whole 5 s track; the watcher must load the WMA on the other
    // player.
    ASSERT_TRUE(waitFor([&] { return m.WMP[m.cwmp].url() == wma; }, 10000)) << "the watcher never advanced";
    EXPECT_NE(m.cwmp, first);
    // The advance came within the track's last 5 s, so the first track still
    // plays out on the other player.
    EXPECT_EQ(m.WMP[first].url(), five);
    EXPECT_TRUE(waitFor([&] { return cur().playState() == MediaPlayer::Playing && cur().position() > 0.2; }, 8000));
    EXPECT_EQ(m.PlayMode, PlayMode::Artists);
    // After the watcher's advance AutoPlay is off again, and both tracks count as plays.
    EXPECT_FALSE(m.AutoPlay);
    EXPECT_EQ(m.stats.count(), 2);
}

TEST_F(RealPlayTest, ADamagedFileIsNotCountedAndItsPlayerSaysSo)
{
    // Bytes that are no media at all, under a music file's name.
    const QString damaged = path(QStringLiteral("damaged.mp3"));
    QByteArray noise(30000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeFile(damaged, noise);
    artist(QStringLiteral("Band"), {damaged});
    clickTrack(0);
    // The real player must end Stopped and give an error text within 10 s.
    ASSERT_TRUE(waitFor([&] { return cur().playState() == MediaPlayer::Stopped; }, 10000)) << cur().playState();
    EXPECT_FALSE(cur().errorText().isEmpty());
    // The 200 ms pause leaves time for a late count to appear before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(m.stats.count(), 0) << "a file that plays nothing is no play";
}

} // namespace
