// The music scan of 10,000 small MP3 files in 200 folders (half of them
// tagged, one in ten with a comment; half of the tagged artists already among
// the database's 5,000 artists), against the same walk that only opens each
// file and reads its last 128 bytes.
#include "catalogue/MainCore.h"
#include "dialogs/MusicScan.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int Folders = 200, PerFolder = 50, Existing = 5000, TaggedArtists = 400;

QByteArray field(const QString &text, int width)
{
    QByteArray f = text.toLatin1().left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

struct Music {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("music"));

    Music()
    {
        const QByteArray audio(600, '\x55');
        int n = 0;
        for (int f = 0; f < Folders; ++f) {
            const QString folder = root + QStringLiteral("/Folder %1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < PerFolder; ++i, ++n) {
                QByteArray bytes = audio;
                if (n % 2 == 0) {
                    // Even tagged artists are among the existing ones, odd ones are new.
                    const int a = (n / 2) % TaggedArtists;
                    const QString artist = a % 2 == 0 ? QStringLiteral("ARTIST %1").arg(a) : QStringLiteral("New %1").arg(a);
                    bytes += "TAG" + field(QStringLiteral("Title %1").arg(n), 30) + field(artist, 30) +
                             field(QStringLiteral("Album"), 30) + field(QStringLiteral("1999"), 4) +
                             field(n % 10 == 0 ? QStringLiteral("Comment %1").arg(n) : QString(), 29) +
                             QByteArray(1, '\0') + QByteArray(1, char(n % 150));
                }
                QFile out(folder + QStringLiteral("/Artist %1 - Song %2.mp3").arg(f).arg(i));
                out.open(QIODevice::WriteOnly);
                out.write(bytes);
            }
        }
    }
};

Music &music()
{
    static Music m;
    return m;
}

// A database of 5,000 artists, "Artist 0" .. "Artist 4999".
void fill(MainCore &m)
{
    m.CF.SetValue(QStringLiteral("NextAID"), qint64(Existing + 1));
    m.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
    m.CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("1"));
    m.lvArtist.setKeptSorted(true);
    for (int a = 0; a < Existing; ++a) {
        m.Aid = QString::number(a + 1);
        m.ArtistAdd(QStringLiteral("Artist %1").arg(a));
    }
}

void removeTemporaries(MainCore &m)
{
    const qint64 n = m.Files.GetValue(QStringLiteral("Files")).toLongLong();
    for (qint64 i = 1; i <= n; ++i)
        QFile::remove(m.Files.GetValue(QStringLiteral("File") + QString::number(i)));
}

double walkAndReadSeconds()
{
    const auto t0 = std::chrono::steady_clock::now();
    qint64 bytes = 0;
    for (const QString &p : scan::collect(music().root, QStringLiteral("*.mp3"), true)) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly) && f.seek(f.size() - 128))
            bytes += f.read(128).size();
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WalkAndRead10000Files(benchmark::State &state)
{
    music();
    for (auto _ : state)
        walkAndReadSeconds();
}
BENCHMARK(BM_WalkAndRead10000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each timed scan is paired with an untimed walk-and-read under the same load.
void BM_Scan10000FilesInto5000Artists(benchmark::State &state)
{
    music();
    double total = 0, floor = 0;
    int added = 0, artists = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<MainCore>();
        m->TF = music().dir.filePath(QStringLiteral("tf"));
        fill(*m);
        floor += walkAndReadSeconds();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        MusicScan scan(*m);
        scan.addFiles(scan::collect(music().root, QStringLiteral("*.mp3"), true), {}, true);
        scan.storeBatch(QStringLiteral("Batch 1"));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        added = scan.added();
        artists = m->lvArtist.count();
        removeTemporaries(*m);
        m.reset();
        state.ResumeTiming();
    }
    if (added != Folders * PerFolder)
        state.SkipWithError("not every file added");
    // Only the 200 "New" tagged artists are new: untagged files are named
    // "Artist n - Song m" and join an existing artist.
    if (artists != Existing + TaggedArtists / 2)
        state.SkipWithError("artists not matched as expected");
    state.counters["x_walk_read"] = total / floor;
}
BENCHMARK(BM_Scan10000FilesInto5000Artists)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
