// Wildcard patterns as the search prepares them, matched against a text:
// the input's first line is the pattern, the rest the text.
#include "search/SearchPattern.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nl = bytes.indexOf('\n');
    const QString pattern = QString::fromUtf8(nl < 0 ? bytes : bytes.left(nl));
    const QString text = nl < 0 ? QString() : QString::fromUtf8(bytes.mid(nl + 1));
    SearchPattern p;
    if (p.prepare(QStringLiteral("*") + pattern + QStringLiteral("*"))) {
        p.matches(text);
        p.matches(text.toLower());
    } else if (p.matches(text)) {
        __builtin_trap();   // an invalid pattern matches nothing
    }
    // The tests on the text's bytes never turn a match away, and what they
    // decide alone the full match finds: with Match case on and off.
    const QByteArray utf8 = text.toUtf8();
    for (const bool folded : {false, true}) {
        SearchPattern q;
        if (!q.prepare(QStringLiteral("*") + (folded ? pattern.toLower() : pattern) + QStringLiteral("*")))
            continue;
        const bool hit = q.matches(folded ? text.toLower() : text);
        if ((hit && (!q.mayMatch(utf8, folded) || q.find(utf8, 0, folded) < 0)) || (q.surelyMatches(utf8, folded) && !hit))
            __builtin_trap();
    }
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    const char *seeds[] = {"love\nLovely Day", "##\nTrack 12", "[!a-z]\nabc1", "[*]\na*b", "a[]b\nxaby",
                           "first*second\nfirst\r\nsecond", "[Z-a]\nx_y", "[abc\nabc", "*a*a*a*b\naaaaaaaa",
                           "king\n\xE2\x84\xAAing", "xi\nX\xC4\xB0Y", "STRA\xC3\x9F\nstra\xE1\xBA\x9E"};
    int n = 0;
    for (const char *s : seeds) {
        QFile f(dir + QStringLiteral("/seed%1").arg(++n));
        if (f.open(QIODevice::WriteOnly))
            f.write(s);
    }
}
