// OK of the edit-track-details dialog (name, genre and date changed, lyrics
// unchanged) on an artist of 2,000 tracks with 20,000 statistics rows,
// against the same OK on an artist of 10 tracks with no statistics rows, in
// the same run. The renamed track moves from one end of the sorted list to
// the other every time.
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "dialogs/TrackDetails.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace {

struct Catalogue {
    QTemporaryDir dir;
    MainCore m;
    StatsCore stats;
    QString aid = QStringLiteral("1");
    int flips = 0;

    Catalogue(int tracks, int statsRows)
    {
        m.TF = dir.filePath(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.Stats = &stats;
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
        m.Aid = aid;
        m.ArtistAdd(QStringLiteral("Band"));
        for (int i = 0; i < tracks; ++i)
            m.TrackAdd(aid, QStringLiteral("Track %1").arg(i, 5, 10, QChar(u'0')), QString(), QString(),
                       QStringLiteral("13"), QStringLiteral("1999"), QString(), QString(),
                       QStringLiteral("2024/01/02 03:04:05"));
        // Rows of several databases; the open one's rows name every track.
        for (int i = 0; i < statsRows; ++i) {
            const bool open = i % 10 == 0;
            stats.lvStats.addRow(QStringList{QStringLiteral("Db"), open ? QStringLiteral("Y") : QStringLiteral("N"),
                                              QStringLiteral("Band"), QStringLiteral("Track"), aid,
                                              QString::number(open ? i / 10 : i % tracks + 1), QStringLiteral("1"),
                                              QString(), QString(), QString()});
        }
        m.lvArtist.setCurrentRow(0);
        m.FillTrackList(aid, tracks, false);
        m.lvTrack.setKeptSorted(true, 0, false);
        m.lvTrack.setCurrentRow(m.lvTrack.count() / 2);
    }

    // One OK; the name alternates between the two ends of the list.
    double ok()
    {
        TrackDetails t(m);
        if (!t.select())
            return 0;
        TrackDetails::Fields f = t.load();
        ++flips;
        f.name = flips % 2 ? QStringLiteral("A first") : QStringLiteral("Z last");
        f.genre = flips % 2 ? 17 : 18;
        f.date = QString::number(2000 + flips % 2);
        const auto start = std::chrono::steady_clock::now();
        t.store(f);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_EditTrackOk(benchmark::State &state)
{
    Catalogue big(2000, 20000), small(10, 0);
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor += small.ok();
        double t = 0;
        t = big.ok();
        total += t;
        state.SetIterationTime(t);
        state.ResumeTiming();
    }
    if (big.m.lvTrack.text(0) != QLatin1String("A first") && big.m.lvTrack.text(big.m.lvTrack.count() - 1) != QLatin1String("Z last"))
        state.SkipWithError("the renamed row did not move");
    state.counters["x_small"] = total / floor;
}
BENCHMARK(BM_EditTrackOk)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
