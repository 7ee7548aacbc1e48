// The multiple filename edit over 5,000 artists and 50,000 linked tracks
// whose files exist (building the rows, one Replace and OK), against reading
// the same 50,000 references from the store with one existence test per
// path. And the resources list over 50,000 tracks (half embedded, all with
// lyrics and notes waiting to be embedded, lyrics and notes included),
// against reading the same keys into a vector.
#include "catalogue/MainCore.h"
#include "dialogs/FilenameEdit.h"
#include "dialogs/ResourceList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int Artists = 5000, PerArtist = 10;

double seconds(const std::chrono::steady_clock::time_point &t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The store keys of the artists and tracks, and the artist list's rows,
// written directly: a track's file reference comes from ref(track number).
template <typename Ref> void fill(MainCore &m, Ref ref)
{
    QVector<QStringList> rows;
    for (int a = 1; a <= Artists; ++a) {
        const QString aid = QString::number(a);
        for (int t = 1; t <= PerArtist; ++t) {
            const QString tid = QString::number(t);
            const int n = (a - 1) * PerArtist + t;
            m.CF.SetValue(aid + QStringLiteral("TID") + tid, tid);
            m.CF.SetValue(aid + QStringLiteral("Track") + tid, QStringLiteral("Track %1").arg(n));
            m.CF.SetValue(aid + QStringLiteral("Filename") + tid, ref(n));
        }
        rows.push_back({QStringLiteral("Artist %1").arg(a), QString::number(PerArtist), QString(), aid, QString()});
    }
    m.lvArtist.addRows(rows);
}

struct Linked {
    QTemporaryDir dir;
    MainCore m;
    Linked()
    {
        const QString folder = dir.filePath(QStringLiteral("Music"));
        QDir().mkpath(folder);
        fill(m, [&](int n) {
            const QString p = folder + QStringLiteral("/%1.mp3").arg(n);
            QFile(p).open(QIODevice::WriteOnly);
            return QStringLiteral("L") + p;
        });
    }
};

Linked &linked()
{
    static Linked d;
    return d;
}

// The floor: every reference read as the edit reads it, each file tested once.
double readReferences(MainCore &m)
{
    const auto t0 = std::chrono::steady_clock::now();
    int found = 0;
    for (int a = 0; a < m.lvArtist.count(); ++a) {
        const QString aid = m.lvArtist.text(a, m.SIAID);
        for (int t = 1; t <= PerArtist; ++t) {
            const QString tid = m.CF.GetValue(aid + QStringLiteral("TID") + QString::number(t));
            const QString ref = m.CF.GetValue(aid + QStringLiteral("Filename") + tid);
            found += m.PWAD.FileExists(ref.mid(1));
        }
    }
    benchmark::DoNotOptimize(found);
    return seconds(t0);
}

void BM_FilenameEdit50000Tracks(benchmark::State &state)
{
    Linked &d = linked();
    double total = 0, floor = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        floor += readReferences(d.m);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        FilenameEdit e(d.m);
        e.Load();
        e.Replace(QStringLiteral("/MUSIC/"), QStringLiteral("/Music/"));
        ok = ok && e.OK(nullptr) && e.lstReplace.count() == Artists * PerArtist;
        total += seconds(t0);
    }
    if (!ok)
        state.SkipWithError("the rows were not all written");
    state.counters["x_read"] = total / floor;
}
BENCHMARK(BM_FilenameEdit50000Tracks)->Unit(benchmark::kMillisecond);

struct Embedded {
    MainCore m;
    Embedded()
    {
        fill(m, [](int n) {
            return n % 2 ? QStringLiteral("F%1|1000|mp3").arg(qint64(n) * 1000) : QStringLiteral("L/music/%1.mp3").arg(n);
        });
        for (int a = 1; a <= Artists; ++a)
            for (int t = 1; t <= PerArtist; ++t) {
                const QString aid = QString::number(a), tid = QString::number(t);
                m.CF.SetValue(aid + QStringLiteral("Lyrics") + tid, QStringLiteral("Etxt|/tmp/lyrics") + tid);
                m.CF.SetValue(aid + QStringLiteral("Notes") + tid, QStringLiteral("Etxt|/tmp/notes") + tid);
            }
    }
};

// The floor: the same keys the list reads, into a vector.
double readKeys(MainCore &m)
{
    const auto t0 = std::chrono::steady_clock::now();
    QVector<QString> v;
    for (int a = 0; a < m.lvArtist.count(); ++a) {
        const QString aid = m.lvArtist.text(a, m.SIAID);
        v.push_back(m.CF.GetValue(QStringLiteral("Picture") + aid));
        for (int t = 1; t <= PerArtist; ++t) {
            const QString tid = m.CF.GetValue(aid + QStringLiteral("TID") + QString::number(t));
            for (const char *k : {"Track", "Filename", "Picture", "Lyrics", "Notes"})
                v.push_back(m.CF.GetValue(aid + QLatin1String(k) + tid));
        }
    }
    benchmark::DoNotOptimize(v.data());
    return seconds(t0);
}

void BM_ResourcesList50000Tracks(benchmark::State &state)
{
    static Embedded d;
    double total = 0, floor = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor += readKeys(d.m);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        rows = ResourceList(d.m).Build(true).size();
        total += seconds(t0);
    }
    if (rows != Artists * PerArtist / 2 * 3 + Artists * PerArtist / 2 * 2)
        state.SkipWithError("unexpected rows");
    state.counters["x_read"] = total / floor;
}
BENCHMARK(BM_ResourcesList50000Tracks)->Unit(benchmark::kMillisecond);

} // namespace
