// "Add all to selected batch": 50,000 result tokens into a batch of 5,000
// entries, against joining the same tokens into one text in the same run;
// the ratio is printed as x_join.
#include <benchmark/benchmark.h>

#include "search/SearchCore.h"

#include <QStringList>

#include <chrono>

namespace {

// Half the rows' tracks are in the batch already, a few stand twice.
struct Tokens {
    QString contents;
    QStringList rows;
    Tokens()
    {
        for (int i = 0; i < 5000; ++i)
            contents += QStringLiteral("{%1_%2}").arg(i % 5000 + 1).arg(i * 2 + 1);
        for (int i = 0; i < 50000; ++i)
            rows << QStringLiteral("{%1_%2}").arg(i % 5000 + 1).arg(i % 20000);
    }
};

double seconds(auto &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AddAllToSelectedBatch(benchmark::State &state)
{
    static const Tokens t;
    double total = 0, join = 0;
    qsizetype size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        join += seconds([&] {
            const QString all = t.contents + t.rows.join(QString());
            benchmark::DoNotOptimize(all.size());
        });
        state.ResumeTiming();
        total += seconds([&] {
            const QString out = SearchCore::AddTokens(t.contents, t.rows);
            size = out.size();
            benchmark::DoNotOptimize(size);
        });
    }
    if (size <= t.contents.size())
        state.SkipWithError("nothing added");
    state.counters["x_join"] = total / join;
}
BENCHMARK(BM_AddAllToSelectedBatch)->Unit(benchmark::kMillisecond);

} // namespace
