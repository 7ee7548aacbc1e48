#include "dialogs/clsID3.h"

#include <QFile>
#include <QFileInfo>

namespace {

// 0x80-0x9F of Windows-1252; its five unassigned bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr int kTrailer = 128;

// Blanks off both ends, then every NUL out.
QString clean(const QString &field)
{
    int from = 0, to = int(field.size());
    while (from < to && field.at(from) == u' ')
        ++from;
    while (to > from && field.at(to - 1) == u' ')
        --to;
    QString out = field.mid(from, to - from);
    out.remove(QChar(0));
    return out;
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

bool clsID3::exists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isHidden();
}

void clsID3::setFilename(const QString &path)
{
    auto fail = [this] {
        isActive = false;
        m_filename.clear();
    };
    if (!exists(path) || path.right(4).toUpper() != QStringLiteral(".MP3"))
        return fail();
    QFile f(path);
    // A file that exists but cannot be opened or read counts as untagged.
    if (!f.open(QIODevice::ReadOnly) || f.size() < kTrailer || !f.seek(f.size() - kTrailer))
        return fail();
    const QByteArray raw = f.read(kTrailer);
    f.close();
    if (raw.size() != kTrailer || !raw.startsWith("TAG"))
        return fail();

    m_trailer = decode(raw);
    m_title = clean(m_trailer.mid(3, 30));
    m_artist = clean(m_trailer.mid(33, 30));
    m_album = clean(m_trailer.mid(63, 30));
    m_year = clean(m_trailer.mid(93, 4));
    m_comment = clean(m_trailer.mid(97, 29));
    m_genre = static_cast<unsigned char>(raw.at(127));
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
