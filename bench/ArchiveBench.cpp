// Writing and reading a database of embedded music: lumps given as byte
// ranges of source files, streamed into the archive, then read back one
// lump at a time into a destination file (the way an embedded track is
// extracted to play it). Each is timed beside a plain buffered copy of the
// same bytes between the same files; the counter "vs_plain" is the ratio.
//
// RAVELUNE_BENCH_ARCHIVE_MIB sets the amount of lump data (default 1024,
// 1 GiB); a small value gives a quick run.
#include "catalogue/store/PWAD.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr qint64 MiB = 1 << 20;
constexpr qint64 SourceSize = 32 * MiB; // one source file
constexpr qint64 LumpSize = 8 * MiB;    // one embedded track

struct Range {
    QString file;
    quint64 offset, length;
};

struct Sources {
    QTemporaryDir dir;
    QVector<Range> lumps;
    qint64 total = 0;
    QString archive, dest, plain;

    Sources()
    {
        qint64 want = 1024 * MiB;
        if (const QByteArray env = qgetenv("RAVELUNE_BENCH_ARCHIVE_MIB"); !env.isEmpty())
            want = std::max<qint64>(1, env.toLongLong()) * MiB;
        archive = dir.filePath(QStringLiteral("bench.rld"));
        dest = dir.filePath(QStringLiteral("Track0.mp3"));
        plain = dir.filePath(QStringLiteral("plain.bin"));
        QByteArray buf(MiB, '\0');
        QRandomGenerator rng(7);
        for (int n = 0; total < want; ++n) {
            const qint64 size = std::min(SourceSize, want - total);
            const QString name = dir.filePath(QStringLiteral("source%1.mp3").arg(n));
            QFile f(name);
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(name));
            for (qint64 done = 0; done < size; done += buf.size()) {
                rng.fillRange(reinterpret_cast<quint32 *>(buf.data()), buf.size() / 4);
                f.write(buf.constData(), std::min<qint64>(buf.size(), size - done));
            }
            for (qint64 off = 0; off < size; off += LumpSize)
                lumps << Range{name, quint64(off), quint64(std::min(LumpSize, size - off))};
            total += size;
        }
    }

    void writeArchive() const
    {
        PWAD w;
        w.SetLumpField(qint64(lumps.size() + 1), 1, 0);
        for (int i = 0; i < lumps.size(); ++i) {
            w.SetLumpFileRange(i + 1, lumps[i].file, lumps[i].offset, lumps[i].length);
            w.SetLumpField(QByteArray::number(i + 1), 3, i + 1);
        }
        w.SetLumpField(QByteArray("Title=Bench\n"), 5, lumps.size() + 1);
        w.SetLumpField(QByteArray("CF"), 3, lumps.size() + 1);
        w.WriteArchive(archive);
    }
};

Sources &sources()
{
    static Sources s;
    return s;
}

// Copies length bytes at offset of from to the end of the open to, with one
// 1 MiB buffer: the plain copy the archive is measured against.
void plainCopy(const QString &from, quint64 offset, quint64 length, QFile &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(qint64(offset)))
        qFatal("cannot read %s", qPrintable(from));
    QByteArray buf(MiB, '\0');
    while (length > 0) {
        const qint64 got = in.read(buf.data(), qint64(std::min<quint64>(length, quint64(buf.size()))));
        if (got <= 0 || to.write(buf.constData(), got) != got)
            qFatal("plain copy failed");
        length -= quint64(got);
    }
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ArchiveWriteFromFileRanges(benchmark::State &state)
{
    const Sources &s = sources();
    double archiveTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.writeArchive();
        archiveTime += seconds(t0);

        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        QFile out(s.plain);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(s.plain));
        for (const Range &r : s.lumps)
            plainCopy(r.file, r.offset, r.length, out);
        out.close();
        plainTime += seconds(t0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * s.total);
    state.counters["lumps"] = double(s.lumps.size());
    state.counters["plain_s"] = plainTime / double(state.iterations());
    state.counters["vs_plain"] = archiveTime / plainTime;
}
BENCHMARK(BM_ArchiveWriteFromFileRanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ArchiveReadToFiles(benchmark::State &state)
{
    const Sources &s = sources();
    s.writeArchive();
    double archiveTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        PWAD r;
        r.OpenArchive(s.archive);
        for (int i = 1; i < r.LumpCount(); ++i)
            r.ReadBytes(s.archive, r.GetLumpField(1, i), r.GetLumpField(2, i), s.dest);
        archiveTime += seconds(t0);

        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        quint64 pos = 12;
        for (const Range &l : s.lumps) {
            QFile out(s.dest);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qFatal("cannot write %s", qPrintable(s.dest));
            plainCopy(s.archive, pos, l.length, out);
            pos += l.length;
        }
        plainTime += seconds(t0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * s.total);
    state.counters["plain_s"] = plainTime / double(state.iterations());
    state.counters["vs_plain"] = archiveTime / plainTime;
}
BENCHMARK(BM_ArchiveReadToFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
