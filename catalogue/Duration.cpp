#include "catalogue/Duration.h"

#include "catalogue/CatalogueData.h"
#include "catalogue/store/ObjectRef.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tiostream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Reading a byte window of a source.

// Bytes of a source read on past the end of one window: when objects lie
// one after another, as in a database copy, they hold the head of the next.
struct ReadAhead {
    quint64 start = 0;
    QByteArray bytes;

    bool covers(quint64 pos, qint64 n) const
    {
        return !bytes.isEmpty() && pos >= start && pos - start <= quint64(bytes.size()) &&
               quint64(n) <= quint64(bytes.size()) - (pos - start);
    }
};

// Bytes of a window [base, base + size) of an open source, addressed from
// the start of the window. The head of the window is read once into a
// block; reads elsewhere (the last bytes, a frame far in) go to the source.
// A read that comes short (the file shrank) throws. With a ReadAhead, a read
// near the end of the window goes on into the bytes after it, and reads are
// served from what an earlier window read on.
class WindowReader {
public:
    WindowReader(const MediaSource &src, qint64 base, qint64 size, ReadAhead *ahead = nullptr)
        : m_src(src), m_base(base), m_size(size), m_ahead(ahead)
    {
    }

    qint64 size() const { return m_size; }
    // The size of the blocks read by at().
    void setBlock(qint64 block) { m_block = block; }

    // The n bytes (at most a block) from pos, which lie inside the window,
    // where the reader holds them.
    const unsigned char *span(qint64 pos, qint64 n)
    {
        if (pos < m_bufStart || pos + n > m_bufStart + m_buf.size())
            fill(pos, std::max(m_block, n));
        return reinterpret_cast<const unsigned char *>(m_buf.constData()) + (pos - m_bufStart);
    }

    // The byte at pos, or -1 past the end of the window.
    int at(qint64 pos)
    {
        if (pos < 0 || pos >= m_size)
            return -1;
        if (pos < m_bufStart || pos >= m_bufStart + m_buf.size())
            fill(pos, m_block);
        return static_cast<unsigned char>(m_buf[pos - m_bufStart]);
    }

    // Up to n bytes from pos, fewer where the window ends.
    QByteArray read(qint64 pos, qint64 n)
    {
        if (pos < 0 || pos >= m_size || n <= 0)
            return {};
        n = std::min(n, m_size - pos);
        if (m_buf.isEmpty() && n <= HeadBlock)
            fill(pos, HeadBlock);
        if (pos >= m_bufStart && pos + n <= m_bufStart + m_buf.size())
            return m_buf.mid(pos - m_bufStart, n);
        return readDirect(pos, n, true);
    }

private:
    // The first read: a tag header, or the first frame of an untagged file.
    static constexpr qint64 HeadBlock = 2 * 1024;
    // Later reads while searching for a frame.
    static constexpr qint64 Block = 8 * 1024;

    QByteArray readDirect(qint64 pos, qint64 n, bool onward = false)
    {
        const quint64 at = quint64(m_base + pos);
        if (m_ahead && m_ahead->covers(at, n))
            return m_ahead->bytes.mid(qsizetype(at - m_ahead->start), n);
        qint64 want = n;
        if (m_ahead && onward && m_size - pos <= Block) {
            const quint64 end = quint64(m_base + m_size);
            want = (m_size - pos) + qint64(std::min<quint64>(HeadBlock, m_src.size() - std::min(end, m_src.size())));
        }
        QByteArray b(want, Qt::Uninitialized);
        const qint64 got = m_src.readAt(at, b.data(), want);
        if (got < n)
            throw std::runtime_error("read");
        if (want == n)
            return b;
        b.truncate(got);
        m_ahead->start = at;
        m_ahead->bytes = b;
        return b.left(n);
    }

    // Reads into the block already held where it can: a walk through a
    // whole stream then costs no allocation per block.
    void fill(qint64 pos, qint64 block)
    {
        const qint64 n = std::min(block, m_size - pos);
        const quint64 at = quint64(m_base + pos);
        if (m_ahead && m_ahead->covers(at, n)) {
            m_buf = readDirect(pos, n);
        } else {
            m_buf.resize(n);
            if (m_src.readAt(at, m_buf.data(), n) < n)
                throw std::runtime_error("read");
        }
        m_bufStart = pos;
    }

    const MediaSource &m_src;
    qint64 m_base, m_size;
    ReadAhead *m_ahead;
    qint64 m_block = Block;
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
    int padding = 0;
    int channelMode = 0; // 3 mono

    // Whether another header belongs to the same stream.
    bool sameStream(const FrameHeader &o) const
    {
        return version == o.version && layer == o.layer && sampleRateIndex == o.sampleRateIndex;
    }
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
    h.padding = (b3 >> 1) & 1;
    h.channelMode = b4 >> 6;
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

// Kilobits per second of a bitrate index; 0 for free format.
int kbps(const FrameHeader &h, int index)
{
    static constexpr int v1l1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
    static constexpr int v1l2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static constexpr int v1l3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int v2l1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
    static constexpr int v2l23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    const int *table = h.version == 3 ? (h.layer == 3 ? v1l1 : h.layer == 2 ? v1l2 : v1l3)
                                      : (h.layer == 3 ? v2l1 : v2l23);
    return table[index & 15];
}

// Bits per second of a bitrate code. Free format ("0000") and the invalid
// code ("1111") read as code "1001".
int bitrate(const FrameHeader &h)
{
    const int code = h.bitrateIndex == 0 || h.bitrateIndex == 15 ? 9 : h.bitrateIndex;
    return kbps(h, code) * 1000;
}

// Bytes of a frame at a bitrate index (padding left out); 0 when free format.
qint64 frameBytes(const FrameHeader &h, int index, int padding)
{
    const qint64 bps = qint64(kbps(h, index)) * 1000;
    const int sr = sampleRate(h);
    if (h.layer == 3)
        return (12 * bps / sr + padding) * 4;
    const int perBit = h.layer == 1 && h.version != 3 ? 72 : 144;
    return perBit * bps / sr + padding;
}

qint64 frameBytes(const FrameHeader &h)
{
    return frameBytes(h, h.bitrateIndex, h.padding);
}

quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (qsizetype i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

quint32 littleEndian32(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (qsizetype i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The frame header at pos, when one is there.
bool headerAt(WindowReader &r, qint64 pos, FrameHeader &h)
{
    return r.at(pos) == 0xFF && parseHeader(0xFF, r.at(pos + 1), r.at(pos + 2), r.at(pos + 3), h);
}

// Size of an ID3v2 tag at pos (header, body and footer) that lies wholly in
// [pos, end); 0 when there is none.
qint64 id3v2Size(WindowReader &r, qint64 pos, qint64 end)
{
    if (r.at(pos) != 'I' || end - pos < 10)
        return 0;
    const QByteArray h = r.read(pos, 10);
    if (h.size() < 10 || !h.startsWith("ID3"))
        return 0;
    const auto u = [&](int i) { return static_cast<unsigned char>(h[i]); };
    if (u(3) == 0xFF || u(4) == 0xFF || (u(6) | u(7) | u(8) | u(9)) & 0x80)
        return 0;
    const qint64 body = (qint64(u(6)) << 21) | (qint64(u(7)) << 14) | (qint64(u(8)) << 7) | qint64(u(9));
    const qint64 size = 10 + body + ((u(5) & 0x10) ? 10 : 0);
    return size <= end - pos ? size : 0;
}

// The end of the audio bytes in [start, end): end less the tags that
// follow the audio (ID3v1, APEv2, Lyrics3, in any order).
qint64 trailingTagsStart(WindowReader &r, qint64 start, qint64 end)
{
    for (bool more = true; more;) {
        more = false;
        const qint64 n = std::min<qint64>(end - start, 160);
        if (n < 9)
            break;
        const QByteArray tail = r.read(end - n, n);
        if (tail.size() != n)
            break;
        const auto endsWith = [&](qint64 back, const char *what) {
            return n >= back && tail.mid(n - back).startsWith(what);
        };
        if (endsWith(128, "TAG")) {
            end -= 128;
            // An extended block of 227 bytes before it.
            if (end - start >= 227 && r.read(end - 227, 4) == "TAG+")
                end -= 227;
            more = true;
        } else if (endsWith(32, "APETAGEX")) {
            const qint64 footer = n - 32;
            const qint64 size = littleEndian32(tail, footer + 12);
            const bool header = littleEndian32(tail, footer + 20) & 0x80000000u;
            const qint64 whole = size + (header ? 32 : 0);
            if (size < 32 || whole > end - start)
                break;
            end -= whole;
            more = true;
        } else if (endsWith(9, "LYRICS200") && n >= 15) {
            bool ok = false;
            const qint64 size = tail.mid(n - 15, 6).toLongLong(&ok);
            if (!ok || size < 0 || size + 15 > end - start)
                break;
            end -= size + 15;
            more = true;
        } else if (endsWith(9, "LYRICSEND")) {
            // Version 1: at most 5100 bytes of lyrics after "LYRICSBEGIN".
            const qint64 span = std::min<qint64>(end - start, 5100 + 20);
            const QByteArray lyrics = r.read(end - span, span);
            const qsizetype at = lyrics.lastIndexOf("LYRICSBEGIN");
            if (lyrics.size() != span || at < 0)
                break;
            end -= span - at;
            more = true;
        }
    }
    return end;
}

// Frames and samples counted by walking the frame headers of one stream
// from pos to end. Damaged bytes between frames are skipped to the next
// header of the same stream; a frame cut off by the end is not counted.
struct Walk {
    qint64 frames = 0;
    qint64 samples = 0;
    qint64 bytes = 0;
};

Walk walkFrames(WindowReader &r, const FrameHeader &first, qint64 pos, qint64 end)
{
    // Every frame of the stream shares the first one's version, layer and
    // sample rate: its length follows from its bitrate index and padding
    // bit alone, looked up rather than worked out per frame.
    qint64 length[16][2] = {};
    for (int i = 1; i < 15; ++i)
        for (int pad = 0; pad < 2; ++pad)
            length[i][pad] = frameBytes(first, i, pad);
    const int spf = samplesPerFrame(first);
    const int syncBits = 0xE0 | (first.version << 3) | (first.layer << 1);
    const int rateBits = first.sampleRateIndex << 2;

    Walk w;
    // The whole stream is read: in big blocks.
    r.setBlock(256 * 1024);
    while (pos + 4 <= end) {
        const unsigned char *b = r.span(pos, 4);
        qint64 len = 0;
        if (b[0] == 0xFF && (b[1] & 0xFE) == syncBits && (b[2] & 0x0C) == rateBits)
            len = length[b[2] >> 4][(b[2] >> 1) & 1];
        if (len < 4) {
            ++pos; // damaged bytes: on to the next header of the stream
            continue;
        }
        if (pos + len > end)
            break;
        ++w.frames;
        w.samples += spf;
        w.bytes += len;
        pos += len;
    }
    return w;
}

// Whether a frame at pos starts a stream: the header of the next frame
// follows where this one says it ends.
bool confirmed(WindowReader &r, const FrameHeader &h, qint64 pos, qint64 end)
{
    const qint64 len = frameBytes(h);
    FrameHeader next;
    return len >= 4 && pos + len + 4 <= end && headerAt(r, pos + len, next) && next.sameStream(h);
}

// The samples an encoder added before and after the music, from the tag it
// writes after a Xing or Info block (at `at` in block).
struct Trim {
    int delay = 0;
    int padding = 0;
};

Trim encoderTrim(const QByteArray &block, qsizetype at)
{
    if (at < 0 || at + 24 > block.size())
        return {};
    const QByteArray enc = block.mid(at, 4);
    if (enc != "LAME" && enc != "Lavf" && enc != "Lavc" && !enc.startsWith("L3.9"))
        return {};
    const auto u = [&](qsizetype i) { return int(static_cast<unsigned char>(block[at + i])); };
    return {(u(21) << 4) | (u(22) >> 4), ((u(22) & 0x0F) << 8) | u(23)};
}

double seconds(qint64 samples, const FrameHeader &h)
{
    return double(std::max<qint64>(samples, 0)) / sampleRate(h);
}

double mp3Duration(WindowReader &r)
{
    const qint64 L = r.size();

    // The audio bytes: the window less the tags after the audio, and
    // everything before the first frame whose header the next frame's
    // header confirms (leading tags, junk, false syncs in pictures).
    qint64 end = trailingTagsStart(r, 0, L);
    qint64 tagsEnd = 0;           // after the leading ID3v2 tags
    qint64 firstValid = -1;       // the first header that parses
    FrameHeader h, firstValidHeader;
    qint64 p = -1;
    for (qint64 q = 0; q + 3 < end;) {
        if (const qint64 tag = id3v2Size(r, q, end)) {
            q += tag;
            if (firstValid < 0)
                tagsEnd = q;
            continue;
        }
        if (headerAt(r, q, h)) {
            if (firstValid < 0) {
                firstValid = q;
                firstValidHeader = h;
            }
            if (confirmed(r, h, q, end)) {
                p = q;
                break;
            }
        }
        ++q;
    }

    // With no frame that another confirms (a single frame, or none), the
    // first header that parses stands for the stream, and the audio is all
    // that follows the leading tags; with no header at all, 128 kbps.
    const bool alone = p < 0;
    if (alone) {
        if (firstValid < 0)
            return 8.0 * double(end - tagsEnd) / 128000.0;
        p = firstValid;
        h = firstValidHeader;
    }
    const qint64 audioStart = alone ? tagsEnd : p;

    // The first frame may hold a Xing (VBR) or Info (CBR) block, or a VBRI
    // block, with the frame count of the stream.
    const QByteArray block = r.read(p, std::clamp<qint64>(frameBytes(h), 160, 512));
    qsizetype x = block.indexOf("Xing");
    if (x < 0)
        x = block.indexOf("Info");
    const qint64 audio = end - audioStart;
    qint64 frames = -1, bytes = -1;
    Trim trim;
    if (x >= 4 && x + 8 <= block.size()) {
        const quint32 flags = bigEndian32(block, x + 4);
        qsizetype at = x + 8;
        const auto field = [&](quint32 bit, qint64 &out) {
            if (!(flags & bit))
                return;
            if (at + 4 <= block.size())
                out = bigEndian32(block, at);
            at += 4;
        };
        field(1, frames);
        field(2, bytes);
        if (flags & 4)
            at += 100; // seek table
        if (flags & 8)
            at += 4; // quality
        trim = encoderTrim(block, at);
    } else if (const qsizetype v = block.indexOf("VBRI"); v >= 4 && v + 18 <= block.size()) {
        bytes = bigEndian32(block, v + 10);
        frames = bigEndian32(block, v + 14);
    }

    // A zero byte count marks the block as damaged.
    if (frames > 0 && bytes != 0) {
        // A count that needs more bytes than there are after the leading
        // tags (a cut or damaged file): the frames that are there.
        const qint64 need = bytes > 0 ? bytes : frames * frameBytes(h, 1, 0);
        if (need <= L - tagsEnd)
            return seconds(frames * samplesPerFrame(h) - trim.delay - trim.padding, h);
        // The block's own frame is not music; the padding went with the end.
        const Walk w = walkFrames(r, h, p + frameBytes(h), end);
        return seconds(w.samples - trim.delay, h);
    }

    // No count: a stream whose first frames differ in bitrate (VBR without a
    // header) is timed by walking every frame; else all frames are taken to
    // have the rate of the first.
    constexpr qint64 Probe = 16;
    FrameHeader g;
    qint64 pos = p;
    bool variable = false;
    for (qint64 i = 0; i < Probe && !variable && headerAt(r, pos, g) && g.sameStream(h); ++i) {
        variable = g.bitrateIndex != h.bitrateIndex;
        pos += std::max<qint64>(frameBytes(g), 4);
    }
    if (variable && !alone)
        return seconds(walkFrames(r, h, p, end).samples, h);
    return 8.0 * double(audio) / bitrate(h);
}

// ---------------------------------------------------------------------------
// The media length service.

// A read-only TagLib stream over a byte window of a source.
class RangeStream : public TagLib::IOStream {
public:
    RangeStream(const MediaSource &src, qint64 offset, qint64 length, const QString &name)
        : m_src(src), m_offset(offset), m_length(length), m_name(QFile::encodeName(name))
    {
    }

    TagLib::FileName name() const override { return m_name.constData(); }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (m_pos < 0 || m_pos >= m_length || length == 0)
            return {};
        const qint64 want = std::min<qint64>(qint64(std::min<unsigned long>(length, 1ul << 30)), m_length - m_pos);
        TagLib::ByteVector v(static_cast<unsigned int>(want), '\0');
        const qint64 got = m_src.readAt(quint64(m_offset + m_pos), v.data(), want);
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
    bool isOpen() const override { return m_src.isOpen(); }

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
    const MediaSource &m_src;
    qint64 m_offset, m_length;
    qint64 m_pos = 0;
    QByteArray m_name;
};

QString mediaLength(const MediaSource &src, quint64 offset, quint64 length, const QString &name)
{
    try {
        if (!src.isOpen() || !src.contains(offset, length))
            return {};
        RangeStream stream(src, qint64(offset), qint64(length), name);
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

// The kind an object is measured by: true for MP3 (measured here), false
// for the media length service.
bool isMp3Ext(const QString &ext)
{
    return isMp3Name(QStringLiteral("object.") + ext);
}

// A reference split into its parts; kind 0 when it is malformed.
struct Ref {
    char kind = 0;      // 'L', 'E' or 'F'
    QString path;       // 'L', 'E': the file
    QString ext;        // 'E', 'F': the extension the object is measured by
    quint64 offset = 0; // 'F'
    quint64 length = 0; // 'F'
};

Ref parseRef(const QString &ref)
{
    const ObjectRef o = ObjectRef::parse(ref);
    Ref r;
    switch (o.kind) {
    case ObjectRef::Linked: r.kind = 'L'; break;
    case ObjectRef::Pending: r.kind = 'E'; break;
    case ObjectRef::Embedded: r.kind = 'F'; break;
    default: return r;
    }
    r.path = o.path;
    if (r.kind != 'L')
        r.ext = CatalogueData::SafeExt(o.ext);
    r.offset = o.offset;
    r.length = o.length;
    return r;
}

// Whether a reference is measured as an MP3 (by this file's own reader).
bool measuredAsMp3(const Ref &r)
{
    return r.kind == 'L' ? isMp3Name(r.path) : r.kind != 0 && isMp3Ext(r.ext);
}

double mp3Seconds(const MediaSource &src, quint64 offset, quint64 length, ReadAhead *ahead)
{
    try {
        if (!src.isOpen() || !src.contains(offset, length))
            return 0;
        WindowReader r(src, qint64(offset), qint64(length), ahead);
        return mp3Duration(r);
    } catch (...) {
        return 0;
    }
}

QString rangeText(const MediaSource &src, quint64 offset, quint64 length, const QString &ext, ReadAhead *ahead)
{
    try {
        return lengthText(isMp3Ext(ext) ? mp3Seconds(src, offset, length, ahead)
                                        : replySeconds(mediaLength(src, offset, length, QStringLiteral("object.") + ext)));
    } catch (...) {
        return QStringLiteral("?");
    }
}

// The play length of a parsed reference; CurT is the database copy, ahead
// what was read on in it after the previous object.
QString refLength(const Ref &r, const MediaSource &CurT, ReadAhead *ahead = nullptr)
{
    try {
        switch (r.kind) {
        case 'L':
            return num2time(r.path);
        case 'E': {
            if (r.path.isEmpty())
                return QStringLiteral("?");
            const MediaSource src(r.path);
            if (!src.isFile())
                return QStringLiteral("?");
            return num2time(src, 0, src.size(), r.ext);
        }
        case 'F':
            if (!CurT.contains(r.offset, r.length))
                return QStringLiteral("?");
            return rangeText(CurT, r.offset, r.length, r.ext, ahead);
        default:
            return QStringLiteral("?");
        }
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// MediaSource

MediaSource::MediaSource(const QString &path) : m_path(path)
{
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a pipe or device is refused rather than waited on.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            m_fd = fd;
            m_isFile = true;
            m_size = quint64(st.st_size);
        } else {
            ::close(fd);
        }
    } else if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        // A file that exists but cannot be read.
        m_isFile = true;
        m_size = quint64(st.st_size);
    }
}

MediaSource::~MediaSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 MediaSource::readAt(quint64 pos, char *buf, qint64 n) const
{
    if (m_fd < 0 || n < 0)
        return -1;
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, buf + done, size_t(n - done), off_t(pos + quint64(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// ---------------------------------------------------------------------------

double getMP3Duration(const QString &strFilename)
{
    const MediaSource src(strFilename);
    return getMP3Duration(src, 0, src.size());
}

double getMP3Duration(const QString &path, quint64 offset, quint64 length)
{
    const MediaSource src(path);
    return getMP3Duration(src, offset, length);
}

double getMP3Duration(const MediaSource &src, quint64 offset, quint64 length)
{
    return mp3Seconds(src, offset, length, nullptr);
}

QString MP3PL(const QString &FN)
{
    const MediaSource src(FN);
    return mediaLength(src, 0, src.size(), FN);
}

QString MP3PL(const QString &path, quint64 offset, quint64 length, const QString &ext)
{
    const MediaSource src(path);
    return MP3PL(src, offset, length, ext);
}

QString MP3PL(const MediaSource &src, quint64 offset, quint64 length, const QString &ext)
{
    return mediaLength(src, offset, length, QStringLiteral("object.") + ext);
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
    const MediaSource src(path);
    return num2time(src, offset, length, ext);
}

QString num2time(const MediaSource &src, quint64 offset, quint64 length, const QString &ext)
{
    return rangeText(src, offset, length, ext, nullptr);
}

QString num2timeRef(const QString &ref, const QString &CurTFile)
{
    try {
        const Ref r = parseRef(ref);
        const MediaSource CurT(r.kind == 'F' ? CurTFile : QString());
        return refLength(r, CurT);
    } catch (...) {
        return QStringLiteral("?");
    }
}

QString num2timeRef(const QString &ref, const MediaSource &CurT)
{
    try {
        return refLength(parseRef(ref), CurT);
    } catch (...) {
        return QStringLiteral("?");
    }
}

namespace {

// The helpers' threads. They are joined when the application object goes,
// while the library is still whole, rather than at the very end of the
// process.
QThreadPool &measurePool()
{
    static QThreadPool pool;
    static const bool joinAtExit = [] {
        qAddPostRoutine([] { measurePool().waitForDone(); });
        return true;
    }();
    Q_UNUSED(joinAtExit);
    return pool;
}

} // namespace

QStringList num2timeRefs(const QStringList &refs, const QString &CurTFile)
{
    const size_t n = size_t(refs.size());
    std::vector<Ref> parsed(n);
    std::vector<QString> out(n);
    std::vector<size_t> mp3, service;
    bool embedded = false;
    for (size_t i = 0; i < n; ++i) {
        try {
            parsed[i] = parseRef(refs[qsizetype(i)]);
        } catch (...) {
            parsed[i] = Ref();
        }
        embedded = embedded || parsed[i].kind == 'F';
        (measuredAsMp3(parsed[i]) ? mp3 : service).push_back(i);
    }
    const MediaSource CurT(embedded ? CurTFile : QString());

    // MP3s are read by this file's own reader, which shares nothing between
    // calls, so they are measured on several threads at once: most of the
    // time goes to waiting on the file system. Helpers and this thread take
    // chunks of the list until it is done; each answer lands in its own slot.
    // Other kinds go to the media length service, which can take most of a
    // second over a damaged file: only helpers take those, one at a time and
    // before any MP3, so the calling thread (the window's) never waits on one
    // itself. Nothing may leave a helper by an exception (it would end the
    // program and leave this thread waiting): a failure is that track's "?".
    static constexpr size_t Chunk = 16;
    std::atomic<size_t> next{0}, nextService{0};
    const auto measure = [&](size_t i, ReadAhead *ahead) noexcept {
        try {
            out[i] = refLength(parsed[i], CurT, ahead);
        } catch (...) {
            out[i] = QStringLiteral("?");
        }
    };
    const auto work = [&](bool helper) noexcept {
        if (helper)
            for (size_t k = nextService.fetch_add(1); k < service.size(); k = nextService.fetch_add(1))
                measure(service[k], nullptr);
        ReadAhead ahead;
        for (size_t k = next.fetch_add(Chunk); k < mp3.size(); k = next.fetch_add(Chunk))
            for (size_t j = k; j < std::min(k + Chunk, mp3.size()); ++j)
                measure(mp3[j], &ahead);
    };
    const size_t mp3Chunks = (mp3.size() + Chunk - 1) / Chunk;
    const size_t spare = size_t(std::max(QThread::idealThreadCount(), 1) - 1);
    const int helpers = int(std::min(service.size() + mp3Chunks - (mp3.empty() ? 0 : 1),
                                     service.empty() ? spare : std::max<size_t>(spare, 1)));
    // Every helper that was started is waited for before this frame goes,
    // whichever way it is left: they use its lists.
    QSemaphore done;
    struct Join {
        QSemaphore &done;
        int started = 0;
        ~Join() { done.acquire(started); }
    } join{done};
    for (int h = 0; h < helpers; ++h) {
        measurePool().start([&]() noexcept {
            work(true);
            done.release();
        });
        ++join.started;
    }
    work(false);
    done.acquire(join.started);
    join.started = 0;

    QStringList result;
    result.reserve(qsizetype(n));
    for (QString &s : out)
        result.append(std::move(s));
    return result;
}
