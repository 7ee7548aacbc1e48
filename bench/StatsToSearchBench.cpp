// The search window's "Add tracks from Ravelune Statistics...": 10,000 rows
// of the open database out of 20,000 statistics rows into the result list,
// against reading the same statistics cells and store values into a plain
// vector in the same run (x_vector). Sizes: RV_STATS_ROWS, RV_DB_ARTISTS.
#include <benchmark/benchmark.h>

#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "platform/ScriptedPrompts.h"
#include "platform/Services.h"
#include "search/SearchCore.h"

#include <QTemporaryDir>

#include <chrono>

namespace {

// Reads a whole-number size from the environment. An unset, non-numeric or negative value gives
// fallback, so RV_STATS_ROWS=abc or -5 both yield 20000, while 0 passes through to the caller's
// own clamp.
int envSize(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

// A MainCore whose Stats pointer is aimed at its own table member, so the statistics reached
// through MainCore are the rows this benchmark fills in.
class Core : public MainCore {
public:
    StatsCore table;
    Core() { Stats = &table; }
};

struct StatsCatalogue {
    // Declared before m, so the temporary folder exists when m is given its path and is destroyed
    // only after m.
    QTemporaryDir dir;
    Core m;
    // Count of rows marked as the open database's; the benchmark types it as the answer and
    // expects that many results.
    int open = 0;
    StatsCatalogue()
    {
        // At least two rows, so that row 0 belongs to the open database; at least one artist, so
        // the divisions below never divide by zero.
        const int rows = std::max(2, envSize("RV_STATS_ROWS", 20000));
        const int artists = std::max(1, envSize("RV_DB_ARTISTS", 5000));
        // With the defaults, 20000 / 2 / 5000 + 1 = 3 tracks for each of 5,000 artists.
        const int perArtist = std::max(1, rows / 2 / artists + 1);
        m.TF = dir.path();
        m.CF.SetValue(QStringLiteral("NextAID"), artists + 1);
        for (int a = 1; a <= artists; ++a) {
            m.Aid = QString::number(a);
            m.ArtistAdd(QStringLiteral("Artist number %1").arg(a));
            for (int t = 0; t < perArtist; ++t)
                m.TrackAdd(m.Aid, QStringLiteral("Track title %1").arg(t), QStringLiteral("L/music/%1/%2.mp3").arg(a).arg(t),
                           QString(), QStringLiteral("17"), QStringLiteral("1999"), QString(), QString(),
                           QStringLiteral("2024/01/02 03:04:05"));
        }
        // Every other row is the open database's.
        QVector<QStringList> stats;
        stats.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const bool mine = r % 2 == 0;
            // Only even rows count, so 20,000 rows give 10,000 and 5 rows give 3.
            open += mine;
            // Rows 2k and 2k+1 share one artist and track number. The artist cycles through
            // 1..artists and the track number rises once every artists pairs, so with 5,000
            // artists row 10001 has k = 5000, artist 1 and track 2.
            const int k = r / 2;
            const QString aid = QString::number(k % artists + 1), tid = QString::number(k / artists + 1);
            stats.push_back({mine ? QStringLiteral("Songs") : QStringLiteral("Other"),
                             mine ? QStringLiteral("Y") : QStringLiteral("N"),
                             QStringLiteral("Artist number %1").arg(aid), QStringLiteral("Track title %1").arg(tid), aid,
                             tid, QString::number(r % 17), QStringLiteral("2024/03/04 05:06:07"),
                             QStringLiteral("2024/01/01"), QStringLiteral("2024/01/02 03:04:05")});
        }
        m.table.lvStats.addRows(stats);
    }
};

template <typename F> double seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StatsToResults(benchmark::State &state)
{
    // Built on the first run only and kept for every later run and repetition of this benchmark.
    static StatsCatalogue c;
    ScriptedPrompts prompts;
    // The prompts already in place are saved and put back after the loop, so later benchmarks find
    // the service as it was.
    Prompts &before = services::prompts();
    services::setPrompts(&prompts);
    SearchCore s(c.m);
    const StatsCore &st = c.m.table;
    const QString answer = QString::number(c.open);
    int inserts = 0;
    // Counts rowsInserted signals from the result list, to check that the click adds its rows in a
    // single insertion.
    QObject::connect(&s.lvResults, &QAbstractItemModel::rowsInserted, &s.lvResults, [&] { ++inserts; });
    double total = 0, base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The same cells and store values into a plain vector.
        base += seconds([&] {
            // Baseline, run while timing is paused. For each open row it collects four list cells,
            // three store values keyed by artist, field and track (for example 1Genre2) and two
            // added dates into nine strings.
            std::vector<std::array<QString, 9>> rows;
            rows.reserve(c.open);
            const ReportList &lv = st.lvStats;
            for (int r = 0; r < lv.count(); ++r) {
                if (lv.text(r, st.SIOpen) != QLatin1String("Y"))
                    continue;
                const QString aid = lv.text(r, st.SIAID), tid = lv.text(r, st.SITID);
                rows.push_back({lv.text(r, st.SIArtist), lv.text(r, st.SITrack), aid, tid,
                                c.m.CF.GetValue(aid + QStringLiteral("Genre") + tid),
                                c.m.CF.GetValue(aid + QStringLiteral("Date") + tid),
                                c.m.CF.GetValue(aid + QStringLiteral("Filename") + tid), lv.text(r, st.SIAAdded),
                                lv.text(r, st.SITAdded)});
            }
            benchmark::DoNotOptimize(rows.data());
        });
        // Cleared and reset while paused, so the timed part is only the click, and each click
        // starts from an empty result list.
        s.lvResults.clear();
        inserts = 0;
        // The scripted answer for the click's input prompt is the count of open rows.
        prompts.answerInput(answer);
        state.ResumeTiming();
        total += seconds([&] { s.mnuSearchStats_Click(); });
    }
    // Checks only what the last iteration left: all open rows present and one insertion since the
    // last reset.
    if (s.lvResults.count() != c.open || inserts != 1)
        state.SkipWithError("rows not added in one insertion");
    services::setPrompts(&before);
    state.counters["rows"] = s.lvResults.count();
    // Ratio of click time to baseline time, each summed over all iterations; 0 when no baseline
    // time was measured.
    state.counters["x_vector"] = base > 0 ? total / base : 0;
}
BENCHMARK(BM_StatsToResults)->Unit(benchmark::kMillisecond);

} // namespace
