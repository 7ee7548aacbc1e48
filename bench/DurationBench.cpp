// Play lengths in the track list: 2,000 embedded MP3s measured from their
// byte ranges in one database copy, against the same listing with the play
// lengths left blank (the floor) and against extracting each object to a
// file first.
#include "catalogue/Duration.h"
#include "catalogue/PWAD.h"
#include "catalogue/ReportList.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>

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
// length cell of each reference.
template <typename Length>
void list(ReportList &lv, const QStringList &refs, Length length)
{
    lv.clear();
    for (int n = 0; n < refs.size(); ++n) {
        const int row = lv.addRow(QStringLiteral("Track %1").arg(n + 1), QStringLiteral("TI%1").arg(n + 1));
        lv.setText(row, 1, QStringLiteral("(Embedded file)"));
        lv.setText(row, 2, length(refs[n]));
        lv.setText(row, 3, QStringLiteral("Blues (0)"));
        lv.setText(row, 4, QStringLiteral("1999"));
        lv.setText(row, 5, QString::number(n + 1));
        lv.setText(row, 6, QStringLiteral("2024/01/01 10:00:00"));
    }
}

// Seconds of one blank listing, the floor the other runs are set against.
double blankSeconds()
{
    static const double s = [] {
        ReportList lv(Headers);
        auto &c = catalogue();
        const auto t0 = std::chrono::steady_clock::now();
        constexpr int Rounds = 20;
        for (int i = 0; i < Rounds; ++i)
            list(lv, c.refs, [](const QString &) { return QString(); });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / Rounds;
    }();
    return s;
}

void BM_TrackListBlankLengths(benchmark::State &state)
{
    ReportList lv(Headers);
    auto &c = catalogue();
    for (auto _ : state)
        list(lv, c.refs, [](const QString &) { return QString(); });
}
BENCHMARK(BM_TrackListBlankLengths)->Unit(benchmark::kMillisecond);

void BM_TrackListRangeLengths(benchmark::State &state)
{
    ReportList lv(Headers);
    auto &c = catalogue();
    const double floor = blankSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        list(lv, c.refs, [&](const QString &ref) { return num2timeRef(ref, c.copy); });
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_blank"] = total / double(state.iterations()) / floor;
}
BENCHMARK(BM_TrackListRangeLengths)->Unit(benchmark::kMillisecond);

void BM_TrackListExtractedLengths(benchmark::State &state)
{
    ReportList lv(Headers);
    auto &c = catalogue();
    const PWAD pwad;
    const QString out = c.dir.filePath(QStringLiteral("Track0.mp3"));
    const double floor = blankSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        list(lv, c.refs, [&](const QString &ref) {
            const QStringList p = ref.mid(1).split(u'|');
            pwad.ReadBytes(c.copy, p[0].toULongLong(), p[1].toULongLong(), out);
            return num2time(out);
        });
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_blank"] = total / double(state.iterations()) / floor;
}
BENCHMARK(BM_TrackListExtractedLengths)->Unit(benchmark::kMillisecond);

} // namespace
