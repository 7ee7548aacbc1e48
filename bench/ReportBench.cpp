// The HTML report over the catalogue benchmarks' database, each run paired
// with its baseline in the same iteration:
// - BM_Report_Catalogue: pictures and play lengths off, against reading the
//   same store and statistics values and appending them, unescaped, with
//   their tags into one buffer written once (x_plain, want under 3).
// - BM_Report_PlayLengths: 2,000 embedded MP3 tracks with play lengths on,
//   against the report without them plus the play lengths of the same
//   references measured on their own (x_apart, want under 1.5).
#include <benchmark/benchmark.h>

#include "bench/DatabaseBench.h"
#include "catalogue/Duration.h"
#include "catalogue/MainCore.h"
#include "catalogue/ReportList.h"
#include "platform/Automation.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "report/ReportWriter.h"

#include "VelloyOcxPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class Core : public MainCore {};

const QString kMusic = QStringLiteral(RAVELUNE_BENCH_MUSIC);

VelloyControl &velloy()
{
    static VelloyControl *v = [] {
        auto *c = new VelloyControl;
        if (!c->available()) {
            // Not installed yet: registered from the build, as the installer would.
            delete c;
            automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
            c = new VelloyControl;
        }
        return c;
    }();
    return *v;
}

ReportWriter writer(MainCore &core, const ReportList *stats, const ReportOptions &o)
{
    VelloyControl *v = &velloy();
    return ReportWriter(
        core, stats, o, [v](QString &t, bool brs) { return v->PT2HTML(t, brs); },
        [v](const QString &f) { return v->DirExists(f); });
}

struct Opened {
    QTemporaryDir dir;
    Core core;
    const ReportList *stats = nullptr;
    QString out;
};

Opened &catalogue()
{
    static Opened *o = [] {
        auto *x = new Opened;
        const QString file = databaseBenchCatalogue(&x->stats);
        x->core.TF = paths::privateTemp(QStringLiteral("Ravelune"));
        x->core.OpenFile(file);
        x->out = x->dir.filePath(QStringLiteral("Report.htm"));
        return x;
    }();
    return *o;
}

// Every value the report reads, each appended between its tags, in one
// buffer written once.
double plainSeconds(Opened &o)
{
    QElapsedTimer t;
    t.start();
    const MainCore &c = o.core;
    QString doc;
    doc.reserve(qsizetype(4096) + qsizetype(c.lvArtist.count()) * 160 + o.stats->count() * 300);
    const auto tag = [&](const char *open, const QString &v, const char *close) {
        doc += QLatin1String(open) + v + QLatin1String(close) + QStringLiteral("\r\n");
    };
    tag("<title>", c.CF.GetValue(QStringLiteral("Title")), "</title>");
    for (int r = 0; r < c.lvArtist.count(); ++r) {
        const QString aid = c.lvArtist.text(r, c.SIAID);
        tag("<h4>", aid + QStringLiteral(": ") + c.lvArtist.text(r), "</h4>");
        tag("<p>", c.lvArtist.text(r, c.SIAAdded), "</p>");
        tag("<p>", c.lvArtist.text(r, c.SIAWebsite), "</p>");
        tag("<p>", c.lvArtist.text(r, c.SIATracks), "</p>");
        const qint64 n = fmt::parseCount(c.lvArtist.text(r, c.SIATracks));
        for (qint64 i = 1; i <= n; ++i) {
            const QString tid = c.CF.GetValue(aid + QStringLiteral("TID") + QString::number(i));
            for (const char *f : {"Track", "Added", "Filename", "Genre", "Date", "Lyrics", "Notes"})
                tag("<p>", c.CF.GetValue(aid + QLatin1String(f) + tid), "</p>");
        }
    }
    const qint64 batches = fmt::parseCount(c.CF.GetValue(QStringLiteral("Batches")));
    for (qint64 i = 1; i <= batches; ++i) {
        const QString bid = c.CF.GetValue(QStringLiteral("BID") + QString::number(i));
        tag("<p>", c.CF.GetValue(QStringLiteral("BN") + bid), "</p>");
        tag("<p>", c.CF.GetValue(QStringLiteral("BA") + bid), "</p>");
        const QString contents = c.CF.GetValue(QStringLiteral("BC") + bid);
        for (const QStringView piece : QStringView(contents).split(u'}', Qt::SkipEmptyParts)) {
            const qsizetype us = piece.indexOf(u'_');
            if (us < 0)
                continue;
            const QString aid = piece.left(us).mid(1).toString();
            tag("", c.CF.GetValue(aid + QStringLiteral("Track") + piece.mid(us + 1).toString()), "<br>");
        }
    }
    for (int r = 0; r < o.stats->count(); ++r)
        for (int col = 0; col < 10; ++col)
            tag("<td>", o.stats->text(r, col), "</td>");
    QFile f(o.out);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(doc.toUtf8());
    return double(t.nsecsElapsed()) / 1e9;
}

ReportOptions noPicturesNoLengths()
{
    ReportOptions opt;
    opt.APicture = opt.TPicture = opt.PL = false;
    return opt;
}

void BM_Report_Catalogue(benchmark::State &state)
{
    Opened &o = catalogue();
    const ReportOptions opt = noPicturesNoLengths();
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor += plainSeconds(o);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        writer(o.core, o.stats, opt).write(o.out);
        total += double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["x_plain"] = total / floor;
    state.counters["report_MiB"] = double(QFileInfo(o.out).size()) / (1 << 20);
}

// 2,000 tracks of one artist, each an embedded copy of a short MP3.
Opened &music()
{
    static Opened *o = [] {
        auto *x = new Opened;
        static const ReportList none{QStringList{QStringLiteral("Database")}};
        x->stats = &none;
        Core &c = x->core;
        c.TF = paths::privateTemp(QStringLiteral("Ravelune"));
        c.NewFile();
        c.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Music"));
        c.Aid = QStringLiteral("1");
        c.ArtistAdd(QStringLiteral("Loud"));
        c.CF.SetValue(QStringLiteral("NextAID"), 2);
        for (int t = 1; t <= 2000; ++t) {
            c.TrackAdd(QStringLiteral("1"), QStringLiteral("Song %1").arg(t), QString(), QString(), QStringLiteral("0"),
                       QString(), QString(), QString(), QStringLiteral("2024/01/02 03:04:05"));
            QString pos = QString::number(t);
            c.SetObject(1, QStringLiteral("Filename"), kMusic, pos);
        }
        const QString file = x->dir.filePath(QStringLiteral("music.rld"));
        c.SaveFile(file);
        c.OpenFile(file);
        x->out = x->dir.filePath(QStringLiteral("Music.htm"));
        return x;
    }();
    return *o;
}

void BM_Report_PlayLengths(benchmark::State &state)
{
    Opened &o = music();
    ReportOptions with = noPicturesNoLengths();
    with.PL = true;
    const ReportOptions without = noPicturesNoLengths();
    QStringList refs;
    for (int n = 1; n <= 2000; ++n)
        refs << o.core.CF.GetValue(QStringLiteral("1Filename") + o.core.CF.GetValue(QStringLiteral("1TID%1").arg(n)));
    double total = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer b;
        b.start();
        writer(o.core, o.stats, without).write(o.out);
        benchmark::DoNotOptimize(num2timeRefs(refs, o.core.CurTFile));
        floor += double(b.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        writer(o.core, o.stats, with).write(o.out);
        total += double(t.nsecsElapsed()) / 1e9;
    }
    QFile f(o.out);
    if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains("<p>Play length: 0:0"))
        state.SkipWithError("play lengths not measured");
    if (QDir(o.core.TF).entryList({QStringLiteral("Track*")}, QDir::Files).size() > 0)
        state.SkipWithError("music was copied out of the database");
    state.counters["x_apart"] = total / floor;
}

} // namespace

BENCHMARK(BM_Report_Catalogue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Report_PlayLengths)->Unit(benchmark::kMillisecond)->UseRealTime();
