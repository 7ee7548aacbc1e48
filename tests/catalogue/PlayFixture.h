#pragma once
// A main window core over a small database whose tracks play on scripted
// players, with a statistics table attached. The tests drive the watcher and
// the fade by calling their handlers.
#include "support/Headless.h"

#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Format.h"
#include "platform/ScriptedMediaPlayer.h"

#include <QDir>

class PlayCore : public MainCore {
public:
    StatsCore statsTable;
    ReportList &stats = statsTable.lvStats;
    PlayCore() { Stats = &statsTable; }

    // As the main window does.
    void StopPlay() override { StopPlayIfSet(); }
    void ClearPlayers() override { StopPlayers(); }

    QStringList artistPictures, trackPictures;
    // An artist whose track list something else empties while its selection
    // runs (its count still says it has tracks).
    QString emptiedAid;
    void ShowArtistPicture(const QString &path) override
    {
        artistPictures << path;
        if (!emptiedAid.isEmpty() && Aid == emptiedAid)
            lvTrack.clear();
    }
    void ShowTrackPicture(const QString &path) override { trackPictures << path; }
    QList<std::pair<bool, bool>> searchPlays;   // (Randomly, FromTop) of each call
    void SearchPlayer(bool Randomly, bool FromTop) override { searchPlays << std::pair{Randomly, FromTop}; }
};

class PlayTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        modLVSort::SortFlag = false;
        m.TF = path(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.pwmp = 1;
        m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Rock"));
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        m.statsTable.OrigTitle = QStringLiteral("Rock");
    }
    void TearDown() override
    {
        m.timRedVol.stop();
        m.timWMP.stop();
        Headless::TearDown();
        services::setPlayers(nullptr);
    }

    // An artist named name (the list keeps names in order) with the given
    // number of tracks, each a linked file of duration seconds that exists.
    QString artist(const QString &name, int tracks, double duration = 60)
    {
        const QString aid = m.CF.GetValue(QStringLiteral("NextAID"));
        m.Aid = aid;
        m.ArtistAdd(name);
        m.CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        for (int i = 1; i <= tracks; ++i) {
            const QString file = path(QStringLiteral("a%1t%2.mp3").arg(aid).arg(i));
            writeFile(file, "x");
            factory.setDuration(file, duration);
            m.TrackAdd(aid, name + QStringLiteral(" %1").arg(i), QStringLiteral("L") + file, QString(),
                       QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("2020/01/02 03:04:05"));
        }
        return aid;
    }
    QString file(const QString &aid, int track) const { return path(QStringLiteral("a%1t%2.mp3").arg(aid).arg(track)); }

    // Selects the artist as a click does.
    void clickArtist(const QString &aid)
    {
        m.lvArtist.setCurrentRow(m.lvArtist.find(m.SIAID, aid));
        m.lvArtist_ItemClick();
    }
    // Plays the track at row r of the shown artist as a click does.
    void clickTrack(int r)
    {
        m.PlayMode = PlayMode::None;
        m.lvTrack.setCurrentRow(r);
        m.lvTrack_ItemClick();
    }

    ScriptedMediaPlayer &cur() { return *factory.player(m.cwmp); }
    ScriptedMediaPlayer &prev() { return *factory.player(m.pwmp); }
    ScriptedMediaPlayer &player(int i) { return *factory.player(i); }
    // The current player moves to pos seconds into its track.
    void at(double pos) { cur().setPosition(pos); }
    // Runs fade steps until the fade ends (at most limit steps); the count.
    int fadeOut(int limit = 200)
    {
        int n = 0;
        while (m.timRedVol.isActive() && n < limit) {
            m.timRedVol_Timer();
            ++n;
        }
        return n;
    }

    ScriptedPlayerFactory factory;
    PlayCore m;
};
