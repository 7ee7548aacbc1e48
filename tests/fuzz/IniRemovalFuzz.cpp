// Removing a key from INI text. The input is the section name, a line feed,
// the key name, a line feed, then the text. A removal takes away whole
// bytes of one line and leaves every other byte as it was.
#include "support/FuzzHarness.h"
#include "utility/IniFile.h"

#include <cstdint>
#include <cstdlib>

// The utility library is loaded at run time, not linked: its INI code is
// built into this target.
#include "utility/IniFile.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype a = in.indexOf('\n');
    const qsizetype b = a < 0 ? -1 : in.indexOf('\n', a + 1);
    if (b < 0)
        return 0;
    const QString section = QString::fromUtf8(in.left(a));
    const QString key = QString::fromUtf8(in.mid(a + 1, b - a - 1));
    const QByteArray before = in.mid(b + 1);
    QByteArray text = before;
    const bool removed = velloy::removeIniKey(text, section, key);
    if (removed != (text.size() < before.size()))
        std::abort();
    if (removed) {
        // What is left is the text less one run of bytes.
        qsizetype head = 0;
        while (head < text.size() && text[head] == before[head])
            ++head;
        if (before.mid(head + (before.size() - text.size())) != text.mid(head))
            std::abort();
    }
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    writeSeed(dir, QStringLiteral("plain.ini"), "Ravelune\nLastDB\n[Ravelune]\nLastDB=/home/u/a.rld\nOpenSame=1\n");
    writeSeed(dir, QStringLiteral("crlf.ini"),
              "Other\n Key \r\n; comment\r\n[other]\r\nkey = 1\r\n[Other]\r\n  KEY=2\r\nlast=3");
    writeSeed(dir, QStringLiteral("missing.ini"), "A\nB\n[B]\nA=1\n");
}
