// Sorting 5,000 artists and 50,000 statistics rows by a number column,
// against sorting the same texts alphabetically.
#include "catalogue/ReportList.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QRandomGenerator>

#include <chrono>

namespace {

// Rows whose column 1 holds counts such as "1,234" in random order.
QList<QStringList> randomRows(int rows)
{
    QRandomGenerator g(7);
    QList<QStringList> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const int n = int(g.bounded(2000000));
        out << QStringList{QStringLiteral("Row %1").arg(r), QLocale(QLocale::English).toString(n)};
    }
    return out;
}

void refill(ReportList &lv, const QList<QStringList> &rows)
{
    lv.clear();
    for (const QStringList &r : rows)
        lv.addRow(r);
}

double seconds(ReportList &lv, bool numeric, bool up)
{
    const auto t0 = std::chrono::steady_clock::now();
    numeric ? lv.sortNumeric(1, up) : lv.sortText(1, up);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each timed sort is paired with an untimed text sort of the same column in
// the same direction, both from the same random starting order, so the
// ratio compares like with like under the same load of the machine.
void sortBench(benchmark::State &state, bool numeric)
{
    const QList<QStringList> rows = randomRows(int(state.range(0)));
    ReportList lv({QStringLiteral("Name"), QStringLiteral("Count")});
    double total = 0, text = 0;
    bool up = true;
    for (auto _ : state) {
        state.PauseTiming();
        refill(lv, rows);
        text += seconds(lv, false, up);
        refill(lv, rows);
        state.ResumeTiming();
        total += seconds(lv, numeric, up);
        up = !up;
    }
    state.counters["x_text"] = total / text;
}

void BM_SortNumberColumn(benchmark::State &state) { sortBench(state, true); }
BENCHMARK(BM_SortNumberColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State &state) { sortBench(state, false); }
BENCHMARK(BM_SortTextColumn)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
