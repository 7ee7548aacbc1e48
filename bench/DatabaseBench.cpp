// Opening, saving and starting with database files as users get them, each
// beside references timed in the same iterations that use neither the
// program's code nor Qt's containers: a plain and a durable copy of the file
// (write and fsync), and its catalogue text read and split into lines in
// plain C. Catalogues of 200,000 and 1,000,000 tracks (a tenth as many
// artists, 200 batches), made once and kept in the temporary folder between
// runs; x_per_track_vs_200k is the cost per track against the 200,000 run's.
// The start is the real main window in a child process on the offscreen
// platform, from its start to a usable window with the database open. From
// the environment: RV_DB_STATS (statistics rows, one per track played, at
// most 20000), RV_DB_MUSIC_MIB (500 MiB embedded), RV_DB_MUSIC_LARGE=1 (the
// music benchmarks also with 4 GiB embedded: the file takes minutes to make
// and 8 GiB of the temporary folder's disk while it runs). temp_MiB is what an
// open leaves in the program's temporary folder.
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/store/FileOps.h"
#include "platform/Paths.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <malloc.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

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


// The catalogue text of a database of a tenth as many artists as tracks and
// 200 batches, every object linked (the file is the catalogue alone), in the
// form a save writes: one key=value line per key, in byte order of the keys.
// Track t belongs to artist t % artists + 1 with TID t / artists + 1.
QByteArray catalogueText(int tracks)
{
    const int artists = std::max(1, tracks / 10);
    const int batches = 200;
    QByteArray all;
    all.reserve(qsizetype(tracks) * 200);
    struct Line {
        qsizetype at;
        int keyLength, length;
    };
    std::vector<Line> lines;
    lines.reserve(size_t(tracks) * 10 + size_t(artists) * 7 + 1000);
    const auto add = [&](const QByteArray &key, const QByteArray &value) {
        lines.push_back({all.size(), int(key.size()), int(key.size() + value.size() + 2)});
        all += key;
        all += '=';
        all += value;
        all += '\n';
    };
    const QByteArray stamp("2024/01/02 03:04:05");
    add("Title", "Bench");
    add("NextAID", QByteArray::number(artists + 1));
    add("NextBID", QByteArray::number(batches + 1));
    add("Batches", QByteArray::number(batches));
    add("Artists", QByteArray::number(artists));
    for (int a = 1; a <= artists; ++a) {
        const QByteArray aid = QByteArray::number(a);
        const int count = tracks / artists + (a - 1 < tracks % artists ? 1 : 0);
        add("AID" + aid, aid);
        add("Artist" + aid, "Artist number " + aid);
        add("Tracks" + aid, QLocale(QLocale::English).toString(count).toLatin1());
        add("Website" + aid, "");
        add("Added" + aid, stamp);
        add("Picture" + aid, "L/pictures/artist" + aid + ".jpg");
        add("NextTID" + aid, QByteArray::number(count + 1));
    }
    for (int t = 0; t < tracks; ++t) {
        const QByteArray aid = QByteArray::number(t % artists + 1), tid = QByteArray::number(t / artists + 1);
        const QByteArray no = QByteArray::number(t);
        add(aid + "TID" + tid, tid);
        add(aid + "Track" + tid, "Track title " + no);
        add(aid + "Filename" + tid, "L/music/" + aid + "/track" + no + ".mp3");
        add(aid + "Picture" + tid, "");
        add(aid + "Genre" + tid, "17");
        add(aid + "Date" + tid, "1999");
        add(aid + "Added" + tid, stamp);
        add(aid + "Lyrics" + tid, "");
        add(aid + "Notes" + tid, "");
    }
    for (int b = 1; b <= batches; ++b) {
        QByteArray contents;
        for (int k = 0; k < 50; ++k)
            contents += '{' + QByteArray::number((b * 50 + k) % artists + 1) + '_' + QByteArray::number(k % 10 + 1) + '}';
        const QByteArray bid = QByteArray::number(b);
        add("BID" + bid, bid);
        add("BN" + bid, "Batch " + bid);
        add("BC" + bid, contents);
    }
    const char *p = all.constData();
    std::sort(lines.begin(), lines.end(), [p](const Line &x, const Line &y) {
        const int c = memcmp(p + x.at, p + y.at, size_t(std::min(x.keyLength, y.keyLength)));
        return c != 0 ? c < 0 : x.keyLength < y.keyLength;
    });
    QByteArray text;
    text.reserve(all.size());
    for (const Line &l : lines)
        text.append(p + l.at, l.length);
    return text;
}

// The database file of catalogueText, kept in the temporary folder: making
// the largest takes longer than a run of its benchmarks.
QString catalogueFile(int tracks)
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("ravelune-bench-catalogue-%1-v2.rld").arg(tracks));
    if (QFileInfo(path).size() > 0)
        return path;
    PWAD w;
    w.SetLumpField(QByteArray("RAVELUNE"), 3, 1);
    w.SetLumpField(catalogueText(tracks), 5, 1);
    w.SetLumpField(qint64(1), 1, 0);
    const QString part = path + QStringLiteral(".part");
    w.WriteArchive(part, true);
    w.ClearLumps();
    QFile::remove(path);
    QFile::rename(part, path);
    return path;
}

Fixture &catalogue(int tracks)
{
    static std::map<int, Fixture *> made;
    Fixture *&fx = made[tracks];
    if (fx)
        return *fx;
    fx = [tracks] {
        auto *f = newFixture();
        const int artists = std::max(1, tracks / 10);
        // The statistics hold one row per track played, never more rows than tracks.
        const int statRows = std::min(tracks, envSize("RV_DB_STATS", 20000));
        f->file = catalogueFile(tracks);
        PWAD w;
        w.OpenArchive(f->file);
        f->lumpPos = w.GetLumpField(1, w.LumpCount());
        f->lumpSize = w.GetLumpField(2, w.LumpCount());
        for (int r = 0; r < statRows; ++r) {
            const int t = r % tracks;
            f->stats.lvStats.addRow(QStringList{QStringLiteral("Bench"), QString(), QString(), QString(),
                                                QString::number(t % artists + 1), QString::number(t / artists + 1),
                                                QStringLiteral("3"), QStringLiteral("2024/01/02 03:04:05"), QString(),
                                                QString()});
        }
        return f;
    }();
    // What making it took is not memory of the benchmarks that follow.
    malloc_trim(0);
    return *fx;
}

// One artist with tracks whose music (mib in all, 10 MiB a track) is
// embedded in the file.
Fixture &embedded(int mib)
{
    static std::map<int, Fixture *> made;
    Fixture *&fx = made[mib];
    if (fx)
        return *fx;
    fx = [mib] {
        auto *f = newFixture();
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
        for (const QString &p : QDir(f->dir.path()).entryList({QStringLiteral("music*.mp3")}))
            QFile::remove(f->dir.filePath(p));
        return f;
    }();
    return *fx;
}

int musicMiB(const benchmark::State &state)
{
    return state.range(0) > 0 ? int(state.range(0)) : std::max(1, envSize("RV_DB_MUSIC_MIB", 500));
}

// The bytes of the files in folder and below.
qint64 folderBytes(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        n += QFileInfo(it.next()).size();
    return n;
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

    // The catalogue text read from the file and every line found, in plain
    // C: the floor of an open that reads the text and finds its lines.
    static void readAndSplit(const Fixture &fx)
    {
        const int fd = ::open(QFile::encodeName(fx.file).constData(), O_RDONLY);
        const size_t size = size_t(fx.lumpSize);
        char *text = static_cast<char *>(std::malloc(size + 1));
        size_t got = 0;
        while (fd >= 0 && got < size) {
            const ssize_t n = ::pread(fd, text + got, size - got, off_t(fx.lumpPos + got));
            if (n <= 0)
                break;
            got += size_t(n);
        }
        if (fd >= 0)
            ::close(fd);
        size_t cap = got / 16 + 1, lines = 0;
        auto *starts = static_cast<unsigned *>(std::malloc(cap * sizeof(unsigned)));
        for (const char *p = text, *end = text + got; p < end;) {
            if (lines == cap)
                starts = static_cast<unsigned *>(std::realloc(starts, (cap *= 2) * sizeof(unsigned)));
            starts[lines++] = unsigned(p - text);
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            if (!nl)
                break;
            p = nl + 1;
        }
        benchmark::DoNotOptimize(starts[lines - 1]);
        std::free(starts);
        std::free(text);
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
        if (c.CurFile != fx.file) {
            state.SkipWithError("the database did not open");
            return 0;
        }
        const double growth = double(residentBytes() - before);
        state.counters["rss_growth_MiB"] = growth / (1 << 20);
        state.counters["x_rss_growth_of_file"] = growth / double(QFileInfo(fx.file).size());
        state.counters["temp_MiB"] = double(folderBytes(c.PWAD.TempFolder())) / (1 << 20);
        c.HeldFile.release();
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
    if (c.CurFile != fx.file) {
        // Held by another run of the benchmarks, say: nothing to save.
        state.SkipWithError("the database did not open");
        return 0;
    }
    c.HeldFile.release();
    const qint64 opened = statusKiB("VmRSS:");
    const QString target = fx.dir.filePath(QStringLiteral("saved.rld"));
    resetPeak();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ref.run();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        c.SaveFile(target);
        const double took = since(t0);
        if (total == 0)
            state.counters["first_save_ms"] = took * 1000;
        total += took;
        state.PauseTiming();
        if (c.CurFile != target)
            state.SkipWithError("the database was not saved");
        c.HeldFile.release();
        state.ResumeTiming();
    }
    ref.report(state, total);
    report(state, target, start, opened);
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

// One start of the real program with the database on its command line: the
// seconds from the child's spawn to its usable window (the moment it
// writes), or a negative number when it did not open the database.
double startOnce(const QString &file)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*e);
    char offscreen[] = "QT_QPA_PLATFORM=offscreen";
    env.push_back(offscreen);
    env.push_back(nullptr);
    QByteArray program(RAVELUNE_BENCH_START), path = QFile::encodeName(file);
    char *argv[] = {program.data(), path.data(), nullptr};
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buf[64] = {};
    size_t got = 0;
    for (ssize_t n; got + 1 < sizeof buf && (n = ::read(out[0], buf + got, sizeof buf - 1 - got)) > 0;)
        got += size_t(n);
    ::close(out[0]);
    int status = 0;
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const long long ready = std::atoll(buf);
    return double(ready - (static_cast<long long>(t0.tv_sec) * 1000000000LL + t0.tv_nsec)) / 1e9;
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
// The program started with the database on its command line, to a usable
// main window, against the read-and-split of the same file.
void BM_Catalogue_Start(benchmark::State &state)
{
    const int tracks = int(state.range(0));
    Fixture &fx = catalogue(tracks);
    References ref(fx, true);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ref.run();
        state.ResumeTiming();
        const double t = startOnce(fx.file);
        if (t < 0) {
            state.SkipWithError("the program did not start with the database");
            return;
        }
        total += t;
        state.SetIterationTime(t);
    }
    ref.report(state, total);
    state.counters["file_MiB"] = double(QFileInfo(fx.file).size()) / (1 << 20);
    benchPerTrack(state, "start", tracks, total);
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

void BM_Music_Open(benchmark::State &s) { open(s, embedded(musicMiB(s)), false, false); }
void BM_Music_Save(benchmark::State &s) { save(s, embedded(musicMiB(s)), false); }
void BM_Music_PlainCopy(benchmark::State &s) { copy(s, embedded(musicMiB(s)), false); }
void BM_Music_PlainCopySynced(benchmark::State &s) { copy(s, embedded(musicMiB(s)), true); }

// The 4 GiB music, only when asked for.
const bool kLargeMusic = [] {
    if (qEnvironmentVariable("RV_DB_MUSIC_LARGE") != QLatin1String("1"))
        return false;
    for (auto *bm : {benchmark::RegisterBenchmark("BM_Music_Open", BM_Music_Open),
                     benchmark::RegisterBenchmark("BM_Music_Save", BM_Music_Save),
                     benchmark::RegisterBenchmark("BM_Music_PlainCopy", BM_Music_PlainCopy),
                     benchmark::RegisterBenchmark("BM_Music_PlainCopySynced", BM_Music_PlainCopySynced)})
        bm->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return true;
}();

} // namespace

BENCHMARK(BM_Catalogue_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(5000)->Arg(50000)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Catalogue_ReadAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(200000)->Arg(1000000);
// Several saves a size: the first into a new file pays for page-cache pages
// the later ones, like the copy, take from the file they replace.
BENCHMARK(BM_Catalogue_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4)->Arg(5000)->Arg(50000)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Catalogue_Start)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Catalogue_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Catalogue_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(200000)->Arg(1000000);
BENCHMARK(BM_Music_Open)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_Save)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopy)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Music_PlainCopySynced)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
