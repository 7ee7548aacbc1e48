// MP3 play lengths from any bytes: tags, frame headers, Xing, Info and VBRI
// blocks, walked streams. The answer is a finite length that is not
// negative, and the file is read, never written.
#include "catalogue/Duration.h"
#include "support/FuzzHarness.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzScratch() + QStringLiteral("/input.mp3");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const double d = getMP3Duration(path);
    if (!std::isfinite(d) || d < 0)
        std::abort();
    num2time(path);
    // The same bytes as an object inside a bigger file.
    if (size > 2)
        getMP3Duration(path, 1, size - 2);
    return 0;
}

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray frame(int bitrateIndex)
{
    static constexpr int kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    QByteArray f(144 * kbps[bitrateIndex] * 1000 / 44100, '\x55');
    f[0] = char(0xFF);
    f[1] = char(0xFB);
    f[2] = char(bitrateIndex << 4);
    f[3] = char(0x44);
    return f;
}

QByteArray withBlock(const QByteArray &block)
{
    QByteArray f = frame(9);
    f.replace(36, block.size(), block);
    return f;
}

} // namespace

void fuzzSeeds(const QString &dir)
{
    const QByteArray lame = QByteArray("LAME3.100") + QByteArray(12, '\0') + QByteArray("\x24\x03\xE8", 3);
    writeSeed(dir, QStringLiteral("xing.mp3"),
              withBlock("Xing" + be32(15) + be32(4) + be32(417 * 4) + QByteArray(100, '\x01') + be32(50) + lame) +
                  frame(9) + frame(14) + frame(5));
    writeSeed(dir, QStringLiteral("vbri.mp3"),
              withBlock(QByteArray("VBRI\0\x01\x04\x60\0\x4B", 10) + be32(2000) + be32(3)) + frame(9) + frame(9));
    writeSeed(dir, QStringLiteral("bare-vbr.mp3"), frame(9) + frame(14) + frame(1) + frame(5));
    writeSeed(dir, QStringLiteral("tagged.mp3"),
              QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, 'p') + frame(9) + frame(9) +
                  QByteArray("APETAGEX") + QByteArray(24, '\0') + QByteArray("TAG") + QByteArray(125, ' '));
}
