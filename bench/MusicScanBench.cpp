// The music scan of 10,000 MP3 files of real MPEG frames in 200 folders,
// each with its own ID3v1 tag (half of them without an artist, so the file
// name names it; half with a comment), into the catalogue benchmarks'
// database of 5,000 artists opened from its saved file (half of the tagged
// artists already among them), against two floors that use none of the
// scan's code: a plain walk of the folders that opens each file and reads its
// last 128 bytes, and the same walk with the tag library reading each file's
// tags.
#include "bench/DatabaseBench.h"
#include "catalogue/MainCore.h"
#include "platform/Paths.h"
#include "dialogs/MusicScan.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Folders = 200, PerFolder = 50, Existing = 5000, TaggedArtists = 400;

QByteArray field(const QString &text, int width)
{
    QByteArray f = text.toLatin1().left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

struct Music {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("music"));

    Music()
    {
        // The frames of a short MP3 without tags: every file is real music.
        QFile source(QStringLiteral(RAVELUNE_BENCH_MUSIC));
        source.open(QIODevice::ReadOnly);
        const QByteArray audio = source.readAll();
        int n = 0;
        for (int f = 0; f < Folders; ++f) {
            const QString folder = root + QStringLiteral("/Folder %1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < PerFolder; ++i, ++n) {
                // Even files carry an artist: even ones among the existing
                // artists, odd ones new; odd files are named by their file name.
                QString artist;
                if (n % 2 == 0) {
                    const int a = (n / 2) % TaggedArtists;
                    artist = a % 2 == 0 ? QStringLiteral("ARTIST NUMBER %1").arg(a + 1) : QStringLiteral("New %1").arg(a);
                }
                const QByteArray bytes = audio + "TAG" + field(QStringLiteral("Title %1").arg(n), 30) +
                                         field(artist, 30) + field(QStringLiteral("Album"), 30) +
                                         field(QStringLiteral("1999"), 4) +
                                         field(n % 4 < 2 ? QStringLiteral("Comment %1").arg(n) : QString(), 29) +
                                         QByteArray(1, '\0') + QByteArray(1, char(n % 150));
                QFile out(folder + QStringLiteral("/Artist number %1 - Song %2.mp3").arg(f + 1).arg(i));
                out.open(QIODevice::WriteOnly);
                out.write(bytes);
            }
        }
    }
};

Music &music()
{
    static Music m;
    return m;
}

// The catalogue benchmarks' database of 5,000 artists ("Artist number 1" ..
// "Artist number 5000"), opened.
std::unique_ptr<MainCore> opened()
{
    auto m = std::make_unique<MainCore>();
    m->TF = paths::privateTemp(QStringLiteral("Ravelune"));
    m->OpenFile(databaseBenchCatalogue(Existing * 10, nullptr));
    return m;
}

void removeTemporaries(MainCore &m)
{
    const qint64 n = m.Files.GetValue(QStringLiteral("Files")).toLongLong();
    for (qint64 i = 1; i <= n; ++i)
        QFile::remove(m.Files.GetValue(QStringLiteral("File") + QString::number(i)));
    m.HeldFile.release();
}

// Every "*.mp3" below dir, the plain way: readdir, no sorting, no text.
void walk(const std::string &dir, const std::function<void(const std::string &)> &file)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string p = dir + '/' + e->d_name;
        const size_t n = std::strlen(e->d_name);
        if (e->d_type == DT_DIR)
            walk(p, file);
        else if (e->d_type == DT_REG && n > 4 && ::strcasecmp(e->d_name + n - 4, ".mp3") == 0)
            file(p);
    }
    ::closedir(d);
}

std::string root() { return QFile::encodeName(music().root).toStdString(); }

double walkAndReadSeconds()
{
    const std::string top = root();
    const auto t0 = std::chrono::steady_clock::now();
    qint64 bytes = 0;
    walk(top, [&](const std::string &p) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        char tail[128];
        if (::fstat(fd, &st) == 0 && st.st_size >= 128)
            bytes += ::pread(fd, tail, sizeof tail, st.st_size - 128);
        ::close(fd);
    });
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The tag library reads the ID3v1 tag of each file (no audio properties).
double tagLibSeconds()
{
    const std::string top = root();
    const auto t0 = std::chrono::steady_clock::now();
    size_t chars = 0;
    walk(top, [&](const std::string &p) {
        TagLib::MPEG::File f(p.c_str(), false);
        if (TagLib::ID3v1::Tag *t = f.isValid() ? f.ID3v1Tag() : nullptr) {
            chars += t->title().size() + t->artist().size() + t->album().size() + t->comment().size();
            chars += t->year() + t->genreNumber();
        }
    });
    benchmark::DoNotOptimize(chars);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WalkAndRead10000Files(benchmark::State &state)
{
    music();
    for (auto _ : state)
        walkAndReadSeconds();
}
BENCHMARK(BM_WalkAndRead10000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TagLibRead10000Files(benchmark::State &state)
{
    music();
    for (auto _ : state)
        tagLibSeconds();
}
BENCHMARK(BM_TagLibRead10000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each timed scan is paired with an untimed walk-and-read and tag library
// read under the same load.
void BM_Scan10000FilesInto5000Artists(benchmark::State &state)
{
    music();
    double total = 0, floor = 0, tagLib = 0;
    int added = 0, artists = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = opened();
        floor += walkAndReadSeconds();
        tagLib += tagLibSeconds();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        MusicScan scan(*m);
        scan.addFiles(scan::collect(music().root, QStringLiteral("*.mp3"), true), {}, true);
        scan.storeBatch(QStringLiteral("Batch 1"));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        added = scan.added();
        artists = m->lvArtist.count();
        removeTemporaries(*m);
        m.reset();
        state.ResumeTiming();
    }
    if (added != Folders * PerFolder)
        state.SkipWithError("not every file added");
    // Only the 200 "New" tagged artists are new: files without a tagged
    // artist are named "Artist number n - Song m" and join an existing one.
    if (artists != Existing + TaggedArtists / 2)
        state.SkipWithError("artists not matched as expected");
    state.counters["x_walk_read"] = total / floor;
    state.counters["x_taglib"] = total / tagLib;
}
BENCHMARK(BM_Scan10000FilesInto5000Artists)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
