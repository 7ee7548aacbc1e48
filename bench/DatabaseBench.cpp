// Opening and saving database files, each beside a plain copy of the same
// file. Sizes come from the environment so that a quick run is possible:
//   RV_DB_ARTISTS (5000), RV_DB_TRACKS (50000), RV_DB_BATCHES (200),
//   RV_DB_STATS (20000 statistics rows), RV_DB_MUSIC_MIB (500 MiB embedded).
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "platform/Paths.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

int envSize(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

// Peak resident memory since the last reset, in bytes (Linux).
qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A plain copy: read and write through one buffer, then flushed to disk.
void plainCopy(const QString &from, const QString &to, bool sync)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static char buf[1 << 20];
    for (ssize_t n; (n = ::read(in, buf, sizeof buf)) > 0;)
        if (::write(out, buf, size_t(n)) != n)
            break;
    if (sync)
        ::fsync(out);
    ::close(in);
    ::close(out);
}

class Core : public MainCore {};

struct Fixture {
    QTemporaryDir dir;
    QString file;        // the database
    QByteArray lumpText; // for the read-and-split reference
    quint64 lumpPos = 0, lumpSize = 0;
    StatsCore stats;
};

QString tempFolder() { return paths::privateTemp(QStringLiteral("Ravelune")); }

void removeCopy(const QString &p)
{
    if (!p.isEmpty())
        QFile::remove(p);
}

// 5,000 artists, 50,000 tracks, 200 batches; every object linked, so the
// file is the catalogue alone. The statistics hold rows of its tracks.
Fixture &catalogue()
{
    static Fixture *fx = [] {
        auto *f = new Fixture;
        const int artists = std::max(1, envSize("RV_DB_ARTISTS", 5000));
        const int tracks = envSize("RV_DB_TRACKS", 50000);
        const int batches = envSize("RV_DB_BATCHES", 200);
        const int statRows = envSize("RV_DB_STATS", 20000);
        Core c;
        c.TF = tempFolder();
        c.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Bench"));
        c.CF.SetValue(QStringLiteral("NextAID"), artists + 1);
        for (int a = 1; a <= artists; ++a) {
            c.Aid = QString::number(a);
            c.ArtistAdd(QStringLiteral("Artist number %1").arg(a));
            c.CF.SetValue(QStringLiteral("Picture") + c.Aid, QStringLiteral("L/pictures/artist%1.jpg").arg(a));
        }
        for (int t = 0; t < tracks; ++t) {
            const QString aid = QString::number(t % artists + 1);
            c.TrackAdd(aid, QStringLiteral("Track title %1").arg(t), QStringLiteral("L/music/%1/track%2.mp3").arg(aid).arg(t),
                       QString(), QStringLiteral("17"), QStringLiteral("1999"), QString(), QString(),
                       QStringLiteral("2024/01/02 03:04:05"));
        }
        c.CF.SetValue(QStringLiteral("Batches"), batches);
        c.CF.SetValue(QStringLiteral("NextBID"), batches + 1);
        for (int b = 1; b <= batches; ++b) {
            QString contents;
            for (int k = 0; k < 50; ++k)
                contents += QStringLiteral("{%1_%2}").arg((b * 50 + k) % artists + 1).arg(k % 10 + 1);
            c.CF.SetValue(QStringLiteral("BID%1").arg(b), b);
            c.CF.SetValue(QStringLiteral("BN%1").arg(b), QStringLiteral("Batch %1").arg(b));
            c.CF.SetValue(QStringLiteral("BC%1").arg(b), contents);
        }
        f->file = f->dir.filePath(QStringLiteral("catalogue.rld"));
        c.SaveFile(f->file);
        c.HeldFile.release();
        PWAD w;
        w.OpenArchive(f->file);
        f->lumpPos = w.GetLumpField(1, w.LumpCount());
        f->lumpSize = w.GetLumpField(2, w.LumpCount());
        for (int r = 0; r < statRows && tracks > 0; ++r) {
            const int t = r % tracks;
            const int per = (tracks + artists - 1) / artists;
            f->stats.lvStats.addRow(QStringList{QStringLiteral("Bench"), QString(), QString(), QString(),
                                                QString::number(t % artists + 1), QString::number(t / artists % per + 1),
                                                QStringLiteral("3"), QStringLiteral("2024/01/02 03:04:05"), QString(),
                                                QString()});
        }
        return f;
    }();
    return *fx;
}

// One artist with tracks whose music (RV_DB_MUSIC_MIB in all, 10 MiB a
// track) is embedded in the file.
Fixture &embedded()
{
    static Fixture *fx = [] {
        auto *f = new Fixture;
        const int mib = std::max(1, envSize("RV_DB_MUSIC_MIB", 500));
        Core c;
        c.TF = tempFolder();
        c.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Music"));
        c.Aid = QStringLiteral("1");
        c.ArtistAdd(QStringLiteral("Loud"));
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + 7);
        int left = mib;
        for (int t = 1; left > 0; ++t) {
            const int size = std::min(10, left);
            left -= size;
            const QString pending = f->dir.filePath(QStringLiteral("music%1.mp3").arg(t));
            QFile out(pending);
            out.open(QIODevice::WriteOnly);
            for (int k = 0; k < size; ++k)
                out.write(block);
            out.close();
            c.TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(t), QStringLiteral("Emp3|") + pending, QString(),
                       QStringLiteral("0"), QString(), QString(), QString(), QStringLiteral("2024/01/02 03:04:05"));
        }
        f->file = f->dir.filePath(QStringLiteral("music.rld"));
        c.SaveFile(f->file);
        c.HeldFile.release();
        removeCopy(c.CurTFile);
        for (const QString &p : QDir(f->dir.path()).entryList({QStringLiteral("music*.mp3")}))
            QFile::remove(f->dir.filePath(p));
        return f;
    }();
    return *fx;
}

void report(benchmark::State &state, const QString &file, qint64 startKiB)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(file).size());
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1 << 20);
    state.counters["peak_MiB"] = double(statusKiB("VmHWM:")) / 1024;
    state.counters["peak_above_start_MiB"] = double(statusKiB("VmHWM:") - startKiB) / 1024;
}

// Each open starts from a new main window core: discarding the store of a
// database opened before is not part of opening.
void open(benchmark::State &state, Fixture &fx, bool withStats)
{
    auto c = std::make_unique<Core>();
    const qint64 start = statusKiB("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        c = std::make_unique<Core>();
        c->TF = tempFolder();
        if (withStats)
            c->Stats = &fx.stats;
        state.ResumeTiming();
        c->OpenFile(fx.file);
        state.PauseTiming();
        if (c->CurFile != fx.file)
            state.SkipWithError("the database did not open");
        c->HeldFile.release();
        removeCopy(c->CurTFile);
        state.ResumeTiming();
    }
    report(state, fx.file, start);
}

void save(benchmark::State &state, Fixture &fx)
{
    Core c;
    c.TF = tempFolder();
    c.OpenFile(fx.file);
    c.HeldFile.release();
    const QString target = fx.dir.filePath(QStringLiteral("saved.rld"));
    const qint64 start = statusKiB("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        const QString previous = c.CurTFile;
        c.SaveFile(target);
        state.PauseTiming();
        if (c.CurFile != target)
            state.SkipWithError("the database was not saved");
        c.HeldFile.release();
        // The copy saved from is no longer referenced: not kept for the run.
        if (previous != fx.file)
            removeCopy(previous);
        state.ResumeTiming();
    }
    report(state, target, start);
    removeCopy(c.CurTFile);
    QFile::remove(target);
}

void copy(benchmark::State &state, Fixture &fx, bool sync)
{
    const QString target = fx.dir.filePath(QStringLiteral("copy.rld"));
    const qint64 start = statusKiB("VmRSS:");
    resetPeak();
    for (auto _ : state)
        plainCopy(fx.file, target, sync);
    report(state, fx.file, start);
    QFile::remove(target);
}

void BM_Catalogue_Open(benchmark::State &s) { open(s, catalogue(), true); }
void BM_Catalogue_Save(benchmark::State &s) { save(s, catalogue()); }
void BM_Catalogue_PlainCopy(benchmark::State &s) { copy(s, catalogue(), false); }
void BM_Catalogue_PlainCopySynced(benchmark::State &s) { copy(s, catalogue(), true); }
// The reference for opening: the catalogue text read and split into lines.
void BM_Catalogue_ReadAndSplit(benchmark::State &state)
{
    Fixture &fx = catalogue();
    PWAD w;
    for (auto _ : state) {
        const QByteArray text = w.ReadBytes(fx.file, fx.lumpPos, fx.lumpSize);
        const QByteArrayList lines = text.split('\n');
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["lines"] = double(w.ReadBytes(fx.file, fx.lumpPos, fx.lumpSize).count('\n'));
}

void BM_Music_Open(benchmark::State &s) { open(s, embedded(), false); }
void BM_Music_Save(benchmark::State &s) { save(s, embedded()); }
void BM_Music_PlainCopy(benchmark::State &s) { copy(s, embedded(), false); }
void BM_Music_PlainCopySynced(benchmark::State &s) { copy(s, embedded(), true); }

} // namespace

BENCHMARK(BM_Catalogue_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Catalogue_ReadAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Catalogue_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Catalogue_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Catalogue_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Music_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const QString &databaseBenchCatalogue(const ReportList **stats)
{
    Fixture &fx = catalogue();
    if (stats)
        *stats = &fx.stats.lvStats;
    return fx.file;
}
