// Selecting an artist of 2,000 tracks, half of them MP3s embedded in the
// database copy and half linked files: the track list filled with play
// lengths measured where the music lies, against the same fill with the play
// lengths left blank. And removing an artist of 2,000 tracks from a database
// of 200 batches.
#include "catalogue/MainCore.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int Tracks = 2000;

// An MP3 object: a frame header (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz)
// and about 1.5 s of frames.
QByteArray mp3Object()
{
    QByteArray o;
    for (int i = 0; i < 57; ++i) {
        o += QByteArray("\xFF\xFB\x90\x44", 4);
        o += QByteArray(413, '\0');
    }
    return o;
}

struct Database {
    QTemporaryDir dir;
    MainCore m;
    QString aid = QStringLiteral("1");

    Database()
    {
        m.TF = dir.filePath(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.CurTFile = dir.filePath(QStringLiteral("copy.rld"));
        QFile f(m.CurTFile);
        f.open(QIODevice::WriteOnly);
        f.write("RVLD\0\0\0\0\0\0\0\0", 12);
        const QByteArray o = mp3Object();
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
        m.Aid = aid;
        m.ArtistAdd(QStringLiteral("Band"));
        for (int i = 0; i < Tracks; ++i) {
            QString ref;
            if (i % 2 == 0) {
                ref = QStringLiteral("F%1|%2|mp3").arg(f.pos()).arg(o.size());
                f.write(o);
            } else {
                const QString linked = dir.filePath(QStringLiteral("linked%1.mp3").arg(i % 50));
                if (!QFile::exists(linked)) {
                    QFile l(linked);
                    l.open(QIODevice::WriteOnly);
                    l.write(o);
                }
                ref = QStringLiteral("L") + linked;
            }
            m.TrackAdd(aid, QStringLiteral("Track %1").arg(i), ref, QString(), QStringLiteral("13"),
                       QStringLiteral("1999"), QString(), QString(), QStringLiteral("2024/01/01 10:00:00"));
        }
    }
};

Database &database()
{
    static Database d;
    return d;
}

double fillSeconds(bool lengths)
{
    Database &d = database();
    const auto t0 = std::chrono::steady_clock::now();
    d.m.FillTrackList(d.aid, Tracks, lengths);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SelectArtistBlankLengths(benchmark::State &state)
{
    Database &d = database();
    for (auto _ : state)
        d.m.FillTrackList(d.aid, Tracks, false);
}
BENCHMARK(BM_SelectArtistBlankLengths)->Unit(benchmark::kMillisecond);

// Each timed fill is paired with an untimed blank fill of the same rows,
// cells and genre names, so the ratio compares the two under the same load
// of the machine. The blank fill measured follows another blank fill, as in
// a loop of blank fills alone.
void BM_SelectArtistPlayLengths(benchmark::State &state)
{
    Database &d = database();
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillSeconds(false);
        floor += fillSeconds(false);
        state.ResumeTiming();
        total += fillSeconds(true);
    }
    d.m.FillTrackList(d.aid, Tracks, true);
    if (d.m.lvTrack.text(0, d.m.SITPlayLength) != QLatin1String("0:01"))
        state.SkipWithError("play length not measured");
    if (!QDir(d.m.TF).isEmpty())
        state.SkipWithError("music was copied out of the database");
    state.counters["x_blank"] = total / floor;
}
BENCHMARK(BM_SelectArtistPlayLengths)->Unit(benchmark::kMillisecond);

// Every question answered Yes.
class YesPrompts : public Prompts {
public:
    MsgAnswer message(const QString &, const QString &, MsgIcon, MsgButtons, int) override { return MsgAnswer::Yes; }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(FileRequest &) override { return {}; }
    QString saveFile(FileRequest &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    std::optional<int> colour(int) override { return {}; }
    std::optional<FontChoice> font(const FontChoice &) override { return {}; }
    void beep() override {}
};

// A database with one artist of 2,000 tracks and `batches` batches, each
// holding 20 of the artist's tracks among 20 of another artist's.
void buildForRemoval(MainCore &m, int batches)
{
    m.CF.ClearAll();
    m.lvArtist.clear();
    m.lvTrack.clear();
    m.Aid = QStringLiteral("1");
    m.ArtistAdd(QStringLiteral("Gone"));
    for (int i = 0; i < Tracks; ++i)
        m.TrackAdd(QStringLiteral("1"), QStringLiteral("t%1").arg(i), QString(), QString(), QStringLiteral("0"),
                   QString(), QString(), QString(), QString());
    m.CF.SetValue(QStringLiteral("Batches"), qint64(batches));
    for (int b = 1; b <= batches; ++b) {
        QString c;
        for (int k = 0; k < 20; ++k)
            c += QStringLiteral("{1_%1}{2_%2}").arg((b * 37 + k * 101) % Tracks + 1).arg(k + 1);
        m.CF.SetValue(QStringLiteral("BID") + QString::number(b), qint64(b));
        m.CF.SetValue(QStringLiteral("BC") + QString::number(b), c);
    }
    m.lvArtist.setCurrentRow(0);
}

double removalSeconds(MainCore &m, int batches)
{
    buildForRemoval(m, batches);
    const auto t0 = std::chrono::steady_clock::now();
    m.mnuARemove_Click();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each timed removal is paired with an untimed removal of the same artist
// from a database without batches, so the ratio shows what the batches
// cost under the same load of the machine.
void removal(benchmark::State &state, int batches)
{
    YesPrompts yes;
    services::setPrompts(&yes);
    MainCore m;
    double total = 0, none = 0;
    for (auto _ : state) {
        state.PauseTiming();
        none += removalSeconds(m, 0);
        buildForRemoval(m, batches);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        m.mnuARemove_Click();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (m.lvArtist.count() != 0 || m.CF.GetValue(QStringLiteral("BC1")).contains(QLatin1String("{1_")))
        state.SkipWithError("the artist was not removed from the list and every batch");
    state.counters["x_no_batches"] = total / none;
    services::setPrompts(nullptr);
}

void BM_RemoveArtist2000TracksNoBatches(benchmark::State &state) { removal(state, 0); }
BENCHMARK(BM_RemoveArtist2000TracksNoBatches)->Unit(benchmark::kMillisecond);

void BM_RemoveArtist2000Tracks200Batches(benchmark::State &state) { removal(state, 200); }
BENCHMARK(BM_RemoveArtist2000Tracks200Batches)->Unit(benchmark::kMillisecond);

} // namespace
