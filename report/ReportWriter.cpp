// Each line of the document is appended in place, without a string made for it first.
#define QT_USE_QSTRINGBUILDER
#include "report/ReportWriter.h"

#include "catalogue/Duration.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/MainCore.h"
#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/Schema.h"
#include "catalogue/ReportList.h"
#include "catalogue/frmAbout.h"
#include "catalogue/modGenres.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <deque>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr quint32 kWindowText = 0x80000008u;
constexpr quint32 kWindowBackground = 0x80000005u;

// Whether the escaper would hand text back unchanged: none of & < > " or a
// tab, no two blanks in a row, and (with brs) no CR LF to put "<br>" before.
// Only ASCII counts, so UTF-16 and UTF-8 text are tested alike.
template <typename Unit>
bool plainText(const Unit *p, qsizetype n, bool brs)
{
    unsigned prev = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned c = p[i];
        switch (c) {
        case '&': case '<': case '>': case '"': case '\t':
            return false;
        case ' ':
            if (prev == ' ')
                return false;
            break;
        case '\n':
            if (brs && prev == '\r')
                return false;
            break;
        default:
            break;
        }
        prev = c;
    }
    return true;
}

bool plainText(const QString &text, bool brs)
{
    return plainText(reinterpret_cast<const char16_t *>(text.constData()), text.size(), brs);
}

} // namespace

// The document as it grows: the many short pieces of a report are copied
// to a cursor in room taken ahead, and the array learns its size once at
// the end, which costs less than growing it piece by piece. A document
// with a sink hands what it holds over at a place between records once
// there is a piece's worth, and so needs room for a piece only.
class ReportWriter::Doc {
public:
    using Sink = std::function<void(QByteArrayView)>;
    static constexpr qsizetype kPiece = qsizetype(1) << 20;

    explicit Doc(qsizetype room)
    {
        m_bytes.resize(room);
        m_at = m_bytes.data();
    }
    explicit Doc(Sink sink) : Doc(kPiece + kPiece / 4) { m_sink = std::move(sink); }

    // Room for n more bytes at the cursor, which moves past them.
    char *take(qsizetype n)
    {
        if (m_used + n > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n));
            m_at = m_bytes.data();
        }
        char *at = m_at + m_used;
        m_used += n;
        return at;
    }
    qsizetype size() const { return m_used; }
    // The bytes from offset at on, of the record being written.
    QByteArrayView from(qsizetype at) const { return QByteArrayView(m_at + at, m_used - at); }
    void chop(qsizetype n) { m_used -= std::min(n, m_used); }
    // A place between records: what was written so far is never looked at again.
    void between()
    {
        if (m_sink && m_used >= kPiece)
            handOver();
    }
    // The whole document, or (with a sink) its last piece handed over.
    QByteArray finish()
    {
        if (m_sink) {
            if (m_used > 0)
                handOver();
            return {};
        }
        m_bytes.resize(m_used);
        return std::move(m_bytes);
    }

private:
    void handOver()
    {
        m_sink(QByteArrayView(m_at, m_used));
        m_used = 0;
    }

    Sink m_sink;
    QByteArray m_bytes;
    char *m_at = nullptr;
    qsizetype m_used = 0;
};

namespace {

using Doc = ReportWriter::Doc;

void put(Doc &doc, QByteArrayView bytes)
{
    memcpy(doc.take(bytes.size()), bytes.data(), size_t(bytes.size()));
}

template <size_t N>
void put(Doc &doc, const char (&text)[N])
{
    put(doc, QByteArrayView(text, qsizetype(N - 1)));
}

// Text appended to the document as UTF-8; most of it is ASCII, copied as it is.
void appendUtf8(Doc &doc, const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] >= 0x80) {
            put(doc, text.toUtf8());
            return;
        }
    char *out = doc.take(n);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(p[i]);
}

QByteArrayView notFound()
{
    static const QByteArray bytes = ConfigFile::NotFound.toUtf8();
    return bytes;
}

// Lyrics and notes typed elsewhere may break lines with a lone LF; each
// break becomes CR LF so that every line gets its "<br>".
QString crlfBreaks(const QString &text)
{
    if (!text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    QChar prev;
    for (const QChar c : text) {
        if (c == u'\n' && prev != u'\r')
            out += u'\r';
        out += c;
        prev = c;
    }
    return out;
}

// A whole number as the genre field holds it; nothing for other text.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok)
        return n;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && d > -2147483648.0 && d < 2147483648.0)
        return int(std::lround(d));
    return std::nullopt;
}

std::optional<int> wholeNumber(QByteArrayView bytes)
{
    // Digits alone, as the program writes a genre, need no text made.
    if (bytes.isEmpty() || bytes.size() > 9)
        return wholeNumber(ConfigFile::FromBytes(bytes));
    int n = 0;
    for (const char c : bytes) {
        if (c < '0' || c > '9')
            return wholeNumber(ConfigFile::FromBytes(bytes));
        n = n * 10 + (c - '0');
    }
    return n;
}

// A path inside an attribute, where "%", "#" and "?" would be read as an
// escape, a fragment or a query.
QString pathAttr(const QString &path)
{
    QString p = path;
    p.replace(u'%', QStringLiteral("%25"));
    p.replace(u'#', QStringLiteral("%23"));
    p.replace(u'?', QStringLiteral("%3F"));
    return ReportWriter::attr(p);
}

QString canonical(const QString &path)
{
    const QFileInfo fi(fileops::resolvedTarget(path));
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

const char kLyricsBox[] =
    "<p><div style=\"border-style: solid; border-width: 1; padding-left: 4; padding-right: 4; padding-top: 1; "
    "padding-bottom: 1\">";

// The fields of a track's keys (artist id, field, track id); TID is the
// artist's list of track ids (artist id & "TID" & n).
enum TrackField { TID, Track, Added, Filename, Genre, Date, Lyrics, Notes, Picture, kFields };

// Each field's word in the keys, as the store names it.
const std::array<QByteArray, kFields> &fieldNames()
{
    static const std::array<QByteArray, kFields> names = [] {
        using schema::TrackField;
        const auto w = [](TrackField f) { return QByteArray(schema::word(f)); };
        return std::array<QByteArray, kFields>{QByteArray(schema::trackListWord()), w(TrackField::Name),
                                               w(TrackField::Added), w(TrackField::Filename), w(TrackField::Genre),
                                               w(TrackField::Date), w(TrackField::Lyrics), w(TrackField::Notes),
                                               w(TrackField::Picture)};
    }();
    return names;
}

std::string_view sv(QByteArrayView v) { return std::string_view(v.data(), size_t(v.size())); }

// Byte order of two short texts (ids, the start of a key), without a
// library call each time.
inline int compareShort(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return uchar(a[i]) < uchar(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : int(a.size() > b.size());
}

inline bool startsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && compareShort(text.substr(0, start.size()), start) == 0;
}


// The field whose word starts rest, or -1. No word begins another; the
// words are told apart by their first byte, then at most two remain.
int fieldAt(QByteArrayView rest)
{
    static const auto byFirst = [] {
        std::array<std::array<qint8, 2>, 256> t;
        for (auto &c : t)
            c = {-1, -1};
        for (int f = 0; f < kFields; ++f) {
            auto &c = t[uchar(fieldNames()[size_t(f)][0])];
            c[c[0] < 0 ? 0 : 1] = qint8(f);
        }
        return t;
    }();
    if (rest.isEmpty())
        return -1;
    for (const qint8 f : byFirst[uchar(rest[0])]) {
        if (f < 0)
            break;
        const QByteArray &name = fieldNames()[size_t(f)];
        if (startsWith(sv(rest), sv(name)))
            return f;
    }
    return -1;
}

// Whether an id keeps its place among the store's keys as they are written:
// nothing in it is escaped there.
bool unescaped(QByteArrayView id)
{
    for (const char c : id)
        if (c == '\\' || c == '\n' || c == '\r' || c == '=')
            return false;
    return true;
}

} // namespace

// One artist's track keys (artist id & field & id), read by walks of their
// neighbouring keys: the store holds each field's keys of an artist in one
// run, and the fields one after the other. Reading each key on its own
// reads the store's index at random; a pass over the whole store reads
// every other key too.
class ReportWriter::TrackValues {
public:
    // wanted: a bit for each TrackField that will be asked for.
    TrackValues(const ConfigFile &CF, unsigned wanted) : m_CF(CF), m_wanted(wanted | 1u << TID | 1u << Track) {}

    // Reads the keys of aid (UTF-8), whose list holds count track ids;
    // what no walk reaches is looked up key by key.
    void load(const QByteArray &aid, qint64 count)
    {
        m_aid = aid;
        m_copies.clear();
        for (std::vector<Entry> &f : m_values)
            f.clear();
        m_walked = 0;
        if (count <= 0)
            return;
        const std::array<int, kFields> &order = keyOrder();
        const auto mark = [&](int fromRank, int toRank, bool read) {
            for (int k = fromRank; k < toRank; ++k) {
                const unsigned bit = 1u << order[size_t(k)];
                m_walked = read ? m_walked | bit : m_walked & ~bit;
                if (!read)
                    m_values[size_t(order[size_t(k)])].clear();
            }
        };
        // The first wanted field before the list.
        int first = TID;
        for (int k = 0; k < rank(TID); ++k)
            if (m_wanted >> order[size_t(k)] & 1u) {
                first = order[size_t(k)];
                break;
            }
        // An artist's least track id is mostly "1": one walk from there
        // reads every field; else the list first, and from its least id on.
        const QByteArrayView one("1");
        if (first != TID && walk(key(first, one), std::nullopt)) {
            mark(rank(first), kFields, true);
        } else if (walk(key(TID, one), std::nullopt)) {
            mark(rank(TID), kFields, true);
        } else {
            return;
        }
        sortRuns();
        if (first == TID)
            return;
        const std::optional<QByteArrayView> least = leastId(count);
        if ((m_walked >> first & 1u) && least && sv(*least) >= sv(one))
            return;
        mark(0, rank(TID), false);
        if (!least)
            return;
        // A walk from one field goes on through the later ones.
        for (int k = 0; k < rank(TID); ++k) {
            const int f = order[size_t(k)];
            if ((m_wanted >> f & 1u) && walk(key(f, *least), TID)) {
                mark(k, rank(TID), true);
                break;
            }
        }
        sortRuns();
    }

    // The least id of the list in byte order; none when an id is escaped in
    // the store, which may put its keys elsewhere.
    std::optional<QByteArrayView> leastId(qint64 count)
    {
        QByteArrayView least;
        char digits[24];
        for (qint64 n = 1; n <= count; ++n) {
            const char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            const QByteArrayView id = find(TID, QByteArrayView(digits, end - digits)).value_or(notFound());
            if (!unescaped(id))
                return std::nullopt;
            if (n == 1 || compareShort(sv(id), sv(least)) < 0)
                least = id;
        }
        return least;
    }

    // The value of aid & field & id, or none.
    std::optional<QByteArrayView> find(TrackField field, QByteArrayView id)
    {
        if (m_walked >> field & 1u) {
            const std::vector<Entry> &entries = m_values[field];
            // The fields of a track mostly lie at the same place of their runs.
            if (m_hint < entries.size() && compareShort(entries[m_hint].id, sv(id)) == 0)
                return QByteArrayView(entries[m_hint].value.data(), qsizetype(entries[m_hint].value.size()));
            const auto it = std::lower_bound(entries.begin(), entries.end(), sv(id),
                                             [](const Entry &e, std::string_view k) { return compareShort(e.id, k) < 0; });
            if (it == entries.end() || compareShort(it->id, sv(id)) != 0)
                return std::nullopt;
            m_hint = size_t(it - entries.begin());
            return QByteArrayView(it->value.data(), qsizetype(it->value.size()));
        }
        QByteArray scratch;
        const std::optional<QByteArrayView> v = m_CF.FindBytes(key(field, id), scratch);
        if (!v)
            return std::nullopt;
        return m_CF.InText(*v) ? *v : QByteArrayView(m_copies.emplace_back(v->toByteArray()));
    }

private:
    struct Entry {
        std::string_view id, value;
        bool operator<(const Entry &o) const { return compareShort(id, o.id) < 0; }
    };

    // The key of the artist's field and id.
    QByteArray key(int field, QByteArrayView id) const
    {
        const QByteArray &name = fieldNames()[size_t(field)];
        QByteArray k;
        k.reserve(m_aid.size() + name.size() + id.size());
        return k.append(m_aid).append(name).append(id);
    }

    // Ids in byte order, as a key with an escaped id may not come.
    void sortRuns()
    {
        for (std::vector<Entry> &entries : m_values)
            if (!std::is_sorted(entries.begin(), entries.end()))
                std::sort(entries.begin(), entries.end());
    }

    // The fields in the order of their keys.
    static const std::array<int, kFields> &keyOrder()
    {
        static const std::array<int, kFields> order = [] {
            std::array<int, kFields> o;
            for (int f = 0; f < kFields; ++f)
                o[size_t(f)] = f;
            std::sort(o.begin(), o.end(), [](int a, int b) { return fieldNames()[size_t(a)] < fieldNames()[size_t(b)]; });
            return o;
        }();
        return order;
    }

    // A field's place in key order.
    static int rank(int field)
    {
        static const std::array<int, kFields> ranks = [] {
            std::array<int, kFields> r;
            for (int k = 0; k < kFields; ++k)
                r[size_t(keyOrder()[size_t(k)])] = k;
            return r;
        }();
        return ranks[size_t(field)];
    }

    // Walks the artist's keys from first on, up to the run of until (to the
    // end of the artist's fields without), keeping the values of the wanted
    // fields not read yet; false when the store cannot walk from there.
    bool walk(const QByteArray &first, std::optional<TrackField> until)
    {
        const QByteArrayView aid = m_aid;
        const QByteArray &last = fieldNames()[size_t(keyOrder().back())];
        return m_CF.WalkFrom(first, [&](QByteArrayView key, QByteArrayView value) {
            if (!startsWith(sv(key), sv(aid)))
                return false;
            const QByteArrayView rest = key.sliced(aid.size());
            const int f = fieldAt(rest);
            if (f < 0)   // the end, or a key of another artist inside the run
                return until ? sv(rest) < sv(fieldNames()[*until]) : sv(rest) < sv(last) || rest.startsWith(last);
            if (until && rank(f) >= rank(*until))
                return false;
            if (!(m_wanted >> f & 1u) || (m_walked >> f & 1u))
                return true;
            const QByteArrayView id = rest.sliced(fieldNames()[size_t(f)].size());
            if (m_CF.InText(id) && m_CF.InText(value)) {
                m_values[size_t(f)].push_back({sv(id), sv(value)});
            } else {
                // Escaped or changed since the load: a copy of both.
                const QByteArray &copy = m_copies.emplace_back(id.toByteArray() + value.toByteArray());
                m_values[size_t(f)].push_back({std::string_view(copy.constData(), size_t(id.size())),
                                               std::string_view(copy.constData() + id.size(), size_t(value.size()))});
            }
            return true;
        });
    }

    const ConfigFile &m_CF;
    const unsigned m_wanted;
    QByteArray m_aid;
    unsigned m_walked = 0;
    size_t m_hint = 0;   // where the last value found lay in its run
    std::array<std::vector<Entry>, kFields> m_values;
    std::deque<QByteArray> m_copies;
};

QString ColNumToHex(QString &ColNum)
{
    bool ok = false;
    const qint64 n = ColNum.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > 0xFFFFFF)
        return {};
    ColNum = QString::number(n, 16).toUpper().rightJustified(6, u'0');
    return u'#' + ColNum.mid(4, 2) + ColNum.mid(2, 2) + ColNum.left(2);
}

ReportWriter::ReportWriter(MainCore &core, const ReportList *stats, ReportOptions options, Escaper escaper,
                           FolderTest dirExists, Clock clock, StatsColumns columns)
    : m_core(core), m_stats(stats), m_opt(std::move(options)), m_escaper(std::move(escaper)),
      m_dirExists(std::move(dirExists)), m_clock(std::move(clock)), m_col(columns)
{
}

QString ReportWriter::esc(const QString &text) const
{
    if (plainText(text, false))
        return text;
    QString t = text;
    return m_escaper(t, false);
}

QString ReportWriter::escBR(const QString &text) const
{
    if (plainText(text, true))
        return text;
    QString t = text;
    return m_escaper(t, true);
}

void ReportWriter::putEsc(Doc &doc, QByteArrayView text, bool brs) const
{
    if (plainText(reinterpret_cast<const uchar *>(text.data()), text.size(), brs)) {
        put(doc, text);
        return;
    }
    QString t = ConfigFile::FromBytes(text);
    appendUtf8(doc, m_escaper(t, brs));
}

void ReportWriter::putEsc(Doc &doc, const QString &text, bool brs) const
{
    appendUtf8(doc, brs ? escBR(text) : esc(text));
}

QString ReportWriter::attr(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString ReportWriter::PictureFolderName(const QString &path, const FolderTest &dirExists)
{
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    const QString own = fi.absoluteFilePath();
    QString name = fi.fileName().toLower();
    name.remove(QStringLiteral(".htm"));
    // A folder, a file or the report itself in the way: the next number.
    const auto taken = [&](const QString &n) {
        const QString c = n.isEmpty() ? dir : dir + u'/' + n;
        return dirExists(c) || QFileInfo::exists(c) || c == own;
    };
    if (!taken(name))
        return name;
    for (qint64 k = 1;; ++k)
        if (!taken(name + QString::number(k)))
            return name + QString::number(k);
}

void ReportWriter::write(const QString &path)
{
    if (!m_core.CurFile.isEmpty() && canonical(path) == canonical(m_core.CurFile))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Permission denied: the open database"));
    try {
        // The document goes to the file piece by piece as it is made, and the
        // disk starts on each run of pieces while the next are made: no copy
        // of the whole report is held, and the flush at the end finds little
        // left to do.
        fileops::writeInPieces(path, [&](const fileops::PutPiece &put) {
            Doc doc(put);
            compose(path, doc);
            doc.finish();
        });
    } catch (...) {
        removePictures();
        throw;
    }
}

// A failed export leaves no pictures that no report shows.
void ReportWriter::removePictures()
{
    for (const QString &p : std::as_const(m_pictures))
        QFile::remove(p);
    if (m_madeFolder)
        QDir(m_reportDir).rmdir(m_folderName);
    m_pictures.clear();
    m_madeFolder = false;
}

QByteArray ReportWriter::build(const QString &path)
{
    // Reserved once for about what the document comes to: the catalogue's
    // own text and its tags dominate.
    const qsizetype text = m_core.CF.TextSize();
    Doc doc(qsizetype(4096) + text + text / 2 + (m_stats ? m_stats->count() * 300 : 0));
    compose(path, doc);
    return doc.finish();
}

void ReportWriter::compose(const QString &path, Doc &doc)
{
    m_missingPictures = 0;
    m_pictures.clear();
    m_madeFolder = false;
    m_reportDir = QFileInfo(path).absolutePath();
    m_folderName = PictureFolderName(path, m_dirExists);
    m_lengths.clear();
    m_nextLength = 0;

    head(doc);
    if (m_opt.Artist)
        artists(doc);
    if (m_opt.Batches)
        batches(doc);
    if (m_opt.RLS && m_stats && m_stats->count() > 0)
        statistics(doc);
    footer(doc);
}

void ReportWriter::head(Doc &out)
{
    QString doc;
    const QString T = esc(m_core.CF.GetValue(schema::title()));
    doc += QStringLiteral("<html>") + CRLF + QStringLiteral("<head>") + CRLF;
    // The page is UTF-8; a server that names no character set must not guess.
    doc += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") + CRLF;
    doc += QStringLiteral("<meta name=\"GENERATOR\" content=\"Ravelune ") + frmAbout::version() + QStringLiteral("\">") + CRLF;
    doc += QStringLiteral("<title>") + T + QStringLiteral(" - Ravelune HTML Report</title></head>") + CRLF;
    doc += QStringLiteral("<body");
    const auto colour = [&](bool ticked, quint32 number, quint32 system, const char *name) {
        if (!ticked || number == system)
            return;
        QString dec = QString::number(qint32(number));
        const QString hex = ColNumToHex(dec);
        if (!hex.isEmpty())
            doc += u' ' + QLatin1String(name) + QStringLiteral("=\"") + hex + u'"';
    };
    colour(m_opt.TextCol, m_opt.TextColour, kWindowText, "text");
    colour(m_opt.BGCol, m_opt.BackColour, kWindowBackground, "bgcolor");
    doc += u'>' + CRLF;
    if (m_opt.Font)
        doc += QStringLiteral("<font face=\"") + attr(m_opt.FontName) + QStringLiteral("\">") + CRLF;
    doc += QStringLiteral("<h1><a name=\"top\">") + T + QStringLiteral("</a></h1>") + CRLF;
    if (m_core.CurFile.isEmpty())
        doc += QStringLiteral("<h2>Unsaved Database</h2>") + CRLF;
    else
        doc += QStringLiteral("<h2>Filename: ") + esc(m_core.CurFile) + QStringLiteral("</h2>") + CRLF;
    doc += QStringLiteral("<h3>Report generated: ") + fmt::timeStamp(m_clock()) + QStringLiteral("</h3>") + CRLF
        + QStringLiteral("<hr>") + CRLF;
    doc += QStringLiteral("<p>Contents</p>") + CRLF;
    if (m_opt.Artist)
        doc += QStringLiteral("<p><a href=\"#artists\">Artists</a></p>") + CRLF;
    if (m_opt.Batches)
        doc += QStringLiteral("<p><a href=\"#batches\">Batches</a></p>") + CRLF;
    if (m_opt.RLS)
        doc += QStringLiteral("<p><a href=\"#rls\">Ravelune Statistics</a></p>") + CRLF;
    doc += QStringLiteral("<hr>") + CRLF;
    appendUtf8(out, doc);
}

void ReportWriter::artists(Doc &doc)
{
    const ReportList &lv = m_core.lvArtist;
    const ConfigFile &CF = m_core.CF;
    const int aidCol = m_core.SIAID;

    std::optional<TrackValues> values;
    if (m_opt.ATracks) {
        const std::pair<bool, TrackField> fields[] = {
            {m_opt.TAdded, Added}, {m_opt.TPicture, Picture}, {m_opt.Filename || m_opt.PL, Filename},
            {m_opt.Genre, Genre},  {m_opt.Date, Date},        {m_opt.Lyrics, Lyrics}, {m_opt.Notes, Notes}};
        unsigned wanted = 0;
        for (const auto &[ticked, f] : fields)
            wanted |= ticked ? 1u << f : 0u;
        values.emplace(CF, wanted);
    }

    if (m_opt.ATracks && m_opt.PL) {
        // Every play length at once, measured where the music lies.
        QStringList refs;
        char digits[24];
        for (int r = 0; r < lv.count(); ++r) {
            const qint64 count = fmt::parseCount(lv.text(r, m_core.SIATracks));
            values->load(lv.text(r, aidCol).toUtf8(), count);
            for (qint64 n = 1; n <= count; ++n) {
                const char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
                const QByteArrayView tid = values->find(TID, QByteArrayView(digits, end - digits)).value_or(notFound());
                refs += ConfigFile::FromBytes(values->find(Filename, tid).value_or(notFound()));
            }
        }
        m_lengths = num2timeRefs(refs, m_core.CurTFile);
    }

    put(doc, "<h2><a name=\"artists\">Artists</a></h2>\r\n<p>Total number of artists: ");
    appendUtf8(doc, fmt::count(lv.count()));
    put(doc, "</p>\r\n");
    for (int r = 0; r < lv.count(); ++r) {
        const QString aid = lv.text(r, aidCol);
        put(doc, "<h4>");
        putEsc(doc, aid);
        put(doc, ": ");
        const qsizetype nameAt = doc.size();
        putEsc(doc, lv.text(r));
        const QByteArray N = m_opt.APicture ? doc.from(nameAt).toByteArray() : QByteArray();
        put(doc, "</h4>\r\n");
        if (m_opt.AAdded) {
            put(doc, "<p>Artist added to database: ");
            putEsc(doc, lv.text(r, m_core.SIAAdded));
            put(doc, "</p>\r\n");
        }
        if (m_opt.APicture) {
            const QString ref = CF.GetValue(schema::artistPicture(aid));
            if (!ref.isEmpty() && fmt::isDigits(aid))
                picture(doc, ref, QStringLiteral("artist") + aid + QStringLiteral(".jpg"), N);
        }
        if (m_opt.Website) {
            const QString W = lv.text(r, m_core.SIAWebsite);
            if (!W.isEmpty()) {
                const QString target = W.left(4).toLower() == QLatin1String("http") ? W : QStringLiteral("http://") + W;
                put(doc, "<p><a href=\"");
                appendUtf8(doc, attr(target));
                put(doc, "\">");
                putEsc(doc, W);
                put(doc, "</a></p>\r\n");
            }
        }
        if (m_opt.ATracks) {
            const QString cell = lv.text(r, m_core.SIATracks);
            put(doc, "<p>Number of tracks for this artist: ");
            putEsc(doc, cell);
            put(doc, "</p>");
            const qint64 count = fmt::parseCount(cell);
            values->load(aid.toUtf8(), count);
            tracks(doc, *values, aid, count);
        }
        put(doc, "<hr>\r\n");
        doc.between();
    }
    put(doc, "<p><a href=\"#top\">Go to Top</a></p>\r\n");
}

void ReportWriter::tracks(Doc &doc, TrackValues &values, const QString &aid, qint64 count)
{
    char digits[24];
    for (qint64 n = 1; n <= count; ++n) {
        const char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        const QByteArrayView tid = values.find(TID, QByteArrayView(digits, end - digits)).value_or(notFound());
        const auto K = [&](TrackField field) { return values.find(field, tid).value_or(notFound()); };
        put(doc, "<p><b>");
        putEsc(doc, tid);
        put(doc, ": ");
        const qsizetype nameAt = doc.size();
        putEsc(doc, K(Track));
        const QByteArray name = m_opt.TPicture ? doc.from(nameAt).toByteArray() : QByteArray();
        put(doc, "</b></p>\r\n");
        if (m_opt.TAdded) {
            put(doc, "<p>Track added to database: ");
            putEsc(doc, K(Added));
            put(doc, "</p>\r\n");
        }
        if (m_opt.TPicture) {
            const QByteArrayView ref = K(Picture);
            const QString t = ConfigFile::FromBytes(tid);
            if (!ref.isEmpty() && fmt::isDigits(aid) && fmt::isDigits(t))
                picture(doc, ConfigFile::FromBytes(ref), aid + QStringLiteral("track") + t + QStringLiteral(".jpg"), name);
        }
        if (m_opt.Filename) {
            const QByteArrayView fn = K(Filename);
            put(doc, "<p>Filename: ");
            if (fn.startsWith('L'))
                putEsc(doc, fn.sliced(1));
            else
                put(doc, "(Embedded file)");
            put(doc, "</p>\r\n");
        }
        if (m_opt.PL) {
            put(doc, "<p>Play length: ");
            appendUtf8(doc, m_lengths.value(m_nextLength++, QStringLiteral("?")));
            put(doc, "</p>\r\n");
        }
        if (m_opt.Genre) {
            put(doc, "<p>Genre: ");
            const std::optional<int> g = wholeNumber(K(Genre));
            if (g && *g >= 0 && *g < 1024) {
                // A handful of names serve every track.
                if (m_genres.size() <= *g)
                    m_genres.resize(*g + 1);
                QByteArray &text = m_genres[*g];
                if (text.isNull())
                    text = QByteArray("").append(esc(GenreName(*g)).toUtf8());
                put(doc, text);
            } else {
                putEsc(doc, g ? GenreName(*g) : QString());
            }
            put(doc, "</p>\r\n");
        }
        if (m_opt.Date) {
            put(doc, "<p>Date: ");
            putEsc(doc, K(Date));
            put(doc, "</p>\r\n");
        }
        const auto box = [&](bool ticked, TrackField field, QByteArrayView heading) {
            if (!ticked)
                return;
            // Only a stored or waiting file holds any text.
            const QByteArrayView ref = K(field);
            if (!ref.startsWith('E') && !ref.startsWith('F'))
                return;
            const QString L = escBR(lyricsNotes(ConfigFile::FromBytes(ref)));
            if (L.isEmpty())
                return;
            put(doc, heading);
            put(doc, kLyricsBox);
            appendUtf8(doc, L);
            put(doc, "</div></p>\r\n");
        };
        box(m_opt.Lyrics, Lyrics, "<p>Lyrics:</p>");
        box(m_opt.Notes, Notes, "<p>Notes:</p>");
        doc.between();
    }
}

QString ReportWriter::lyricsNotes(const QString &ref) { return crlfBreaks(m_core.GetLyricsNotes(ref)); }

void ReportWriter::picture(Doc &doc, const QString &ref, const QString &name, QByteArrayView title)
{
    const ObjectRef r = ObjectRef::parse(ref);
    if (r.kind == ObjectRef::None)   // "[NOT FOUND]" or a value of no known kind
        return;
    if (r.kind == ObjectRef::Malformed)
        throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format (object reference)"));
    // A linked picture whose file is gone is left out, as for no picture.
    if (r.kind != ObjectRef::Embedded && !fileops::readable(r.path)) {
        ++m_missingPictures;
        return;
    }
    const QString folder = m_reportDir + u'/' + m_folderName;
    if (!QFileInfo(folder).isDir()) {
        fileops::makeFolder(folder);
        m_madeFolder = true;
    }
    const QString target = folder + u'/' + name;
    fileops::writeBeside(target, [&](const QString &tmp) {
        if (r.kind == ObjectRef::Embedded)
            m_core.PWAD.ReadBytes(m_core.CurTFile, r.offset, r.length, tmp);
        else
            fileops::copyFile(r.path, tmp);
    });
    m_pictures << target;
    put(doc, "<img src=\"");
    appendUtf8(doc, pathAttr(m_folderName + u'/' + name));
    put(doc, "\" title=\"");
    put(doc, title);
    put(doc, "\">\r\n");
}

void ReportWriter::batches(Doc &doc)
{
    const ConfigFile &CF = m_core.CF;
    const ReportList &lv = m_core.lvArtist;
    put(doc, "<h2><a name=\"batches\">Batches</a></h2>\r\n<p>Total number of batches: ");
    const QString total = CF.GetValue(schema::batches());
    if (fmt::isDigits(total))
        appendUtf8(doc, fmt::count(fmt::parseCount(total)));
    else
        putEsc(doc, total);
    put(doc, "</p>\r\n");
    const qint64 count = fmt::parseCount(total);
    for (qint64 i = 1; i <= count; ++i) {
        const QString bid = CF.GetValue(schema::batchAt(i));
        put(doc, "<p><b>");
        putEsc(doc, bid);
        put(doc, ": ");
        putEsc(doc, CF.GetValue(schema::batch(schema::BatchField::Name, bid)));
        put(doc, "</b></p>\r\n");
        if (m_opt.BAdded) {
            put(doc, "<p>Batch added to database: ");
            putEsc(doc, CF.GetValue(schema::batch(schema::BatchField::Added, bid)));
            put(doc, "</p>\r\n");
        }
        if (m_opt.BTracks) {
            const QString C = CF.GetValue(schema::batch(schema::BatchField::Contents, bid));
            put(doc, "<p>Number of tracks in this batch: ");
            appendUtf8(doc, fmt::count(MainCore::BatchCount(C)));
            put(doc, "</p>\r\n<p>");
            bool lines = false;
            for (const QStringView piece : QStringView(C).split(u'}')) {
                if (piece.isEmpty())
                    continue;
                const qsizetype us = piece.indexOf(u'_');
                if (us < 0)
                    continue;   // not an entry
                const QString aid = piece.left(us).mid(1).toString();
                QStringView tid = piece.mid(us + 1);
                if (const qsizetype more = tid.indexOf(u'_'); more >= 0)
                    tid = tid.left(more);
                const int row = lv.find(m_core.SIAID, aid);
                if (row >= 0) {
                    putEsc(doc, lv.text(row));
                    put(doc, " - ");
                }
                putEsc(doc, CF.GetValue(schema::track(aid, schema::TrackField::Name, tid.toString())));
                put(doc, "<br>\r\n");
                lines = true;
            }
            if (lines)
                doc.chop(6);   // the last "<br>" and its line break
            put(doc, "</p>\r\n");
        }
        put(doc, "<hr>\r\n");
        doc.between();
    }
    put(doc, "<p><a href=\"#top\">Go to Top</a></p>\r\n");
}

void ReportWriter::statistics(Doc &doc)
{
    const ReportList &lv = *m_stats;
    put(doc, "<h2><a name=\"rls\">Ravelune Statistics</a></h2>\r\n"
             "<table border=\"1\" cellpadding=\"5\" cellspacing=\"0\" width=\"100%\">\r\n"
             "  <tr>\r\n");
    for (int c = 0; c < lv.columns(); ++c) {
        put(doc, "    <th>");
        appendUtf8(doc, lv.header(c));
        put(doc, "</th>\r\n");
    }
    put(doc, "  </tr>\r\n");
    for (int r = 0; r < lv.count(); ++r) {
        put(doc, "  <tr>\r\n");
        for (int c = 0; c <= 9; ++c) {
            const QString cell = lv.text(r, c);
            put(doc, "    <td>");
            if (c == m_col.SIOpen && cell.isEmpty()) {
                put(doc, "&nbsp;");
            } else if (c == m_col.SIAID || c == m_col.SITID || c == m_col.SIPC) {
                put(doc, "<p align=\"right\">");
                putEsc(doc, cell);
                put(doc, "</p>");
            } else {
                putEsc(doc, cell);
            }
            put(doc, "</td>\r\n");
        }
        put(doc, "  </tr>\r\n");
        doc.between();
    }
    put(doc, "</table>\r\n<p><a href=\"#top\">Go to Top</a></p>\r\n<hr>\r\n");
}

void ReportWriter::footer(Doc &out)
{
    QString doc;
    const QString web = QStringLiteral(RAVELUNE_MAKER_WEB);
    doc += QStringLiteral("<p>Generated by Ravelune ") + frmAbout::version() + QStringLiteral(". Made by ")
        + esc(QStringLiteral(RAVELUNE_MAKER_NAME)) + QStringLiteral(". <a href=\"") + attr(web) + QStringLiteral("\">")
        + esc(web) + QStringLiteral("</a></p>") + CRLF;
    if (m_opt.Font)
        doc += QStringLiteral("</font>");
    doc += QStringLiteral("</body></html>");
    appendUtf8(out, doc);
}
