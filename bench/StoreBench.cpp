// The key/value store at the size of a large catalogue: 500,000 keys. Whole
// store to text and back (the catalogue lump of every save and open), and
// single reads and writes by key.
#include "catalogue/store/ConfigFile.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

constexpr int Keys = 500000;

// 5,000 artists with 10 tracks each and the 10 track fields per track.
struct Store {
    ConfigFile cf;
    QByteArray text;
    QVector<QString> keys;      // every key, shuffled
    // One replacement value per key position, used by the write benchmark.
    QVector<QString> values;

    Store()
    {
        // Keys are artist number, field name and track number, such as 1TID1 or 12Genre3. Each
        // artist gives 100 keys, so 500,000 keys take exactly 5,000 artists.
        const char *fields[] = {"TID", "Track", "Filename", "Picture", "Genre", "Date", "Added", "Lyrics", "Notes", "Extra"};
        keys.reserve(Keys);
        for (int a = 1; keys.size() < Keys; ++a)
            for (int t = 1; t <= 10; ++t)
                for (const char *f : fields)
                    keys << QString::number(a) + QLatin1String(f) + QString::number(t);
        // Cuts the last artist's overshoot when Keys is not a multiple of 100.
        keys.resize(Keys);
        // Fixed seed, so every run builds the same values and the same shuffled order.
        QRandomGenerator rng(42);
        for (int i = 0; i < keys.size(); ++i) {
            cf.SetValue(keys[i], QStringLiteral("F%1|%2|mp3 value of key %3").arg(rng.bounded(1 << 30)).arg(rng.bounded(1 << 23)).arg(i));
            values << QStringLiteral("new value %1").arg(i);
        }
        // Fisher–Yates shuffle done after the store is filled, so reads and writes visit keys in
        // random order rather than in the order they were set.
        for (int i = keys.size() - 1; i > 0; --i)
            std::swap(keys[i], keys[rng.bounded(i + 1)]);
        // Taken once; the load benchmark parses it, and the text benchmarks report its size as
        // bytes processed.
        text = cf.GetText();
    }
};

Store &store()
{
    // Built on first use by whichever store benchmark runs first, and shared by all of them.
    static Store s;
    return s;
}

void BM_StoreGetText(benchmark::State &state)
{
    Store &s = store();
    for (auto _ : state) {
        QByteArray t = s.cf.GetText();
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(state.iterations() * s.text.size());
    state.SetItemsProcessed(state.iterations() * Keys);
}
BENCHMARK(BM_StoreGetText)->Unit(benchmark::kMillisecond);

void BM_StoreLoadText(benchmark::State &state)
{
    Store &s = store();
    ConfigFile cf;
    for (auto _ : state) {
        cf.LoadText(s.text);
        benchmark::DoNotOptimize(cf.Count());
    }
    state.SetBytesProcessed(state.iterations() * s.text.size());
    state.SetItemsProcessed(state.iterations() * Keys);
}
BENCHMARK(BM_StoreLoadText)->Unit(benchmark::kMillisecond);

void BM_StoreGetValue(benchmark::State &state)
{
    Store &s = store();
    int i = 0;
    for (auto _ : state) {
        QString v = s.cf.GetValue(s.keys[i]);
        benchmark::DoNotOptimize(v.constData());
        if (++i == Keys)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetValue);

void BM_StoreGetValueMissing(benchmark::State &state)
{
    Store &s = store();
    int i = 0;
    for (auto _ : state) {
        // Every stored key ends in a digit, so a key with x appended is never present and each
        // read is a miss.
        QString v = s.cf.GetValue(s.keys[i] + u'x');
        benchmark::DoNotOptimize(v.constData());
        if (++i == Keys)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetValueMissing);

void BM_StoreSetValue(benchmark::State &state)
{
    Store &s = store();
    ConfigFile cf = s.cf; // a copy, so the shared store keeps its text
    int i = 0;
    for (auto _ : state) {
        // After the first full pass over the keys, each write replaces a value with the same text.
        cf.SetValue(s.keys[i], s.values[i]);
        if (++i == Keys)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetValue);

} // namespace
