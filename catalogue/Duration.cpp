#include "catalogue/Duration.h"

#include "catalogue/MainCore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tiostream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// Reading a byte window of a file.

// Opens path for reading and checks that [offset, offset + length) lies in it.
bool openRange(QFile &f, const QString &path, quint64 offset, quint64 length)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        return false;
    const quint64 size = quint64(fi.size());
    if (offset > size || length > size - offset)
        return false;
    f.setFileName(path);
    return f.open(QIODevice::ReadOnly);
}

// Bytes of a window [base, base + size) of an open file, read a block at a
// time, addressed from the start of the window.
class WindowReader {
public:
    WindowReader(QFile &f, qint64 base, qint64 size) : m_f(f), m_base(base), m_size(size) {}

    qint64 size() const { return m_size; }

    // The byte at pos, or -1 past the end of the window.
    int at(qint64 pos)
    {
        if (pos < 0 || pos >= m_size)
            return -1;
        if (pos < m_bufStart || pos >= m_bufStart + m_buf.size())
            fill(pos);
        return static_cast<unsigned char>(m_buf[pos - m_bufStart]);
    }

    // Up to n bytes from pos, fewer where the window ends.
    QByteArray read(qint64 pos, qint64 n)
    {
        if (pos < 0 || pos >= m_size || n <= 0)
            return {};
        n = std::min(n, m_size - pos);
        if (!m_f.seek(m_base + pos))
            throw std::runtime_error("seek");
        QByteArray b = m_f.read(n);
        if (b.size() != n)
            throw std::runtime_error("read");
        return b;
    }

private:
    void fill(qint64 pos)
    {
        static constexpr qint64 Block = 8 * 1024;
        m_buf = read(pos, Block);
        m_bufStart = pos;
    }

    QFile &m_f;
    qint64 m_base, m_size;
    QByteArray m_buf;
    qint64 m_bufStart = 0;
};

// ---------------------------------------------------------------------------
// MPEG audio frame headers.

struct FrameHeader {
    int version = 3;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 1;     // 3 Layer I, 2 Layer II, 1 Layer III
    int bitrateIndex = 0;
    int sampleRateIndex = 0;
};

// Four header bytes that form a valid frame header: the sync, and version,
// layer, bitrate index and sample-rate index that are not reserved.
bool parseHeader(int b1, int b2, int b3, int b4, FrameHeader &h)
{
    if (b1 != 0xFF || b2 < 0 || b3 < 0 || b4 < 0 || (b2 & 0xE0) != 0xE0)
        return false;
    h.version = (b2 >> 3) & 3;
    h.layer = (b2 >> 1) & 3;
    h.bitrateIndex = b3 >> 4;
    h.sampleRateIndex = (b3 >> 2) & 3;
    return h.version != 1 && h.layer != 0 && h.bitrateIndex != 15 && h.sampleRateIndex != 3;
}

int sampleRate(const FrameHeader &h)
{
    static constexpr int mpeg1[4] = {44100, 48000, 32000, 32000};
    const int r = mpeg1[h.sampleRateIndex];
    return h.version == 3 ? r : h.version == 2 ? r / 2 : r / 4;
}

int samplesPerFrame(const FrameHeader &h)
{
    if (h.layer == 3)
        return 384;
    if (h.layer == 1 && h.version != 3)
        return 576;
    return 1152;
}

// Bits per second of a bitrate code. Free format ("0000") and the invalid
// code ("1111") read as code "1001".
int bitrate(const FrameHeader &h)
{
    static constexpr int v1l1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
    static constexpr int v1l2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static constexpr int v1l3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int v2l1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
    static constexpr int v2l23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    int code = h.bitrateIndex;
    if (code == 0 || code == 15)
        code = 9;
    const int *table = h.version == 3 ? (h.layer == 3 ? v1l1 : h.layer == 2 ? v1l2 : v1l3)
                                      : (h.layer == 3 ? v2l1 : v2l23);
    return table[code] * 1000;
}

quint32 bigEndian32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Size of a leading ID3v2 tag (header, body and footer), 0 when the window
// does not begin with one.
qint64 id3v2Size(WindowReader &r)
{
    const QByteArray h = r.read(0, 10);
    if (h.size() < 10 || !h.startsWith("ID3"))
        return 0;
    const auto u = [&](int i) { return static_cast<unsigned char>(h[i]); };
    if (u(3) == 0xFF || u(4) == 0xFF || (u(6) | u(7) | u(8) | u(9)) & 0x80)
        return 0;
    const qint64 body = (qint64(u(6)) << 21) | (qint64(u(7)) << 14) | (qint64(u(8)) << 7) | qint64(u(9));
    return 10 + body + ((u(5) & 0x10) ? 10 : 0);
}

double mp3Duration(WindowReader &r)
{
    const qint64 L = r.size();

    // The audio bytes: the window less a leading ID3v2 tag and a trailing
    // ID3v1 block.
    const qint64 start = std::min(id3v2Size(r), L);
    qint64 end = L;
    if (end - start >= 128 && r.read(end - 128, 3) == "TAG")
        end -= 128;

    // The first valid frame header in the audio bytes.
    FrameHeader h;
    qint64 p = -1;
    for (qint64 q = start; q + 3 < end; ++q) {
        if (r.at(q) != 0xFF)
            continue;
        if (parseHeader(0xFF, r.at(q + 1), r.at(q + 2), r.at(q + 3), h)) {
            p = q;
            break;
        }
    }

    if (p >= 0) {
        // The 155 bytes after the first two header bytes may hold a Xing
        // (VBR) or Info (CBR) block; its frame count gives the length.
        QByteArray block = r.read(p + 2, 155);
        block.append(QByteArray(155 - block.size(), '\0'));
        if (block.toLower().contains("xing") || block.contains("Info")) {
            qsizetype i = block.indexOf("Xing");
            if (i < 0)
                i = block.indexOf("Info");
            if (i > 0)
                block = block.mid(i).leftJustified(155, ' ');
            const quint32 frames = bigEndian32(block, 8);
            const quint32 bytes = bigEndian32(block, 12);
            if (frames > 0 && bytes > 0)
                return double(frames) * samplesPerFrame(h) / sampleRate(h);
        }
    } else {
        h = FrameHeader(); // no frame: header byte 3 counts as 0
    }

    return 8.0 * double(end - start) / bitrate(h);
}

// ---------------------------------------------------------------------------
// The media length service.

// A read-only TagLib stream over a byte window of a file.
class RangeStream : public TagLib::IOStream {
public:
    RangeStream(QFile &f, qint64 offset, qint64 length, const QString &name)
        : m_f(f), m_offset(offset), m_length(length), m_name(QFile::encodeName(name))
    {
    }

    TagLib::FileName name() const override { return m_name.constData(); }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (m_pos < 0 || m_pos >= m_length || length == 0)
            return {};
        const qint64 want = std::min<qint64>(qint64(std::min<unsigned long>(length, 1ul << 30)), m_length - m_pos);
        if (!m_f.seek(m_offset + m_pos))
            return {};
        TagLib::ByteVector v(static_cast<unsigned int>(want), '\0');
        const qint64 got = m_f.read(v.data(), want);
        if (got <= 0)
            return {};
        v.resize(static_cast<unsigned int>(got));
        m_pos += got;
        return v;
    }

    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_f.isOpen(); }

    void seek(long offset, Position p) override
    {
        const qint64 base = p == Beginning ? 0 : p == Current ? m_pos : m_length;
        const qint64 to = base + offset;
        if (to >= 0)
            m_pos = to;
    }

    long tell() const override { return long(m_pos); }
    long length() override { return long(m_length); }
    void truncate(long) override {}

private:
    QFile &m_f;
    qint64 m_offset, m_length;
    qint64 m_pos = 0;
    QByteArray m_name;
};

QString mediaLength(const QString &path, quint64 offset, quint64 length, const QString &name)
{
    try {
        QFile f;
        if (!openRange(f, path, offset, length))
            return {};
        RangeStream stream(f, qint64(offset), qint64(length), name);
        const TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Average);
        if (ref.isNull() || !ref.audioProperties())
            return {};
        const int ms = ref.audioProperties()->lengthInMilliseconds();
        return ms < 0 ? QString() : QString::number(ms);
    } catch (...) {
        return {};
    }
}

bool isMp3Name(const QString &FN)
{
    return FN.right(4).toLower() == QLatin1String(".mp3");
}

// Seconds as the play length text, "?" when not a finite count of seconds
// that fits 32 bits.
QString lengthText(double duration)
{
    if (!std::isfinite(duration))
        return QStringLiteral("?");
    const double s = std::floor(duration);
    if (s < 0 || s > double(std::numeric_limits<std::int32_t>::max()))
        return QStringLiteral("?");
    const qint64 whole = qint64(s);
    const qint64 sec = whole % 60;
    const qint64 min = (whole - sec) / 60;
    return QString::number(min) + u':' + QStringLiteral("%1").arg(sec, 2, 10, QLatin1Char('0'));
}

// The seconds of a media length reply, NaN when it holds no number.
double replySeconds(const QString &reply)
{
    bool ok = false;
    const double ms = reply.trimmed().toDouble(&ok);
    return ok ? ms / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

double getMP3Duration(const QString &strFilename)
{
    const QFileInfo fi(strFilename);
    if (strFilename.isEmpty() || !fi.isFile())
        return 0;
    return getMP3Duration(strFilename, 0, quint64(fi.size()));
}

double getMP3Duration(const QString &path, quint64 offset, quint64 length)
{
    try {
        QFile f;
        if (!openRange(f, path, offset, length))
            return 0;
        WindowReader r(f, qint64(offset), qint64(length));
        return mp3Duration(r);
    } catch (...) {
        return 0;
    }
}

QString MP3PL(const QString &FN)
{
    const QFileInfo fi(FN);
    if (FN.isEmpty() || !fi.isFile())
        return {};
    return mediaLength(FN, 0, quint64(fi.size()), FN);
}

QString MP3PL(const QString &path, quint64 offset, quint64 length, const QString &ext)
{
    return mediaLength(path, offset, length, QStringLiteral("object.") + ext);
}

QString num2time(const QString &FN)
{
    try {
        return lengthText(isMp3Name(FN) ? getMP3Duration(FN) : replySeconds(MP3PL(FN)));
    } catch (...) {
        return QStringLiteral("?");
    }
}

QString num2time(const QString &path, quint64 offset, quint64 length, const QString &ext)
{
    try {
        return lengthText(isMp3Name(QStringLiteral("object.") + ext) ? getMP3Duration(path, offset, length)
                                                                     : replySeconds(MP3PL(path, offset, length, ext)));
    } catch (...) {
        return QStringLiteral("?");
    }
}

QString num2timeRef(const QString &ref, const QString &CurTFile)
{
    try {
        if (ref.startsWith(u'L'))
            return num2time(ref.mid(1));
        if (ref.startsWith(u'E')) {
            // "E" ext "|" temporary path: the pending copy as a whole.
            const int bar = ref.indexOf(u'|');
            if (bar < 0)
                return QStringLiteral("?");
            const QString temp = ref.mid(bar + 1);
            const QFileInfo fi(temp);
            if (temp.isEmpty() || !fi.isFile())
                return QStringLiteral("?");
            return num2time(temp, 0, quint64(fi.size()), MainCore::SafeExt(ref.mid(1, bar - 1)));
        }
        if (ref.startsWith(u'F')) {
            // "F" offset "|" length "|" ext: a byte range of the database copy.
            const QStringList parts = ref.mid(1).split(u'|');
            bool okOffset = false, okLength = false;
            const quint64 offset = parts.value(0).toULongLong(&okOffset);
            const quint64 length = parts.value(1).toULongLong(&okLength);
            if (parts.size() != 3 || !okOffset || !okLength)
                return QStringLiteral("?");
            const QFileInfo fi(CurTFile);
            if (CurTFile.isEmpty() || !fi.isFile() || offset > quint64(fi.size()) ||
                length > quint64(fi.size()) - offset)
                return QStringLiteral("?");
            return num2time(CurTFile, offset, length, MainCore::SafeExt(parts[2]));
        }
        return QStringLiteral("?");
    } catch (...) {
        return QStringLiteral("?");
    }
}
