// Opening and saving database files, each beside references timed in the
// same iterations that do not use the store: a plain and a durable copy of
// the file, and its catalogue text read and split into lines. Catalogues of
// 5,000, 50,000 and 200,000 tracks (a tenth as many artists, 200 batches);
// x_per_track_vs_50k is the cost per track against the 50,000 run's. From
// the environment: RV_DB_STATS (statistics rows, one per track played, at
// most 20000), RV_DB_MUSIC_MIB (500 MiB embedded).
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/store/FileOps.h"
#include "platform/Paths.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include <malloc.h>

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

// Resident memory now, in bytes.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}


struct Fixture {
    QTemporaryDir dir;
    QString file;        // the database
    QByteArray lumpText; // for the read-and-split reference
    quint64 lumpPos = 0, lumpSize = 0;
    StatsCore stats;
};

QString tempFolder() { return paths::privateTemp(QStringLiteral("Ravelune")); }

// What fixtures made is removed with them when the run ends (a run leaves
// no half gigabyte of music behind).
Fixture *newFixture()
{
    auto *f = new Fixture;
    atRunEnd([f] { delete f; });
    return f;
}

void removeCopy(const QString &p)
{
    if (!p.isEmpty())
        QFile::remove(p);
}

// A tenth as many artists as tracks, 200 batches; every object linked, so
// the file is the catalogue alone. The statistics hold rows of its tracks.
Fixture &catalogue(int tracks)
{
    static std::map<int, Fixture *> made;
    Fixture *&fx = made[tracks];
    if (fx)
        return *fx;
    fx = [tracks] {
        auto *f = newFixture();
        const int artists = std::max(1, tracks / 10);
        const int batches = 200;
        // The statistics hold one row per track played, never more rows than tracks.
        const int statRows = std::min(tracks, envSize("RV_DB_STATS", 20000));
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
        removeCopy(c.CurTFile);
        PWAD w;
        w.OpenArchive(f->file);
        f->lumpPos = w.GetLumpField(1, w.LumpCount());
        f->lumpSize = w.GetLumpField(2, w.LumpCount());
        for (int r = 0; r < statRows; ++r) {
            const int t = r % tracks;
            const int per = (tracks + artists - 1) / artists;
            f->stats.lvStats.addRow(QStringList{QStringLiteral("Bench"), QString(), QString(), QString(),
                                                QString::number(t % artists + 1), QString::number(t / artists % per + 1),
                                                QStringLiteral("3"), QStringLiteral("2024/01/02 03:04:05"), QString(),
                                                QString()});
        }
        return f;
    }();
    // What making it took is not memory of the benchmarks that follow.
    malloc_trim(0);
    return *fx;
}

// One artist with tracks whose music (RV_DB_MUSIC_MIB in all, 10 MiB a
// track) is embedded in the file.
Fixture &embedded()
{
    static Fixture *fx = [] {
        auto *f = newFixture();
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

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The references an open or a save is compared with, each timed once per
// iteration of the measured operation (untimed for the benchmark itself), so
// the ratios compare the two under the same load of the machine.
struct References {
    Fixture &fx;
    QString target;
    double plain = 0, durable = 0, split = 0;
    bool withSplit = false;

    References(Fixture &f, bool split) : fx(f), target(f.dir.filePath(QStringLiteral("copy.rld"))), withSplit(split) {}
    ~References() { QFile::remove(target); }

    void run()
    {
        auto t0 = std::chrono::steady_clock::now();
        plainCopy(fx.file, target, false);
        plain += since(t0);
        t0 = std::chrono::steady_clock::now();
        plainCopy(fx.file, target, true);
        durable += since(t0);
        if (withSplit) {
            t0 = std::chrono::steady_clock::now();
            readAndSplit(fx);
            split += since(t0);
        }
    }

    void report(benchmark::State &state, double total) const
    {
        state.counters["x_plain_copy"] = total / plain;
        state.counters["x_durable_copy"] = total / durable;
        if (withSplit)
            state.counters["x_read_and_split"] = total / split;
    }

    // The read-and-split alone, as a benchmark of its own.
    static void readAndSplit(const Fixture &fx)
    {
        const QByteArray text = PWAD().ReadBytes(fx.file, fx.lumpPos, fx.lumpSize);
        const QByteArrayList lines = text.split('\n');
        benchmark::DoNotOptimize(lines.size());
    }
};

// Memory from before the main window core that holds the database is made:
// the catalogue's own size, and the peak of the operation above that start
// and above the catalogue.
void report(benchmark::State &state, const QString &file, qint64 startKiB, qint64 catalogueKiB)
{
    const qint64 peak = statusKiB("VmHWM:");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(file).size());
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1 << 20);
    state.counters["peak_MiB"] = double(peak) / 1024;
    state.counters["catalogue_MiB"] = double(catalogueKiB - startKiB) / 1024;
    state.counters["peak_above_start_MiB"] = double(peak - startKiB) / 1024;
    state.counters["peak_above_catalogue_MiB"] = double(peak - catalogueKiB) / 1024;
}

// Each open starts from a new main window core: discarding the store of a
// database opened before is not part of opening.
double open(benchmark::State &state, Fixture &fx, bool withStats, bool withSplit)
{
    References ref(fx, withSplit);
    {
        // Resident memory the open catalogue takes, from a trimmed heap.
        malloc_trim(0);
        const qint64 before = residentBytes();
        Core c;
        c.TF = tempFolder();
        c.OpenFile(fx.file);
        const double growth = double(residentBytes() - before);
        state.counters["rss_growth_MiB"] = growth / (1 << 20);
        state.counters["x_rss_growth_of_file"] = growth / double(QFileInfo(fx.file).size());
        c.HeldFile.release();
        removeCopy(c.CurTFile);
    }
    const qint64 start = statusKiB("VmRSS:");
    resetPeak();
    std::unique_ptr<Core> c;
    qint64 opened = start;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ref.run();
        c.reset();
        c = std::make_unique<Core>();
        c->TF = tempFolder();
        if (withStats)
            c->Stats = &fx.stats;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        c->OpenFile(fx.file);
        total += since(t0);
        state.PauseTiming();
        if (c->CurFile != fx.file)
            state.SkipWithError("the database did not open");
        opened = std::max(opened, statusKiB("VmRSS:"));
        c->HeldFile.release();
        removeCopy(c->CurTFile);
        state.ResumeTiming();
    }
    ref.report(state, total);
    report(state, fx.file, start, opened);
    return total;
}

double save(benchmark::State &state, Fixture &fx, bool withSplit)
{
    References ref(fx, withSplit);
    const qint64 start = statusKiB("VmRSS:");
    Core c;
    c.TF = tempFolder();
    c.OpenFile(fx.file);
    c.HeldFile.release();
    // Saves are timed from a settled disk, as a user saving a while after
    // opening finds it: the working copy the open made is written out
    // first, not by the kernel in the middle of the first saves.
    fileops::syncFile(c.CurTFile);
    const qint64 opened = statusKiB("VmRSS:");
    const QString target = fx.dir.filePath(QStringLiteral("saved.rld"));
    resetPeak();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ref.run();
        state.ResumeTiming();
        const QString previous = c.CurTFile;
        const auto t0 = std::chrono::steady_clock::now();
        c.SaveFile(target);
        total += since(t0);
        state.PauseTiming();
        if (c.CurFile != target)
            state.SkipWithError("the database was not saved");
        c.HeldFile.release();
        // The copy saved from, when the save made another, is no longer
        // referenced: not kept for the run.
        if (previous != fx.file && previous != c.CurTFile)
            removeCopy(previous);
        state.ResumeTiming();
    }
    ref.report(state, total);
    report(state, target, start, opened);
    removeCopy(c.CurTFile);
    QFile::remove(target);
    return total;
}

void copy(benchmark::State &state, Fixture &fx, bool sync)
{
    const QString target = fx.dir.filePath(QStringLiteral("copy.rld"));
    for (auto _ : state)
        plainCopy(fx.file, target, sync);
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(fx.file).size());
    state.counters["file_MiB"] = double(QFileInfo(fx.file).size()) / (1 << 20);
    QFile::remove(target);
}

void BM_Catalogue_Open(benchmark::State &s)
{
    const int tracks = int(s.range(0));
    benchPerTrack(s, "open", tracks, open(s, catalogue(tracks), true, true));
}
void BM_Catalogue_Save(benchmark::State &s)
{
    const int tracks = int(s.range(0));
    benchPerTrack(s, "save", tracks, save(s, catalogue(tracks), true));
}
void BM_Catalogue_PlainCopy(benchmark::State &s) { copy(s, catalogue(int(s.range(0))), false); }
void BM_Catalogue_PlainCopySynced(benchmark::State &s) { copy(s, catalogue(int(s.range(0))), true); }
// The reference for opening: the catalogue text read and split into lines.
void BM_Catalogue_ReadAndSplit(benchmark::State &state)
{
    Fixture &fx = catalogue(int(state.range(0)));
    for (auto _ : state)
        References::readAndSplit(fx);
    state.counters["lines"] = double(PWAD().ReadBytes(fx.file, fx.lumpPos, fx.lumpSize).count('\n'));
}

void BM_Music_Open(benchmark::State &s) { open(s, embedded(), false, false); }
void BM_Music_Save(benchmark::State &s) { save(s, embedded(), false); }
void BM_Music_PlainCopy(benchmark::State &s) { copy(s, embedded(), false); }
void BM_Music_PlainCopySynced(benchmark::State &s) { copy(s, embedded(), true); }

} // namespace

BENCHMARK(BM_Catalogue_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(5000)->Arg(50000)->Arg(200000);
BENCHMARK(BM_Catalogue_ReadAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(5000)->Arg(50000)->Arg(200000);
BENCHMARK(BM_Catalogue_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(5000)->Arg(50000)->Arg(200000);
BENCHMARK(BM_Catalogue_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);
BENCHMARK(BM_Catalogue_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);
BENCHMARK(BM_Music_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void atRunEnd(std::function<void()> step)
{
    static std::vector<std::function<void()>> steps;
    if (steps.empty())
        qAddPostRoutine([] {
            while (!steps.empty()) {
                const std::function<void()> last = std::move(steps.back());
                steps.pop_back();
                last();
            }
        });
    steps.push_back(std::move(step));
}

void benchPerTrack(benchmark::State &state, const char *name, int tracks, double seconds)
{
    static std::map<std::pair<std::string, int>, double> seen;
    const double each = seconds / double(std::max<int64_t>(1, state.iterations())) / std::max(1, tracks);
    seen[{name, tracks}] = each;
    state.counters["us_per_track"] = each * 1e6;
    const auto base = seen.find({name, 50000});
    if (tracks > 50000 && base != seen.end())
        state.counters["x_per_track_vs_50k"] = each / base->second;
    const auto large = seen.find({name, 200000});
    if (tracks > 200000 && large != seen.end())
        state.counters["x_per_track_vs_200k"] = each / large->second;
}

qint64 benchResidentBytes() { return residentBytes(); }

const QString &databaseBenchCatalogue(int tracks, const ReportList **stats)
{
    Fixture &fx = catalogue(tracks);
    if (stats)
        *stats = &fx.stats.lvStats;
    return fx.file;
}
