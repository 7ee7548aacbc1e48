#include "catalogue/Duration.h"

#include "catalogue/MainCore.h"
#include "catalogue/ObjectRef.h"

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

    // The byte at pos, or -1 past the end of the window.
    int at(qint64 pos)
    {
        if (pos < 0 || pos >= m_size)
            return -1;
        if (pos < m_bufStart || pos >= m_bufStart + m_buf.size())
            fill(pos, Block);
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

    void fill(qint64 pos, qint64 block)
    {
        m_buf = readDirect(pos, std::min(block, m_size - pos));
        m_bufStart = pos;
    }

    const MediaSource &m_src;
    qint64 m_base, m_size;
    ReadAhead *m_ahead;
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
        r.ext = MainCore::SafeExt(o.ext);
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
