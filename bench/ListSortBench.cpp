// Sorting 5,000 artists and 50,000 statistics rows by a number column,
// against sorting the same texts alphabetically.
#include "catalogue/ReportList.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QRandomGenerator>

#include <chrono>

namespace {

// Rows whose column 1 holds counts such as "1,234" in random order.
void fill(ReportList &lv, int rows)
{
    QRandomGenerator g(7);
    for (int r = 0; r < rows; ++r) {
        const int n = int(g.bounded(2000000));
        lv.addRow(QStringList{QStringLiteral("Row %1").arg(r), QLocale(QLocale::English).toString(n)});
    }
}

double seconds(ReportList &lv, bool numeric, int rounds)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        numeric ? lv.sortNumeric(1, i % 2 == 0) : lv.sortText(1, i % 2 == 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

void sortBench(benchmark::State &state, bool numeric)
{
    const int rows = int(state.range(0));
    ReportList lv({QStringLiteral("Name"), QStringLiteral("Count")});
    fill(lv, rows);
    const double text = seconds(lv, false, 6);
    double total = 0;
    bool up = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        numeric ? lv.sortNumeric(1, up) : lv.sortText(1, up);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        up = !up;
    }
    state.counters["x_text"] = total / double(state.iterations()) / text;
}

void BM_SortNumberColumn(benchmark::State &state) { sortBench(state, true); }
BENCHMARK(BM_SortNumberColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State &state) { sortBench(state, false); }
BENCHMARK(BM_SortTextColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
