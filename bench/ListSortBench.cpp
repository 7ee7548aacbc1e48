// Sorting 5,000 artists and 50,000 statistics rows by a number column and by
// the name column, and filling a list kept sorted by name row by row (as
// opening a database fills the artist list), each against a plain sort of
// the same texts (Qt's case-insensitive comparison on a bare vector, no list,
// no collation).
#include "catalogue/ReportList.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace {

// Names such as "Céline Band 12" (accents, mixed case, numbers inside) in
// column 0 and counts such as "1,234" in column 1, in random order.
QList<QStringList> randomRows(int rows)
{
    static const char *const words[] = {"Abba",   "band",  "C\xc3\xa9line", "delta", "\xc3\x89lan",
                                        "Zebra",  "ocean", "\xc3\x96ga",     "Night", "quartet"};
    QRandomGenerator g(7);
    QList<QStringList> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QString name = QString::fromUtf8(words[g.bounded(10)]) + u' ' + QString::fromUtf8(words[g.bounded(10)])
                             + u' ' + QString::number(g.bounded(1000));
        const int n = int(g.bounded(2000000));
        out << QStringList{name, QLocale(QLocale::English).toString(n)};
    }
    return out;
}

void refill(ReportList &lv, const QList<QStringList> &rows)
{
    lv.clear();
    for (const QStringList &r : rows)
        lv.addRow(r);
}

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: the column's texts sorted on their own.
double plainSeconds(const QList<QStringList> &rows, int col, bool up)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<QString> texts;
    texts.reserve(size_t(rows.size()));
    for (const QStringList &r : rows)
        texts.push_back(r.value(col));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive);
        return up ? c < 0 : c > 0;
    });
    benchmark::DoNotOptimize(order.data());
    return since(t0);
}

// Each timed sort is paired with an untimed plain sort of the same column in
// the same direction, so the ratio compares like with like under the same
// load of the machine.
void sortBench(benchmark::State &state, bool numeric)
{
    const QList<QStringList> rows = randomRows(int(state.range(0)));
    const int col = numeric ? 1 : 0;
    ReportList lv({QStringLiteral("Name"), QStringLiteral("Count")});
    double total = 0, plain = 0;
    bool up = true;
    for (auto _ : state) {
        state.PauseTiming();
        plain += plainSeconds(rows, col, up);
        refill(lv, rows);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        numeric ? lv.sortNumeric(col, up) : lv.sortText(col, !up);
        total += since(t0);
        up = !up;
    }
    state.counters["x_plain"] = total / plain;
}

void BM_SortNumberColumn(benchmark::State &state) { sortBench(state, true); }
BENCHMARK(BM_SortNumberColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State &state) { sortBench(state, false); }
BENCHMARK(BM_SortTextColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Rows added one by one to a list kept sorted by name, each going to its
// place.
void BM_KeptSortedFill(benchmark::State &state)
{
    const QList<QStringList> rows = randomRows(int(state.range(0)));
    ReportList lv({QStringLiteral("Name"), QStringLiteral("Count")});
    double total = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plain += plainSeconds(rows, 0, true);
        lv.setKeptSorted(false);
        lv.clear();
        lv.setKeptSorted(true, 0, false);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (const QStringList &r : rows)
            lv.addRow(r);
        total += since(t0);
    }
    state.counters["x_plain"] = total / plain;
}
BENCHMARK(BM_KeptSortedFill)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
