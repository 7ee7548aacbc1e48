#include "search/SearchFixture.h"

#include <deque>

namespace {

class SearchPlayTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        s.Form_Load(0, QString());
        list({{a1, "1"}, {a2, "1"}, {a1, "4"}});
        m.Rnd = [this] {
            const double x = draws.front();
            draws.pop_front();
            return x;
        };
    }
    // The result rows of these tracks, as a search leaves them.
    void list(const std::vector<std::pair<QString, const char *>> &tracks)
    {
        QVector<QStringList> r;
        for (const auto &[aid, tid] : tracks)
            r << s.ResultRow(aid, QString::fromLatin1(tid));
        s.AppendRows(r);
        s.Results = s.lvResults.count();
        s.lvResults.setCurrentRow(0);
        s.lvResults.setHighlighted(0, false);
    }
    ScriptedMediaPlayer &cur() { return *factory.player(m.cwmp); }
    QString playing() { return factory.player(m.cwmp) ? cur().url() : QString(); }
    QString file(const char *name) const { return path(QString::fromLatin1(name)); }
    // The watcher's tick with the current track near its end.
    void nearEnd()
    {
        cur().setPosition(58);
        m.timWMP_Timer();
    }
    std::deque<double> draws;
};

TEST_F(SearchPlayTest, DoubleClickPlaysTheRowOnceThroughTheMainLists)
{
    s.lvResults.setCurrentRow(1);
    m.PlayMode = 4;
    s.lvResults_DblClick();
    EXPECT_EQ(m.Aid, a2);
    EXPECT_EQ(m.Tid, QStringLiteral("1"));
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, 0);
    EXPECT_FALSE(m.AutoPlay);
    ASSERT_EQ(m.statsTable.lvStats.count(), 1);
    EXPECT_EQ(m.statsTable.lvStats.text(0, m.statsTable.SIPC), QStringLiteral("1"));
    nearEnd();
    EXPECT_EQ(playing(), file("rock.mp3"));   // nothing follows
}

TEST_F(SearchPlayTest, InOrderFromTopToTheLastRowThenAnAppendedRow)
{
    s.lvResults.setCurrentRow(2);
    s.mnuPlayTop_Click();
    EXPECT_EQ(playing(), file("lovely.mp3"));
    EXPECT_EQ(m.PlayMode, 4);
    EXPECT_FALSE(m.AutoPlay);
    // The user clicks another row: the next one still follows the row played.
    s.lvResults.setCurrentRow(2);
    nearEnd();
    EXPECT_EQ(playing(), file("rock.mp3"));
    nearEnd();
    EXPECT_EQ(playing(), file("other.wma"));
    const int urls = int(cur().urls().size());
    nearEnd();
    EXPECT_EQ(int(cur().urls().size()), urls);   // the last row played: nothing more
    EXPECT_EQ(m.PlayMode, 4);
    EXPECT_EQ(s.lvResults.count(), 3);
    QVector<QStringList> more{s.ResultRow(a2, QStringLiteral("1"))};
    s.AppendRows(more);
    nearEnd();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, 4);
}

TEST_F(SearchPlayTest, RandomlyRemovingPlayedRows)
{
    draws = {0.5, 0.99, 0.0};
    s.mnuPlayRand_Click();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, 5);
    EXPECT_EQ(s.lvResults.count(), 3);   // the first pick removes nothing
    nearEnd();
    EXPECT_EQ(playing(), file("other.wma"));
    EXPECT_EQ(s.lvResults.count(), 2);
    EXPECT_EQ(s.Cleared, 1);
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (3 result(s), 1 removed)"));
    nearEnd();
    EXPECT_EQ(playing(), file("lovely.mp3"));
    EXPECT_EQ(s.Caption, QStringLiteral("Search Database (3 result(s), 2 removed)"));
    nearEnd();
    EXPECT_EQ(s.lvResults.count(), 0);
    EXPECT_EQ(s.Cleared, 3);
    EXPECT_EQ(m.PlayMode, 5);
    nearEnd();
    EXPECT_EQ(m.PlayMode, 0);
    EXPECT_TRUE(draws.empty());
}

TEST_F(SearchPlayTest, RandomlyKeepingRowsMayPickTheSameRowAgain)
{
    s.Crit.removeRandom = false;
    draws = {0.5, 0.5};
    s.mnuPlayRand_Click();
    nearEnd();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(cur().urls().size() + factory.player(1 - m.cwmp)->urls().size(), 2);
    EXPECT_EQ(s.lvResults.count(), 3);
    EXPECT_EQ(s.Cleared, 0);
}

TEST_F(SearchPlayTest, RandomlyRemovesNothingWhenTheRowPlayedIsGone)
{
    draws = {0.5, 0.0};
    s.mnuPlayRand_Click();
    ASSERT_EQ(playing(), file("rock.mp3"));
    s.lvResults.removeRow(1);   // taken out by hand meanwhile
    s.lvResults.setCurrentRow(1);
    nearEnd();
    EXPECT_EQ(s.lvResults.count(), 2);
    EXPECT_EQ(s.Cleared, 0);
    EXPECT_EQ(playing(), file("lovely.mp3"));
}

TEST_F(SearchPlayTest, FromCurrentTrackThreeWays)
{
    // Not highlighted: it plays.
    s.lvResults.setCurrentRow(1);
    s.lvResults.setHighlighted(1, false);
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, 4);
    ASSERT_TRUE(s.lvResults.isHighlighted(1));
    // Highlighted and playing: taken to be the track that plays.
    const int before = factory.player(0)->urls().size() + factory.player(1)->urls().size();
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(factory.player(0)->urls().size() + factory.player(1)->urls().size(), before);
    EXPECT_EQ(m.PlayMode, 4);
    // Highlighted but stopped: it plays again.
    cur().stop();
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(cur().playState(), MediaPlayer::Playing);
    EXPECT_EQ(m.PlayMode, 4);
    nearEnd();
    EXPECT_EQ(playing(), file("other.wma"));
}

TEST_F(SearchPlayTest, StopStopsTheCurrentPlayerOnly)
{
    s.mnuPlayTop_Click();
    ASSERT_EQ(m.cwmp, 1);
    s.mnuPlayStop_Click();
    EXPECT_EQ(m.PlayMode, 0);
    EXPECT_EQ(factory.player(1)->playState(), MediaPlayer::Stopped);
}

TEST_F(SearchPlayTest, EmptyList)
{
    s.lvResults.clear();
    m.PlayMode = 4;
    s.Player(false, false);
    EXPECT_EQ(m.PlayMode, 0);
    m.PlayMode = 5;
    s.lvResults_DblClick();
    EXPECT_EQ(m.PlayMode, 0);
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(m.PlayMode, 0);
    m.PlayMode = 4;
    s.mnuPlayStop_Click();
    EXPECT_EQ(m.PlayMode, 0);
    EXPECT_FALSE(m.AutoPlay);
}

TEST_F(SearchPlayTest, ARowWhoseArtistIsGonePlaysNothing)
{
    QVector<QStringList> gone{s.ResultRow(QStringLiteral("9"), QStringLiteral("1"))};
    s.lvResults.clear();
    s.AppendRows(gone);
    s.lvResults.setCurrentRow(0);
    s.lvResults_DblClick();
    EXPECT_TRUE(playing().isEmpty());
    EXPECT_EQ(m.PlayMode, 0);
}

} // namespace
