// The HTML report over the catalogue benchmarks' database, each run paired
// with its baseline in the same iteration:
// - BM_Report_Catalogue: pictures and play lengths off, over catalogues of
//   5,000, 50,000, 200,000 and 1,000,000 tracks opened from their files,
//   against writing the same bytes once with fsync (x_write_synced, want
//   under 5); x_per_track_vs_50k and x_per_track_vs_200k are the cost per
//   track against the 50,000 and 200,000 runs'; x_memory_vs_file is the
//   memory the first report took at its peak against its file (want under 2;
//   the report goes to its file as it is made, so it holds little of it).
// - BM_Report_PlayLengths: 2,000 embedded MP3 tracks with play lengths on,
//   against the report without them plus the play lengths of the same
//   references measured on their own (x_apart, want under 1.5).
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/Duration.h"
#include "catalogue/MainCore.h"
#include "catalogue/ReportList.h"
#include "platform/Automation.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "report/ReportWriter.h"

#include "VelloyOcxPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

class Core : public MainCore {};

const QString kMusic = QStringLiteral(RAVELUNE_BENCH_MUSIC);

VelloyControl &velloy()
{
    static VelloyControl *v = [] {
        auto *c = new VelloyControl;
        if (!c->available()) {
            // Not installed yet: registered from the build, as the installer would.
            delete c;
            automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
            c = new VelloyControl;
        }
        return c;
    }();
    return *v;
}

ReportWriter writer(MainCore &core, const ReportList *stats, const ReportOptions &o)
{
    VelloyControl *v = &velloy();
    return ReportWriter(
        core, stats, o, [v](QString &t, bool brs) { return v->PT2HTML(t, brs); },
        [v](const QString &f) { return v->DirExists(f); });
}

struct Opened {
    QTemporaryDir dir;
    Core core;
    const ReportList *stats = nullptr;
    QString out;
};

// What the run made goes when it ends: the folders with their reports and
// databases, and the working copies.
Opened *newOpened()
{
    auto *o = new Opened;
    atRunEnd([o] {
        o->core.HeldFile.release();
        delete o;
    });
    return o;
}

Opened &catalogue(int tracks)
{
    static std::map<int, Opened *> made;
    Opened *&o = made[tracks];
    if (!o) {
        o = newOpened();
        const QString file = databaseBenchCatalogue(tracks, &o->stats);
        o->core.TF = paths::privateTemp(QStringLiteral("Ravelune"));
        o->core.OpenFile(file);
        o->out = o->dir.filePath(QStringLiteral("Report.htm"));
    }
    return *o;
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 where the
// system does not tell.
double statusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Starts the peak of the process's memory anew from what it holds now.
bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The bytes written once and flushed to disk, in seconds.
double writeSynced(const QByteArray &bytes, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::fsync(fd);
    ::close(fd);
    return double(t.nsecsElapsed()) / 1e9;
}

ReportOptions noPicturesNoLengths()
{
    ReportOptions opt;
    opt.APicture = opt.TPicture = opt.PL = false;
    return opt;
}

void BM_Report_Catalogue(benchmark::State &state)
{
    const int tracks = int(state.range(0));
    Opened &o = catalogue(tracks);
    const ReportOptions opt = noPicturesNoLengths();
    const bool peakReset = resetPeakMemory();
    const double held = statusBytes("VmRSS");
    writer(o.core, o.stats, opt).write(o.out);
    const double peak = statusBytes("VmHWM");
    QFile written(o.out);
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    // What one report took beyond the open catalogue, against its file.
    if (peakReset && held > 0 && !bytes.isEmpty())
        state.counters["x_memory_vs_file"] = (peak - held) / double(bytes.size());
    const QString copy = o.dir.filePath(QStringLiteral("Copy.htm"));
    double total = 0, floor = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        // The two sides take turns going first, so that neither always
        // meets the disk just after the other's flush.
        const auto baseline = [&] {
            state.PauseTiming();
            floor += writeSynced(bytes, copy);
            state.ResumeTiming();
        };
        if (floorFirst)
            baseline();
        QElapsedTimer t;
        t.start();
        writer(o.core, o.stats, opt).write(o.out);
        total += double(t.nsecsElapsed()) / 1e9;
        if (!floorFirst)
            baseline();
        floorFirst = !floorFirst;
    }
    QFile::remove(copy);
    state.counters["x_write_synced"] = total / floor;
    state.counters["report_MiB"] = double(bytes.size()) / (1 << 20);
    benchPerTrack(state, "report", tracks, total);
}

// 2,000 tracks of one artist, each an embedded copy of a short MP3.
Opened &music()
{
    static Opened *o = [] {
        auto *x = newOpened();
        static const ReportList none{QStringList{QStringLiteral("Database")}};
        x->stats = &none;
        Core &c = x->core;
        c.TF = paths::privateTemp(QStringLiteral("Ravelune"));
        c.NewFile();
        c.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Music"));
        c.Aid = QStringLiteral("1");
        c.ArtistAdd(QStringLiteral("Loud"));
        c.CF.SetValue(QStringLiteral("NextAID"), 2);
        for (int t = 1; t <= 2000; ++t) {
            c.TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(t), QString(), QString(), QStringLiteral("0"),
                       QString(), QString(), QString(), QStringLiteral("2024/01/02 03:04:05"));
            QString pos = QString::number(t);
            c.SetObject(1, QStringLiteral("Filename"), kMusic, pos);
        }
        const QString file = x->dir.filePath(QStringLiteral("music.rld"));
        c.SaveFile(file);
        c.OpenFile(file);
        x->out = x->dir.filePath(QStringLiteral("Music.htm"));
        return x;
    }();
    return *o;
}

void BM_Report_PlayLengths(benchmark::State &state)
{
    Opened &o = music();
    ReportOptions with = noPicturesNoLengths();
    with.PL = true;
    const ReportOptions without = noPicturesNoLengths();
    QStringList refs;
    for (int n = 1; n <= 2000; ++n)
        refs << o.core.CF.GetValue(QStringLiteral("1Filename") + o.core.CF.GetValue(QStringLiteral("1TID%1").arg(n)));
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer b;
        b.start();
        writer(o.core, o.stats, without).write(o.out);
        benchmark::DoNotOptimize(num2timeRefs(refs, o.core.CurTFile));
        floor += double(b.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        writer(o.core, o.stats, with).write(o.out);
        total += double(t.nsecsElapsed()) / 1e9;
    }
    QFile f(o.out);
    if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains("<p>Play length: 0:0"))
        state.SkipWithError("play lengths not measured");
    if (QDir(o.core.TF).entryList({QStringLiteral("Track*")}, QDir::Files).size() > 0)
        state.SkipWithError("music was copied out of the database");
    state.counters["x_apart"] = total / floor;
}

} // namespace

// Four seconds each, so the largest catalogue is timed over several reports too.
BENCHMARK(BM_Report_Catalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4)->Arg(5000)->Arg(50000)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Report_PlayLengths)->Unit(benchmark::kMillisecond)->UseRealTime();
