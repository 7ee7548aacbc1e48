// The catalogue store's text form (the catalogue lump of a database and the
// statistics file). Any bytes either load, and then write back a text that
// loads to the same store, or are refused with the store left as it was.
#include "catalogue/store/ConfigFile.h"
#include "platform/Errors.h"
#include "support/FuzzHarness.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    ConfigFile cf;
    cf.SetValue(QStringLiteral("Before"), QStringLiteral("kept"));
    try {
        cf.LoadText(text);
    } catch (const RvError &) {
        if (cf.Count() != 1 || cf.GetValue(QStringLiteral("Before")) != QLatin1String("kept"))
            std::abort(); // a refused text changed the store
        return 0;
    }
    const QByteArray written = cf.GetText();
    // A range's plain lines, where the text gives them, are its lines as
    // written: ranges from the text's own first bytes.
    for (qsizetype n = 0; n <= 2 && n <= text.size(); ++n) {
        const QByteArray from = text.left(n), to = from + '[';
        if (from.contains('\n') || from.contains('\r') || from.contains('=') || from.contains('\\'))
            continue;   // the filter below reads keys as written
        const auto lines = cf.PlainLines(from, to);
        if (!lines)
            continue;
        QByteArray expected;
        for (qsizetype s = 0; s < written.size();) {
            const qsizetype e = written.indexOf('\n', s);
            const QByteArray line = written.mid(s, e - s + 1), key = line.left(line.indexOf('='));
            if (key >= from && key < to)
                expected += line;
            s = e + 1;
        }
        if (lines->toByteArray() != expected)
            std::abort();
    }
    ConfigFile again;
    again.LoadText(written); // throws (and fails the run) if our own text is refused
    if (again.map() != cf.map() || again.GetText() != written)
        std::abort();
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    ConfigFile cf;
    cf.SetValue(QStringLiteral("Artists"), 2);
    cf.SetValue(QStringLiteral("AID1"), QStringLiteral("1"));
    cf.SetValue(QStringLiteral("1Name"), QStringLiteral("Caf\u00e9 = \"Bar\""));
    cf.SetValue(QStringLiteral("1Lyrics1"), QStringLiteral("line one\r\nline \\two\\"));
    cf.SetValue(QStringLiteral("key=with\\equals"), QStringLiteral("=value="));
    cf.SetValue(QStringLiteral("1Filename1"), QStringLiteral("F120|4000|mp3"));
    cf.SetValue(QStringLiteral("Empty"), QString());
    writeSeed(dir, QStringLiteral("store.txt"), cf.GetText());
    writeSeed(dir, QStringLiteral("empty.txt"), QByteArray());
    ConfigFile one;
    one.SetValue(QStringLiteral("Tracks1"), 1);
    writeSeed(dir, QStringLiteral("one.txt"), one.GetText());
}
