// Track searches as a user meets them: the catalogue benchmarks' database
// (a tenth as many artists as tracks) opened from its saved file through
// OpenFile, a search window made on it, the search run and every cell of
// every result row read. Each is paired, in the same iteration, with the
// same rows in SQLite (its C API, a database file of one table in the
// artist list's order): a LIKE over the rows for a first search, an FTS5
// trigram index for a search repeated in the same window. x_sqlite is the
// search over its baseline; x_per_track_vs_200k the cost per track against
// the 200,000 run of the same benchmark (benchPerTrack). Sizes 200,000 and
// 1,000,000 tracks. The Settled ones search a store that holds no changes
// since its load, to tell the search's own cost from the open's.
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/MainCore.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "search/SearchCore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <malloc.h>

namespace {

class Core : public MainCore {};

constexpr const char *kRare = "title 19999";   // 11 titles at either size
constexpr const char *kCommon = "title";       // every title

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The rows of a saved catalogue in SQLite: artist, track, aid, tid, genre,
// date, filename, artist added, track added; rowid in the artist list's
// order, and a trigram index of the track names.
struct Rows {
    QTemporaryDir dir;
    std::string path;

    explicit Rows(const QString &catalogue)
    {
        path = QFile::encodeName(dir.filePath(QStringLiteral("rows.sqlite"))).toStdString();
        Core c;
        c.TF = paths::privateTemp(QStringLiteral("Ravelune"));
        c.OpenFile(catalogue);
        sqlite3 *db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                     "CREATE TABLE t(artist TEXT, track TEXT, aid TEXT, tid TEXT, genre TEXT, date TEXT,"
                     " filename TEXT, aadded TEXT, tadded TEXT);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        for (int a = 0; a < c.lvArtist.count(); ++a) {
            const QString aid = c.lvArtist.text(a, c.SIAID);
            const qint64 n = fmt::parseCount(c.lvArtist.text(a, c.SIATracks));
            for (qint64 j = 1; j <= n; ++j) {
                const QString tid = c.CF.GetValue(aid + QStringLiteral("TID") + QString::number(j));
                const QString file = c.CF.GetValue(aid + QStringLiteral("Filename") + tid);
                const QStringList cells{c.lvArtist.text(a),
                                        c.CF.GetValue(aid + QStringLiteral("Track") + tid),
                                        aid,
                                        tid,
                                        QStringLiteral("Rock (17)"),
                                        c.CF.GetValue(aid + QStringLiteral("Date") + tid),
                                        file.mid(1),
                                        c.lvArtist.text(a, c.SIAAdded),
                                        c.CF.GetValue(aid + QStringLiteral("Added") + tid)};
                for (int i = 0; i < cells.size(); ++i) {
                    const QByteArray u = cells[i].toUtf8();
                    sqlite3_bind_text(ins, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                }
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db,
                     "CREATE VIRTUAL TABLE ft USING fts5(track, content='t', content_rowid='rowid',"
                     " tokenize='trigram');"
                     "INSERT INTO ft(ft) VALUES('rebuild'); COMMIT;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        c.HeldFile.release();
    }
};

struct Fixture {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<Rows> rows;
};

Fixture &fixture(int tracks)
{
    static std::map<int, Fixture *> made;
    Fixture *&f = made[tracks];
    if (!f) {
        f = new Fixture;
        atRunEnd([f] { delete f; });
        // A copy of its own: other benchmarks of the run keep the
        // catalogue open (and so locked) until the run ends.
        f->file = f->dir.filePath(QStringLiteral("catalogue.rld"));
        QFile::copy(databaseBenchCatalogue(tracks, nullptr), f->file);
        f->rows = std::make_unique<Rows>(f->file);
        malloc_trim(0);
    }
    return *f;
}

// Every cell of every row of a result, as the statement hands them out.
qint64 readStatement(sqlite3_stmt *st)
{
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 9; ++i) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            bytes += sqlite3_column_bytes(st, i);
        }
    return bytes;
}

// A first search: the database opened and the rows found by LIKE.
qint64 sqliteLike(const Rows &rows, const char *word, qint64 *found)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(rows.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM t WHERE track LIKE ?1", -1, &st, nullptr);
    const std::string pattern = std::string("%") + word + "%";
    sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_STATIC);
    qint64 bytes = 0, n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        for (int i = 0; i < 9; ++i) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            bytes += sqlite3_column_bytes(st, i);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (found)
        *found = n;
    return bytes;
}

// A repeated search: the trigram index of an open database.
struct Trigram {
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    explicit Trigram(const Rows &rows)
    {
        sqlite3_open_v2(rows.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "SELECT t.* FROM ft JOIN t ON t.rowid = ft.rowid WHERE ft MATCH ?1 ORDER BY ft.rowid",
                           -1, &st, nullptr);
    }
    ~Trigram()
    {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    qint64 run(const char *word)
    {
        const std::string phrase = std::string("\"") + word + "\"";
        sqlite3_bind_text(st, 1, phrase.c_str(), -1, SQLITE_TRANSIENT);
        const qint64 bytes = readStatement(st);
        sqlite3_reset(st);
        return bytes;
    }
};

// Every cell of every result row.
qint64 readRows(const SearchCore &s)
{
    qint64 bytes = 0;
    for (int r = 0; r < s.lvResults.count(); ++r)
        for (int c = 0; c < s.lvResults.columns(); ++c)
            bytes += s.lvResults.text(r, c).size();
    return bytes;
}

// The catalogue opened. settled: its store then read again from its own
// text, so it holds no changes since its load (what the search costs
// where opening leaves nothing changed).
std::unique_ptr<Core> opened(const Fixture &fx, bool settled)
{
    auto c = std::make_unique<Core>();
    c->TF = paths::privateTemp(QStringLiteral("Ravelune"));
    c->OpenFile(fx.file);
    if (settled)
        c->CF.LoadText(c->CF.GetText());
    return c;
}

// fresh: each search the first of a window on a catalogue just opened,
// against LIKE; else a search repeated in one window, against the trigram
// index.
void search(benchmark::State &state, const char *name, const char *word, bool fresh, bool settled = false)
{
    const int tracks = int(state.range(0));
    Fixture &fx = fixture(tracks);
    qint64 expect = 0;
    sqliteLike(*fx.rows, word, &expect);
    auto c = opened(fx, settled);
    if (c->CurFile != fx.file) {
        state.SkipWithError("the database did not open");
        return;
    }
    std::unique_ptr<SearchCore> s;
    Trigram trigram(*fx.rows);
    double total = 0, base = 0, growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh || !s) {
            s.reset();
            if (fresh) {
                c->HeldFile.release();
                c = opened(fx, settled);
            }
            s = std::make_unique<SearchCore>(*c);
            s->FillCombos();
            s->Crit.track = QString::fromLatin1(word);
            if (!fresh)
                s->cmdSearch_Click();   // the window has searched before
        }
        // Between two searches the window waits for the user, who takes
        // longer to type the next word than the window takes to make a
        // column while it waits.
        while (s->makingColumn())
            QCoreApplication::processEvents();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fresh ? sqliteLike(*fx.rows, word, nullptr) : trigram.run(word));
        base += since(t0);
        malloc_trim(0);
        const qint64 before = benchResidentBytes();
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        s->cmdSearch_Click();
        benchmark::DoNotOptimize(readRows(*s));
        total += since(t0);
        state.PauseTiming();
        growth = std::max(growth, double(benchResidentBytes() - before));
        rows = s->lvResults.count();
        state.ResumeTiming();
    }
    if (rows != expect)
        state.SkipWithError("the search and the baseline found different rows");
    s.reset();
    c->HeldFile.release();
    state.counters["rows"] = rows;
    state.counters["x_sqlite"] = base > 0 ? total / base : 0;
    state.counters["file_MiB"] = double(QFileInfo(fx.file).size()) / (1 << 20);
    state.counters["x_rss_growth_of_file"] = growth / double(QFileInfo(fx.file).size());
    benchPerTrack(state, name, tracks, total);
}

void BM_SearchOpened_RareFirst(benchmark::State &s) { search(s, "rare first", kRare, true); }
void BM_SearchOpened_RareAgain(benchmark::State &s) { search(s, "rare again", kRare, false); }
void BM_SearchOpened_CommonFirst(benchmark::State &s) { search(s, "common first", kCommon, true); }
void BM_SearchSettled_RareFirst(benchmark::State &s) { search(s, "settled rare first", kRare, true, true); }
void BM_SearchSettled_CommonFirst(benchmark::State &s) { search(s, "settled common first", kCommon, true, true); }

} // namespace

BENCHMARK(BM_SearchOpened_RareFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_SearchOpened_RareAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_SearchOpened_CommonFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_SearchSettled_RareFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_SearchSettled_CommonFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(200000)->Arg(1000000);
