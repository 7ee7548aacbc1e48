#include "search/SearchFixture.h"

#include <QRandomGenerator>

#include <deque>
#include <set>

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
    m.PlayMode = PlayMode::Results;
    s.lvResults_DblClick();
    EXPECT_EQ(m.Aid, a2);
    EXPECT_EQ(m.Tid, QStringLiteral("1"));
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, PlayMode::None);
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
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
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
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
    EXPECT_EQ(s.lvResults.count(), 3);
    QVector<QStringList> more{s.ResultRow(a2, QStringLiteral("1"))};
    s.AppendRows(more);
    nearEnd();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
}

TEST_F(SearchPlayTest, RandomlyRemovingPlayedRows)
{
    draws = {0.5, 0.99, 0.0};
    s.mnuPlayRand_Click();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(m.PlayMode, PlayMode::RandomResults);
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
    EXPECT_EQ(m.PlayMode, PlayMode::RandomResults);
    nearEnd();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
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
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
    ASSERT_TRUE(s.lvResults.isHighlighted(1));
    // Highlighted and playing: taken to be the track that plays.
    const int before = factory.player(0)->urls().size() + factory.player(1)->urls().size();
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(factory.player(0)->urls().size() + factory.player(1)->urls().size(), before);
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
    // Highlighted but stopped: it plays again.
    cur().stop();
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(playing(), file("rock.mp3"));
    EXPECT_EQ(cur().playState(), MediaPlayer::Playing);
    EXPECT_EQ(m.PlayMode, PlayMode::Results);
    nearEnd();
    EXPECT_EQ(playing(), file("other.wma"));
}

TEST_F(SearchPlayTest, StopStopsTheCurrentPlayerOnly)
{
    s.mnuPlayTop_Click();
    ASSERT_EQ(m.cwmp, 1);
    s.mnuPlayStop_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    EXPECT_EQ(factory.player(1)->playState(), MediaPlayer::Stopped);
}

TEST_F(SearchPlayTest, EmptyList)
{
    s.lvResults.clear();
    m.PlayMode = PlayMode::Results;
    s.Player(false, false);
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    m.PlayMode = PlayMode::RandomResults;
    s.lvResults_DblClick();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    s.mnuPlayCurTrack_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
    m.PlayMode = PlayMode::Results;
    s.mnuPlayStop_Click();
    EXPECT_EQ(m.PlayMode, PlayMode::None);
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
    EXPECT_EQ(m.PlayMode, PlayMode::None);
}

// The search window's two modes a long while, with its play commands, the
// removing option and rows appended in between: a play order of the test's
// own, over a copy of the result rows and a source of the same draws, says
// each time what must follow, and the result list and the main window's
// lists show just that.
TEST_F(SearchPlayTest, TheListsFollowThePlayOrderOverALongRunOfBothModes)
{
    s.lvResults.clear();
    // Tracks whose files are linked or missing, so a play shows no message.
    const QStringList tracks{a1 + "/1", a1 + "/3", a1 + "/4", a2 + "/1", a3 + "/1",
                             a3 + "/3", a3 + "/4", a3 + "/5", a3 + "/6", a3 + "/7"};
    auto append = [&](const QStringList &more) {
        QVector<QStringList> r;
        for (const QString &t : more)
            r << s.ResultRow(t.section(u'/', 0, 0), t.section(u'/', 1, 1));
        s.AppendRows(r);
    };
    append(tracks);
    s.lvResults.setCurrentRow(0);
    QStringList model = tracks;   // the result rows, "aid/tid"
    int current = 0;              // the row played last

    QRandomGenerator user(3), coreDraws(19), orderDraws(19);
    m.Rnd = [&] { return coreDraws.generateDouble(); };
    PlayOrder order([&] { return orderDraws.generateDouble(); });
    bool lastPlayedListed = false;   // the row played last is still listed
    std::set<PlayMode> modesSeen;
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        const int action = i == 0 ? 0 : int(user.bounded(16));
        const int before = m.cwmp;
        const PlayMode mode = m.PlayMode;
        modesSeen.insert(mode);
        PlayOrder::ResultStep want{false, -1, mode};
        switch (action) {
        case 0:
            want = order.nextResult(PlayMode::Results, false, true, current, int(model.size()), false);
            s.mnuPlayTop_Click();
            break;
        case 1:
            // A new random run: the row that is current goes when random
            // play already runs.
            current = std::max(s.lvResults.currentRow(), 0);
            want = order.nextResult(mode, true, false, current, int(model.size()), s.Crit.removeRandom);
            s.mnuPlayRand_Click();
            break;
        case 2:
            s.Crit.removeRandom = !s.Crit.removeRandom;
            break;
        case 3: {
            const QStringList more{tracks[int(user.bounded(int(tracks.size())))]};
            if (model.contains(more[0]))
                break;   // each track once, as the order of the rows is what is checked
            append(more);
            model << more;
            break;
        }
        default:
            // The current track nears its end.
            if (mode == PlayMode::Results || mode == PlayMode::RandomResults) {
                const bool randomly = mode == PlayMode::RandomResults;
                // On from the row played last while it is listed, else from
                // the row that is current.
                if (!lastPlayedListed)
                    current = std::max(s.lvResults.currentRow(), 0);
                want = order.nextResult(mode, randomly, false, current, int(model.size()),
                                        s.Crit.removeRandom && lastPlayedListed);
            } else if (mode != PlayMode::None) {
                ADD_FAILURE() << "a main-window mode";
            }
            m.PlayNext();
            break;
        }
        if (want.removePlayed) {
            model.removeAt(current);
            lastPlayedListed = false;
        }
        ASSERT_EQ(m.PlayMode, want.mode);
        ASSERT_EQ(rows(), model);
        EXPECT_FALSE(m.AutoPlay);
        if (want.row >= 0) {
            current = want.row;
            lastPlayedListed = true;
            const QString aid = model[current].section(u'/', 0, 0), tid = model[current].section(u'/', 1, 1);
            ASSERT_NE(m.cwmp, before) << "a track started";
            ASSERT_EQ(s.lvResults.currentRow(), current);
            ASSERT_EQ(m.Aid, aid);
            ASSERT_EQ(m.Tid, tid);
            ASSERT_EQ(m.lvArtist.text(m.lvArtist.currentRow(), m.SIAID), aid);
            ASSERT_EQ(m.lvTrack.text(m.lvTrack.currentRow(), m.SITID), tid);
        } else {
            ASSERT_EQ(m.cwmp, before) << "nothing new plays";
        }
    }
    EXPECT_EQ(modesSeen, (std::set<PlayMode>{PlayMode::None, PlayMode::Results, PlayMode::RandomResults}));
}

} // namespace
