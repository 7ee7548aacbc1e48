// The search window's passes on a catalogue of the size DatabaseBench uses
// (5,000 artists, 50,000 tracks, 200 batches), each paired with a plain
// loop over the same store values (or file ranges) timed in the same run;
// the ratio is printed as x_loop. Sizes: RV_DB_ARTISTS, RV_DB_TRACKS; the
// Track searches for a rare and a common word run at 50,000 and 200,000
// tracks (ten an artist) in the same run, warm (a window searching again)
// and first (each search in a new window).
#include <benchmark/benchmark.h>

#include "catalogue/MainCore.h"
#include "platform/Format.h"
#include "search/SearchCore.h"
#include "search/SearchPattern.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>

namespace {

int envSize(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

constexpr qint64 kLyricsBytes = 2048;

int defaultTracks();

class Core : public MainCore {};

struct Catalogue {
    QTemporaryDir dir;
    Core m;
    int tracks = 0;
    // Ten tracks an artist unless the sizes are given.
    explicit Catalogue(int trackCount)
    {
        tracks = trackCount;
        const int artists = std::max(1, trackCount == defaultTracks() ? envSize("RV_DB_ARTISTS", 5000) : trackCount / 10);
        m.TF = dir.path();
        m.CF.SetValue(QStringLiteral("NextAID"), artists + 1);
        for (int a = 1; a <= artists; ++a) {
            m.Aid = QString::number(a);
            m.ArtistAdd(QStringLiteral("Artist number %1").arg(a));
        }
        // Every track's lyrics are 2 KiB of the database copy; one in a
        // hundred tracks and lyrics holds "love".
        m.CurTFile = dir.filePath(QStringLiteral("open.rld"));
        QFile db(m.CurTFile);
        db.open(QIODevice::WriteOnly);
        QByteArray plain(kLyricsBytes, 'x');
        for (int i = 0; i < plain.size(); i += 40)
            plain[i] = '\n';
        QByteArray loving = plain;
        loving.replace(1000, 4, "Love");
        for (int t = 0; t < tracks; ++t) {
            const QString aid = QString::number(t % artists + 1);
            const bool love = t % 100 == 7;
            const qint64 at = db.pos();
            db.write(love ? loving : plain);
            // A quarter of the titles hold "common".
            const QString title = love       ? QStringLiteral("Lovely title %1").arg(t)
                                  : t % 4 == 1 ? QStringLiteral("Track common title %1").arg(t)
                                               : QStringLiteral("Track title %1").arg(t);
            m.TrackAdd(aid, title,
                       QStringLiteral("L/music/%1/track%2.mp3").arg(aid).arg(t), QString(), QStringLiteral("17"),
                       QStringLiteral("1999"), QStringLiteral("F%1|%2|txt").arg(at).arg(kLyricsBytes), QString(),
                       QStringLiteral("2024/01/02 03:04:05"));
        }
        db.close();
        const int batches = 200;
        m.CF.SetValue(QStringLiteral("Batches"), batches);
        for (int b = 1; b <= batches; ++b) {
            QString contents;
            // Batch 1 holds every track; the others 50 entries each.
            const int n = b == 1 ? tracks : 50;
            for (int k = 0; k < n; ++k) {
                const int t = b == 1 ? k : (b * 50 + k) % std::max(1, tracks);
                contents += QStringLiteral("{%1_%2}").arg(t % artists + 1).arg(t / artists + 1);
            }
            m.CF.SetValue(QStringLiteral("BID%1").arg(b), b);
            m.CF.SetValue(QStringLiteral("BN%1").arg(b), QStringLiteral("Batch %1").arg(b));
            m.CF.SetValue(QStringLiteral("BC%1").arg(b), contents);
        }
        // Read back from its text, as an opened database is.
        m.CF.LoadText(m.CF.GetText());
        // Every Track value in the artist list's order, one per line, for
        // the plain scans the searches are measured against.
        for (int a = 0; a < m.lvArtist.count(); ++a) {
            const QString aid = m.lvArtist.text(a, m.SIAID);
            const qint64 n = fmt::parseCount(m.lvArtist.text(a, m.SIATracks));
            for (qint64 j = 1; j <= n; ++j) {
                const QString tid = m.CF.GetValue(aid + QStringLiteral("TID") + QString::number(j));
                trackValues += m.CF.GetValue(aid + QStringLiteral("Track") + tid).toUtf8();
                trackValues += '\n';
            }
        }
    }
    QByteArray trackValues;
};

// The lines of buffer holding word (lower-case ASCII) in any case: a plain
// scan, byte by byte.
int scanLines(const QByteArray &buffer, const char *word)
{
    const qsizetype n = qsizetype(strlen(word));
    const char *p = buffer.constData();
    const qsizetype size = buffer.size();
    int lines = 0;
    qsizetype i = 0;
    while (i < size) {
        bool hit = false;
        for (; i < size && p[i] != '\n'; ++i) {
            if (hit || (p[i] | 0x20) != word[0])
                continue;
            qsizetype k = 1;
            while (k < n && i + k < size && (p[i + k] | 0x20) == word[k])
                ++k;
            hit = k == n;
        }
        lines += hit;
        ++i;
    }
    return lines;
}

int defaultTracks() { return envSize("RV_DB_TRACKS", 50000); }

// The catalogue of the given number of tracks (default: RV_DB_TRACKS),
// made once.
Catalogue &catalogue(int tracks = defaultTracks())
{
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto &c = made[tracks];
    if (!c)
        c = std::make_unique<Catalogue>(tracks);
    return *c;
}

template <typename F> double seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every (aid, tid) of the catalogue in the artist list's order.
template <typename F> void eachTrack(const MainCore &m, F &&f)
{
    for (int a = 0; a < m.lvArtist.count(); ++a) {
        const QString aid = m.lvArtist.text(a, m.SIAID);
        const qint64 n = fmt::parseCount(m.lvArtist.text(a, m.SIATracks));
        for (qint64 j = 1; j <= n; ++j)
            f(aid, m.CF.GetValue(aid + QStringLiteral("TID") + QString::number(j)));
    }
}

// The cells of one result row, read as a row maker would.
int readCells(const ConfigFile &cf, const QString &aid, const QString &tid)
{
    int bytes = 0;
    for (const char *field : {"Track", "Genre", "Date", "Filename", "Added"})
        bytes += int(cf.GetValue(aid + QLatin1String(field) + tid).size());
    return bytes;
}

// x_loop: the search over the loop's time; x_scan (when a word is given):
// over a plain scan for the word in the Track values held in one buffer.
// fresh: each search in a window of its own, which reads the values it
// keeps between searches first (as the first search after opening the
// window or changing the catalogue does).
void run(benchmark::State &state, const std::function<void(SearchCore::Criteria &)> &criteria,
         const std::function<void()> &loop, int expectRows, const char *scanWord = nullptr, bool fresh = false,
         Catalogue &c = catalogue())
{
    auto s = std::make_unique<SearchCore>(c.m);
    s->FillCombos();
    double total = 0, base = 0, scan = 0;
    for (auto _ : state) {
        state.PauseTiming();
        base += seconds(loop);
        if (scanWord)
            scan += seconds([&] { benchmark::DoNotOptimize(scanLines(c.trackValues, scanWord)); });
        if (fresh) {
            s = std::make_unique<SearchCore>(c.m);
            s->FillCombos();
        }
        s->Crit = SearchCore::Criteria();
        criteria(s->Crit);
        state.ResumeTiming();
        total += seconds([&] { s->cmdSearch_Click(); });
    }
    if (expectRows >= 0 && s->lvResults.count() != expectRows)
        state.SkipWithError("unexpected number of rows");
    state.counters["rows"] = s->lvResults.count();
    state.counters["x_loop"] = base > 0 ? total / base : 0;
    if (scanWord)
        state.counters["x_scan"] = scan > 0 ? total / scan : 0;
    // Per track, to compare runs of other sizes (RV_DB_TRACKS).
    state.counters["ns_track"] = c.tracks > 0 ? total * 1e9 / double(state.iterations()) / c.tracks : 0;
}

void BM_SearchTrackLove(benchmark::State &state)
{
    Catalogue &c = catalogue();
    int found = 0;
    run(
        state, [](auto &k) { k.track = QStringLiteral("love"); },
        [&] {
            found = 0;
            eachTrack(c.m, [&](const QString &aid, const QString &tid) {
                found += c.m.CF.GetValue(aid + QStringLiteral("Track") + tid).toLower().contains(QLatin1String("love"));
            });
            benchmark::DoNotOptimize(found);
        },
        (c.tracks + 92) / 100, "love");
}
BENCHMARK(BM_SearchTrackLove)->Unit(benchmark::kMillisecond);

// A Track search for word, which the plain scan counts in the values, over
// a catalogue of state.range(0) tracks (ten an artist): ns_track of the
// sizes in one run shows how the cost grows.
void searchWord(benchmark::State &state, const char *word, bool fresh = false)
{
    Catalogue &c = catalogue(int(state.range(0)));
    run(
        state, [&](auto &k) { k.track = QString::fromLatin1(word); }, [] {}, scanLines(c.trackValues, word), word,
        fresh, c);
}
// Text in 11 titles ("title 4999", "title 49990" ...) of 50k tracks, and a
// word in a quarter of them.
void BM_SearchTrackRare(benchmark::State &state) { searchWord(state, "title 4999"); }
BENCHMARK(BM_SearchTrackRare)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(200000);
void BM_SearchTrackCommon(benchmark::State &state) { searchWord(state, "common"); }
BENCHMARK(BM_SearchTrackCommon)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(200000);
// The same, each the first search of its window.
void BM_SearchTrackRareFirst(benchmark::State &state) { searchWord(state, "title 4999", true); }
BENCHMARK(BM_SearchTrackRareFirst)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(200000);
void BM_SearchTrackCommonFirst(benchmark::State &state) { searchWord(state, "common", true); }
BENCHMARK(BM_SearchTrackCommonFirst)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(200000);

// Every track by name, then every track again by file name: 50,000 rows
// and 50,000 duplicate tests.
void BM_SearchAllThenFilename(benchmark::State &state)
{
    Catalogue &c = catalogue();
    run(
        state,
        [](auto &k) {
            k.track = QStringLiteral("*");
            k.filename = QStringLiteral("*");
        },
        [&] {
            int bytes = 0;
            eachTrack(c.m, [&](const QString &aid, const QString &tid) { bytes += readCells(c.m.CF, aid, tid); });
            eachTrack(c.m, [&](const QString &aid, const QString &tid) {
                bytes += int(c.m.CF.GetValue(aid + QStringLiteral("Filename") + tid).size());
            });
            benchmark::DoNotOptimize(bytes);
        },
        c.tracks);
}
BENCHMARK(BM_SearchAllThenFilename)->Unit(benchmark::kMillisecond);

void BM_SearchBatch(benchmark::State &state)
{
    Catalogue &c = catalogue();
    run(
        state, [](auto &k) { k.batch = 1; },
        [&] {
            int bytes = 0;
            const QString bc = c.m.CF.GetValue(QStringLiteral("BC1"));
            for (QStringView piece : QStringView(bc).split(u'}', Qt::SkipEmptyParts)) {
                const qsizetype us = piece.indexOf(u'_');
                const QString aid = piece.mid(1, us - 1).toString(), tid = piece.mid(us + 1).toString();
                bytes += readCells(c.m.CF, aid, tid) + int(c.m.lvArtist.find(c.m.SIAID, aid));
            }
            benchmark::DoNotOptimize(bytes);
        },
        c.tracks);
}
BENCHMARK(BM_SearchBatch)->Unit(benchmark::kMillisecond);

void BM_SearchLyricsLove(benchmark::State &state)
{
    Catalogue &c = catalogue();
    run(
        state, [](auto &k) { k.lyrics = QStringLiteral("love"); },
        [&] {
            QFile db(c.m.CurTFile);
            db.open(QIODevice::ReadOnly);
            int found = 0;
            qint64 at = 0;
            eachTrack(c.m, [&](const QString &aid, const QString &tid) {
                benchmark::DoNotOptimize(c.m.CF.GetValue(aid + QStringLiteral("Lyrics") + tid));
                db.seek(at);
                found += db.read(kLyricsBytes).contains("love");
                at += kLyricsBytes;
            });
            benchmark::DoNotOptimize(found);
        },
        (c.tracks + 92) / 100);
}
BENCHMARK(BM_SearchLyricsLove)->Unit(benchmark::kMillisecond);

// Many stars over a long run of "a" with no "b": beside a plain search for
// "b" in the same text (x_find), and for 128 KiB beside 64 KiB (x_half).
void BM_MatcherStars(benchmark::State &state)
{
    SearchPattern p;
    p.prepare(u"*a*a*a*a*a*a*a*a*b");
    const QString text(int(state.range(0)) * 1024, u'a');
    const QString half(int(state.range(0)) * 512, u'a');
    double total = 0, find = 0, halfTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        find += seconds([&] { benchmark::DoNotOptimize(text.indexOf(u'b')); });
        halfTime += seconds([&] { benchmark::DoNotOptimize(p.matches(half)); });
        state.ResumeTiming();
        total += seconds([&] { benchmark::DoNotOptimize(p.matches(text)); });
    }
    state.counters["x_find"] = find > 0 ? total / find : 0;
    state.counters["x_half"] = halfTime > 0 ? total / halfTime : 0;
}
BENCHMARK(BM_MatcherStars)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace
