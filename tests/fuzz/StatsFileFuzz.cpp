// The statistics file: any "Stats.dat" loads into the table (as much of it
// as is sound) and the table is written back without a fault.
#include "catalogue/StatsCore.h"
#include "support/FuzzHarness.h"

#include <QDir>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString folder = fuzzScratch() + QStringLiteral("/stats/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        QFile f(folder + QStringLiteral("Stats.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    StatsCore stats;
    stats.LoadCF(folder);
    stats.Form_Unload();
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    QString folder = fuzzScratch() + QStringLiteral("/seed-stats/");
    QDir().mkpath(folder);
    StatsCore stats;
    stats.LoadCF(folder);
    const QStringList rows[] = {
        {QStringLiteral("My Music"), QStringLiteral("Y"), QStringLiteral("Artist"), QStringLiteral("Track"),
         QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("2024/01/02 10:00:00"),
         QStringLiteral("2023/12/01 09:00:00"), QStringLiteral("2023/12/01 09:00:00")},
        {QStringLiteral("Other"), QStringLiteral("N"), QStringLiteral("Caf\u00e9"), QStringLiteral("Line\nbreak"),
         QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("1,234"), QString(), QString(), QString()},
    };
    // The open row is stored with its database's file, the other as a row
    // stored before files were recorded.
    stats.OrigTitle = QStringLiteral("My Music");
    stats.OrigFile = QStringLiteral("/home/someone/My Music.rld");
    stats.lvStats.addRow(rows[0]);
    stats.lvStats.addRow(rows[1], StatsCore::ByTitle);
    stats.Form_Unload();
    QFile f(stats.statsFile());
    f.open(QIODevice::ReadOnly);
    writeSeed(dir, QStringLiteral("Stats.dat"), f.readAll());
}
