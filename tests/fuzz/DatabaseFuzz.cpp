// A whole database file: opened, every artist selected (its track list
// filled and measured), saved under another name, and the saved file opened
// again. Damaged files end in a message and a new database; nothing crashes,
// hangs or grows with a number in the file, and the saved file opens.
#include "catalogue/MainCore.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "support/FuzzHarness.h"

#include <QDir>
#include <QFile>

#include <cstdint>

namespace {

// A core with no window, its temporary files in the run's own folder.
class FuzzCore : public MainCore {
public:
    FuzzCore() { TF = fuzzScratch() + QStringLiteral("/tf"); QDir().mkpath(TF); }
    ~FuzzCore() override
    {
        // What the shut-down would remove: the register's files.
        for (qint64 i = 1; i <= fmt::parseCount(Files.GetValue(QStringLiteral("Files"))); ++i)
            QFile::remove(Files.GetValue(QStringLiteral("File") + QString::number(i)));
    }
};

QString writeInput(const QString &name, const QByteArray &bytes)
{
    const QString path = fuzzScratch() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = writeInput(QStringLiteral("input.rld"),
                                  QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString saved = fuzzScratch() + QStringLiteral("/saved.rld");
    QFile::remove(saved);
    {
        FuzzCore core;
        core.NewFile();
        core.OpenFile(in);
        for (int row = 0; row < std::min(core.lvArtist.count(), 8); ++row)
            core.SelectArtist(row);
        core.SaveFile(saved);
    }
    if (QFile::exists(saved)) {
        FuzzCore again;
        again.NewFile();
        again.OpenFile(saved);
    }
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    FuzzCore c;
    c.NewFile();
    const auto artist = [&](const QString &name) {
        c.Aid = c.CF.GetValue(QStringLiteral("NextAID"));
        c.ArtistAdd(name);
        c.CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(c.Aid) + 1);
        return c.Aid;
    };
    const QByteArray frame = QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(413, '\x55');
    const QString music = writeInput(QStringLiteral("seed.mp3"), frame + frame + frame);
    const QString picture = writeInput(QStringLiteral("seed.png"), QByteArray("\x89PNG\r\n\x1A\n", 8));
    const QString a1 = artist(QStringLiteral("First Artist"));
    for (const QString &name : {QStringLiteral("Embedded"), QStringLiteral("Linked")}) {
        QString tid = c.CF.GetValue(QStringLiteral("NextTID") + a1);
        c.TrackAdd(a1, name, QString(), QString(), QStringLiteral("17"), QStringLiteral("1999"), QString(),
                   QString(), QStringLiteral("2024/01/02 03:04:05"));
        c.Aid = a1;
        c.SetObject(name == QLatin1String("Embedded") ? 1 : 0, QStringLiteral("Filename"), music, tid);
        c.SetObject(1, QStringLiteral("Picture"), picture, tid);
        c.SetLyricsNotes(QStringLiteral("la la\nla"), QStringLiteral("Lyrics"), tid);
    }
    artist(QStringLiteral("Second Artist"));
    c.Changed = true;
    const QString db = fuzzScratch() + QStringLiteral("/seed.rld");
    c.SaveFile(db);
    QFile f(db);
    f.open(QIODevice::ReadOnly);
    writeSeed(dir, QStringLiteral("two-artists.rld"), f.readAll());
    FuzzCore e;
    e.NewFile();
    const QString empty = fuzzScratch() + QStringLiteral("/empty.rld");
    e.SaveFile(empty);
    QFile g(empty);
    g.open(QIODevice::ReadOnly);
    writeSeed(dir, QStringLiteral("empty.rld"), g.readAll());
}
