// Play lengths in the track list: 2,000 embedded MP3s measured from their
// byte ranges in one database copy (opened for each object, opened once, and
// all at once as the track list does it), against the same listing with the
// play lengths left blank (the floor) and against extracting each object to
// a file first.
#include "catalogue/Duration.h"
#include "catalogue/store/PWAD.h"
#include "catalogue/ReportList.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>

namespace {

constexpr int Tracks = 2000;

struct Catalogue {
    QTemporaryDir dir;
    QString copy;         // the database copy holding every object
    QStringList refs;     // "F" offset "|" length "|" ext per track

    Catalogue()
    {
        copy = dir.filePath(QStringLiteral("copy.rld"));
        QFile f(copy);
        f.open(QIODevice::WriteOnly);
        f.write("RVLD\0\0\0\0\0\0\0\0", 12);
        QRandomGenerator g(1);
        for (int i = 0; i < Tracks; ++i) {
            // A leading tag with a picture, one CBR or Xing frame header, audio
            // bytes and, for every third, a trailing ID3v1 block.
            QByteArray o("ID3\x03\x00\x00\x00\x00\x10\x00", 10);
            QByteArray body(2048, '\0');
            for (auto &c : body)
                c = char(g.bounded(256));
            o += body;
            o += QByteArray("\xFF\xFB\x90\x44", 4);
            QByteArray audio(24 * 1024, '\0');
            for (auto &c : audio)
                c = char(g.bounded(256));
            if (i % 2) {
                audio.replace(32, 16, QByteArray("Xing\0\0\0\x0F\0\0\0\x3A\0\0\x60\x00", 16));
            }
            o += audio;
            if (i % 3 == 0)
                o += QByteArray("TAG") + QByteArray(125, ' ');
            refs << QStringLiteral("F%1|%2|mp3").arg(f.pos()).arg(o.size());
            f.write(o);
        }
    }
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

const QStringList Headers{QStringLiteral("Track"), QStringLiteral("Filename"), QStringLiteral("Play Length"),
                          QStringLiteral("Genre"),  QStringLiteral("Date"),     QStringLiteral("ID"),
                          QStringLiteral("Added")};

// Fills a track list as the artist click does; `length` gives the play
// length cell of the n-th reference.
template <typename Length>
void list(ReportList &lv, const QStringList &refs, Length length)
{
    lv.clear();
    for (int n = 0; n < refs.size(); ++n) {
        const int row = lv.addRow(QStringLiteral("Track %1").arg(n + 1), QStringLiteral("TI%1").arg(n + 1));
        lv.setText(row, 1, QStringLiteral("(Embedded file)"));
        lv.setText(row, 2, length(n));
        lv.setText(row, 3, QStringLiteral("Blues (0)"));
        lv.setText(row, 4, QStringLiteral("1999"));
        lv.setText(row, 5, QString::number(n + 1));
        lv.setText(row, 6, QStringLiteral("2024/01/01 10:00:00"));
    }
}

void blankList(ReportList &lv, const QStringList &refs)
{
    list(lv, refs, [](int) { return QString(); });
}

template <typename Fill>
double seconds(Fill fill)
{
    const auto t0 = std::chrono::steady_clock::now();
    fill();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times `fill` against the blank listing: each timed listing is paired with
// an untimed blank one, so the ratio compares the two under the same load of
// the machine. The blank listing measured follows another blank listing, as
// in a loop of blank listings alone.
template <typename Fill>
void againstBlank(benchmark::State &state, Fill fill)
{
    ReportList lv(Headers);
    auto &c = catalogue();
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        blankList(lv, c.refs);
        floor += seconds([&] { blankList(lv, c.refs); });
        state.ResumeTiming();
        total += seconds([&] { fill(lv, c); });
    }
    // A fast listing of "?" is no result: every length must have been
    // measured.
    for (int r = 0; r < c.refs.size(); ++r) {
        const QString length = lv.text(r, 2);
        if (lv.count() != c.refs.size() || length.isEmpty() || length == QLatin1String("?")) {
            state.SkipWithError("a play length was not measured");
            break;
        }
    }
    state.counters["x_blank"] = total / floor;
}

void BM_TrackListBlankLengths(benchmark::State &state)
{
    ReportList lv(Headers);
    auto &c = catalogue();
    for (auto _ : state)
        blankList(lv, c.refs);
}
BENCHMARK(BM_TrackListBlankLengths)->Unit(benchmark::kMillisecond);

// Each reference measured on its own, the database copy opened each time.
void BM_TrackListRangeLengths(benchmark::State &state)
{
    againstBlank(state, [](ReportList &lv, Catalogue &c) {
        list(lv, c.refs, [&](int n) { return num2timeRef(c.refs[n], c.copy); });
    });
}
BENCHMARK(BM_TrackListRangeLengths)->Unit(benchmark::kMillisecond);

// Each reference measured on its own from the database copy opened once.
void BM_TrackListSourceLengths(benchmark::State &state)
{
    againstBlank(state, [](ReportList &lv, Catalogue &c) {
        const MediaSource copy(c.copy);
        list(lv, c.refs, [&](int n) { return num2timeRef(c.refs[n], copy); });
    });
}
BENCHMARK(BM_TrackListSourceLengths)->Unit(benchmark::kMillisecond);

// All references at once, as the track list is filled.
void BM_TrackListAllLengths(benchmark::State &state)
{
    againstBlank(state, [](ReportList &lv, Catalogue &c) {
        const QStringList lengths = num2timeRefs(c.refs, c.copy);
        list(lv, c.refs, [&](int n) { return lengths[n]; });
    });
}
BENCHMARK(BM_TrackListAllLengths)->Unit(benchmark::kMillisecond);

// Each object copied out to a file first, then measured there.
void BM_TrackListExtractedLengths(benchmark::State &state)
{
    const PWAD pwad;
    againstBlank(state, [&](ReportList &lv, Catalogue &c) {
        const QString out = c.dir.filePath(QStringLiteral("Track0.mp3"));
        list(lv, c.refs, [&](int n) {
            const QStringList p = c.refs[n].mid(1).split(u'|');
            pwad.ReadBytes(c.copy, p[0].toULongLong(), p[1].toULongLong(), out);
            return num2time(out);
        });
    });
}
BENCHMARK(BM_TrackListExtractedLengths)->Unit(benchmark::kMillisecond);

} // namespace

// ---------------------------------------------------------------------------
// Play lengths of MP3 files on disk, each against the bare reads it needs.

namespace {

QByteArray mp3Frame(int bitrateIndex, QRandomGenerator &g)
{
    static constexpr int kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    QByteArray f(144 * kbps[bitrateIndex] * 1000 / 44100, '\0');
    for (qsizetype i = 4; i < f.size(); ++i)
        f[i] = char(g.bounded(256));
    f[0] = char(0xFF);
    f[1] = char(0xFB);
    f[2] = char(bitrateIndex << 4);
    f[3] = char(0x44);
    return f;
}

QByteArray be(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Files as encoders write them: a tag with a picture, a Xing frame with the
// encoder's tag, VBR frames and, for every third, an ID3v1 block.
struct HeaderFiles {
    static constexpr int Count = 500;
    QTemporaryDir dir;
    QStringList paths;

    HeaderFiles()
    {
        QRandomGenerator g(2);
        for (int i = 0; i < Count; ++i) {
            QByteArray picture(2048 + 512 * (i % 5), '\0');
            for (auto &c : picture)
                c = char(g.bounded(256));
            QByteArray o("ID3\x03\x00\x00\x00\x00", 8);
            o += char(picture.size() >> 7);
            o += char(picture.size() & 0x7F);
            o += picture;
            QByteArray xing = mp3Frame(9, g);
            const QByteArray block = "Xing" + be(15) + be(60) + be(60 * 417) + QByteArray(100, '\x10') + be(50) +
                                     QByteArray("LAME3.100") + QByteArray(12, '\0') + QByteArray("\x24\x03\xE8", 3);
            xing.replace(36, block.size(), block);
            o += xing;
            for (int f = 0; f < 59; ++f)
                o += mp3Frame(5 + g.bounded(10), g);
            if (i % 3 == 0)
                o += QByteArray("TAG") + QByteArray(125, ' ');
            paths << dir.filePath(QStringLiteral("t%1.mp3").arg(i));
            writeFile(paths.last(), o);
        }
    }
};

HeaderFiles &headerFiles()
{
    static HeaderFiles h;
    return h;
}

// Ten minutes of VBR frames with no Xing block.
struct BareVbrFile {
    QTemporaryDir dir;
    QString path;

    BareVbrFile()
    {
        QRandomGenerator g(3);
        QByteArray o;
        for (int f = 0; f < 600 * 44100 / 1152 + 1; ++f)
            o += mp3Frame(5 + g.bounded(10), g);
        path = dir.filePath(QStringLiteral("bare.mp3"));
        writeFile(path, o);
    }
};

BareVbrFile &bareVbrFile()
{
    static BareVbrFile b;
    return b;
}

// The reads a reader that trusts the first frame it finds needs: the head
// (tag header and first frame) and the last 128 bytes of each file.
void headAndTail(const QStringList &paths)
{
    char buf[2048];
    for (const QString &p : paths) {
        const MediaSource src(p);
        src.readAt(0, buf, sizeof buf);
        src.readAt(src.size() - 128, buf, 128);
    }
}

// Reading a whole file once.
void readWhole(const QString &path)
{
    const MediaSource src(path);
    std::vector<char> buf(256 * 1024);
    for (quint64 at = 0; at < src.size(); at += buf.size())
        src.readAt(at, buf.data(), qint64(buf.size()));
}

// CPU seconds of this thread (the kernel's time in its reads included).
template <typename Fill>
double cpuSeconds(Fill fill)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double t0 = now();
    fill();
    return now() - t0;
}

// Times `work` against `floor`, each timed run paired with one of the floor
// (see againstBlank); the ratio is the counter `name`. Both read the same
// bytes from the page cache, so the ratio is taken over CPU time, which the
// load of a shared machine does not stretch as it does the wall clock.
template <typename Work, typename Floor>
void againstFloor(benchmark::State &state, const char *name, Work work, Floor floor)
{
    double total = 0, base = 0;
    floor();
    for (auto _ : state) {
        state.PauseTiming();
        base += cpuSeconds(floor);
        state.ResumeTiming();
        total += cpuSeconds(work);
    }
    state.counters[name] = total / base;
}

void BM_HeaderFilesReads(benchmark::State &state)
{
    auto &h = headerFiles();
    for (auto _ : state)
        headAndTail(h.paths);
}
BENCHMARK(BM_HeaderFilesReads)->Unit(benchmark::kMillisecond);

// Files with a Xing block: against the reads alone (x_reads).
void BM_HeaderFilesLengths(benchmark::State &state)
{
    auto &h = headerFiles();
    double sum = 0;
    againstFloor(
        state, "x_reads",
        [&] {
            for (const QString &p : h.paths)
                sum += getMP3Duration(p);
        },
        [&] { headAndTail(h.paths); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HeaderFilesLengths)->Unit(benchmark::kMillisecond);

void BM_BareVbrRead(benchmark::State &state)
{
    auto &b = bareVbrFile();
    for (auto _ : state)
        readWhole(b.path);
}
BENCHMARK(BM_BareVbrRead)->Unit(benchmark::kMillisecond);

// Ten minutes of VBR without a block, walked frame by frame: against
// reading the file once (x_read).
void BM_BareVbrLength(benchmark::State &state)
{
    auto &b = bareVbrFile();
    double sum = 0;
    againstFloor(
        state, "x_read", [&] { sum += getMP3Duration(b.path); }, [&] { readWhole(b.path); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareVbrLength)->Unit(benchmark::kMillisecond);

} // namespace
