#include "dialogs/clsID3.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// 0x80-0x9F of Windows-1252; its five unassigned bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr int kTrailer = 128;

// A field's bytes: blanks off both ends, then every NUL out, as text.
QString field(const char *raw, int width)
{
    int from = 0, to = width;
    while (from < to && raw[from] == ' ')
        ++from;
    while (to > from && raw[to - 1] == ' ')
        --to;
    char kept[kTrailer];
    int n = 0;
    for (int i = from; i < to; ++i)
        if (raw[i] != '\0')
            kept[n++] = raw[i];
    return clsID3::decode(QByteArray::fromRawData(kept, n));
}

} // namespace

QString clsID3::decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

namespace {

// Names starting with "." are the hidden files of this platform.
bool hiddenName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return path.size() > slash + 1 && path.at(slash + 1) == u'.';
}

} // namespace

bool clsID3::exists(const QString &path)
{
    if (path.isEmpty() || hiddenName(path))
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The last 128 bytes of path when it may hold a tag: a name ending ".mp3"
// in any case that is not hidden, a regular file of at least 128 bytes.
bool readTrailer(const QString &path, char (&raw)[kTrailer])
{
    if (path.isEmpty() || hiddenName(path) || !path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return false;
    // One open, one type and size test on the open file, one read of the
    // trailer. Opened without waiting, so a FIFO of that name cannot hang
    // the reader; a file that exists but cannot be opened counts as untagged.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kTrailer)
        got = ::pread(fd, raw, kTrailer, st.st_size - kTrailer);
    ::close(fd);
    return got == kTrailer && std::memcmp(raw, "TAG", 3) == 0;
}

clsID3::Fields fieldsOf(const char (&raw)[kTrailer])
{
    clsID3::Fields f;
    f.title = field(raw + 3, 30);
    f.artist = field(raw + 33, 30);
    f.album = field(raw + 63, 30);
    f.year = field(raw + 93, 4);
    f.comment = field(raw + 97, 29);
    f.genre = static_cast<unsigned char>(raw[127]);
    return f;
}

} // namespace

std::optional<clsID3::Fields> clsID3::read(const QString &path)
{
    char raw[kTrailer];
    if (!readTrailer(path, raw))
        return std::nullopt;
    return fieldsOf(raw);
}

void clsID3::setFilename(const QString &path)
{
    char raw[kTrailer];
    if (!readTrailer(path, raw)) {
        isActive = false;
        m_filename.clear();
        return;
    }
    const Fields f = fieldsOf(raw);
    m_trailer = decode(QByteArray::fromRawData(raw, kTrailer));
    m_title = f.title;
    m_artist = f.artist;
    m_album = f.album;
    m_year = f.year;
    m_comment = f.comment;
    m_genre = f.genre;
    isActive = true;
    m_filename = path;
}

QString clsID3::Title() const { return live() ? m_title : QString(); }
QString clsID3::Artist() const { return live() ? m_artist : QString(); }
QString clsID3::Album() const { return live() ? m_album : QString(); }
QString clsID3::Year() const { return live() ? m_year : QString(); }
QString clsID3::Comment() const { return live() ? m_comment : QString(); }
int clsID3::genre() const { return live() ? m_genre : 0; }

void clsID3::put(QString &field, int offset, int width, const QString &v)
{
    if (!live())
        return;
    QString padded = v.left(width);
    padded.append(QString(width - padded.size(), QChar(0)));
    field = padded;
    m_trailer.replace(offset, width, padded);
}

void clsID3::setTitle(const QString &v) { put(m_title, 3, 30, v); }
void clsID3::setArtist(const QString &v) { put(m_artist, 33, 30, v); }
void clsID3::setAlbum(const QString &v) { put(m_album, 63, 30, v); }
void clsID3::setYear(const QString &v) { put(m_year, 93, 4, v); }
void clsID3::setComment(const QString &v) { put(m_comment, 97, 30, v); }

void clsID3::setGenre(int v)
{
    if (!live())
        return;
    m_genre = (v < 0 || v > 255) ? 255 : v;
    m_trailer[127] = QChar(char16_t(m_genre));
}
