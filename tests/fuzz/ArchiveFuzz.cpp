// The lump archive read from a file: its directory, the lumps it names and
// the catalogue lump looked up by name. Damaged archives are refused with an
// error; nothing reads outside the file or takes memory a field asks for.
#include "catalogue/store/PWAD.h"
#include "platform/Errors.h"
#include "support/FuzzHarness.h"

#include <QFile>

#include <cstdint>

namespace {

QString inputFile(const uint8_t *data, size_t size)
{
    const QString path = fuzzScratch() + QStringLiteral("/input.rld");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputFile(data, size);
    PWAD pwad;
    try {
        pwad.OpenArchive(path);
        for (int i = 1; i <= pwad.LumpCount(); ++i) {
            pwad.LumpName(i);
            const quint64 at = pwad.GetLumpField(1, i), n = pwad.GetLumpField(2, i);
            if (at > size || n > size - at)
                std::abort(); // a lump the check let through lies outside the file
        }
        pwad.ReadLumpByName(path, QStringLiteral("RAVELUNE"));
    } catch (const RvError &) {
    }
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    const QString tmp = fuzzScratch() + QStringLiteral("/seed.rld");
    const auto archive = [&](const QString &header, const QList<QPair<QByteArray, QByteArray>> &lumps) {
        PWAD pwad(header);
        pwad.ClearLumps();
        pwad.SetLumpField(qint64(lumps.size()), 1, 0);
        for (int i = 0; i < lumps.size(); ++i) {
            pwad.SetLumpField(lumps[i].first, 3, i + 1);
            pwad.SetLumpField(lumps[i].second, 5, i + 1);
        }
        pwad.WriteArchive(tmp);
        QFile f(tmp);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    writeSeed(dir, QStringLiteral("catalogue.rld"),
              archive(QStringLiteral("RVLD"), {{"MP3", QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(60, 'm')},
                                                {"APICTURE", QByteArray("\x89PNG", 4)},
                                                {"LYRICS", "la la"},
                                                {"RAVELUNE", "Artists=0\nNextAID=1\n"}}));
    writeSeed(dir, QStringLiteral("empty.rld"), archive(QStringLiteral("RVLD"), {}));
    writeSeed(dir, QStringLiteral("search.rls"),
              archive(QStringLiteral("RVLS"), {{"TRACK", "love"}, {"GENRE", "13"}, {"CASE", "0"}}));
}
