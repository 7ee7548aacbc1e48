// Stored object references as a database file holds them: parsed, given a
// safe extension, and measured against a small database copy. A reference
// never reaches past the copy's end.
#include "catalogue/CatalogueData.h"
#include "catalogue/Duration.h"
#include "catalogue/store/ObjectRef.h"
#include "support/FuzzHarness.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

const QString &copyFile()
{
    static const QString path = [] {
        const QString p = fuzzScratch() + QStringLiteral("/copy.rld");
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray("RVLD") + QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(2000, '\0'));
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString ref = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ObjectRef o = ObjectRef::parse(ref);
    const QString ext = CatalogueData::SafeExt(o.ext);
    for (QChar c : ext)
        if (!c.isLetterOrNumber())
            std::abort(); // an extension that could steer a path
    // Linked and pending files name paths outside; only the copy is read.
    if (o.kind == ObjectRef::Embedded)
        num2timeRef(ref, copyFile());
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    writeSeed(dir, QStringLiteral("embedded"), "F4|2004|mp3");
    writeSeed(dir, QStringLiteral("embedded-wma"), "F4|100|wma");
    writeSeed(dir, QStringLiteral("pending"), "Emp3|/tmp/Ravelune/Ravelune1.tmp");
    writeSeed(dir, QStringLiteral("linked"), "L/home/u/Music/a.mp3");
    writeSeed(dir, QStringLiteral("big"), "F18446744073709551615|1|mp3");
}
