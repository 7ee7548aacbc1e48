// Each line of the document is appended in place, without a string made for it first.
#define QT_USE_QSTRINGBUILDER
#include "report/ReportWriter.h"

#include "catalogue/Duration.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/MainCore.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/ReportList.h"
#include "catalogue/frmAbout.h"
#include "catalogue/modGenres.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr quint32 kWindowText = 0x80000008u;
constexpr quint32 kWindowBackground = 0x80000005u;

// Whether the escaper would hand text back unchanged: none of & < > " or a
// tab, no two blanks in a row, and (with brs) no CR LF to put "<br>" before.
bool plainText(const QString &text, bool brs)
{
    QChar prev;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': case u'<': case u'>': case u'"': case u'\t':
            return false;
        case u' ':
            if (prev == u' ')
                return false;
            break;
        case u'\n':
            if (brs && prev == u'\r')
                return false;
            break;
        default:
            break;
        }
        prev = c;
    }
    return true;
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

const QString kLyricsBox = QStringLiteral(
    "<p><div style=\"border-style: solid; border-width: 1; padding-left: 4; padding-right: 4; padding-top: 1; "
    "padding-bottom: 1\">");

} // namespace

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
        const QByteArray bytes = build(path);
        fileops::writeAtomically(path, bytes);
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
    m_missingPictures = 0;
    m_pictures.clear();
    m_madeFolder = false;
    m_reportDir = QFileInfo(path).absolutePath();
    m_folderName = PictureFolderName(path, m_dirExists);
    m_lengths.clear();
    m_nextLength = 0;

    QString doc;
    // About what the document comes to: the catalogue's own text and its
    // tags dominate, so the document is reserved once.
    doc.reserve(qsizetype(4096) + m_core.CF.TextSize() + m_core.CF.TextSize() / 2
                + (m_stats ? m_stats->count() * 300 : 0));
    head(doc);
    if (m_opt.Artist)
        artists(doc);
    if (m_opt.Batches)
        batches(doc);
    if (m_opt.RLS && m_stats && m_stats->count() > 0)
        statistics(doc);
    footer(doc);
    return doc.toUtf8();
}

void ReportWriter::head(QString &doc)
{
    const QString T = esc(m_core.CF.GetValue(QStringLiteral("Title")));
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
}

void ReportWriter::artists(QString &doc)
{
    const ReportList &lv = m_core.lvArtist;
    const ConfigFile &CF = m_core.CF;
    const int aidCol = m_core.SIAID;

    if (m_opt.ATracks && m_opt.PL) {
        // Every play length at once, measured where the music lies.
        QStringList refs;
        for (int r = 0; r < lv.count(); ++r) {
            const QString aid = lv.text(r, aidCol);
            const qint64 count = fmt::parseCount(lv.text(r, m_core.SIATracks));
            for (qint64 n = 1; n <= count; ++n)
                refs += CF.GetValue(aid + QStringLiteral("Filename")
                                    + CF.GetValue(aid + QStringLiteral("TID") + QString::number(n)));
        }
        m_lengths = num2timeRefs(refs, m_core.CurTFile);
    }

    doc += QStringLiteral("<h2><a name=\"artists\">Artists</a></h2>") + CRLF;
    doc += QStringLiteral("<p>Total number of artists: ") + fmt::count(lv.count()) + QStringLiteral("</p>") + CRLF;
    for (int r = 0; r < lv.count(); ++r) {
        const QString aid = lv.text(r, aidCol);
        const QString N = esc(lv.text(r));
        doc += QStringLiteral("<h4>") + esc(aid) + QStringLiteral(": ") + N + QStringLiteral("</h4>") + CRLF;
        if (m_opt.AAdded)
            doc += QStringLiteral("<p>Artist added to database: ") + esc(lv.text(r, m_core.SIAAdded))
                + QStringLiteral("</p>") + CRLF;
        if (m_opt.APicture) {
            const QString ref = CF.GetValue(QStringLiteral("Picture") + aid);
            if (!ref.isEmpty() && fmt::isDigits(aid))
                picture(doc, ref, QStringLiteral("artist") + aid + QStringLiteral(".jpg"), N);
        }
        if (m_opt.Website) {
            const QString W = lv.text(r, m_core.SIAWebsite);
            if (!W.isEmpty()) {
                const QString target = W.left(4).toLower() == QLatin1String("http") ? W : QStringLiteral("http://") + W;
                doc += QStringLiteral("<p><a href=\"") + attr(target) + QStringLiteral("\">") + esc(W)
                    + QStringLiteral("</a></p>") + CRLF;
            }
        }
        if (m_opt.ATracks) {
            const QString cell = lv.text(r, m_core.SIATracks);
            doc += QStringLiteral("<p>Number of tracks for this artist: ") + esc(cell) + QStringLiteral("</p>");
            tracks(doc, aid, fmt::parseCount(cell));
        }
        doc += QStringLiteral("<hr>") + CRLF;
    }
    doc += QStringLiteral("<p><a href=\"#top\">Go to Top</a></p>") + CRLF;
}

void ReportWriter::tracks(QString &doc, const QString &aid, qint64 count)
{
    const ConfigFile &CF = m_core.CF;
    for (qint64 n = 1; n <= count; ++n) {
        const QString tid = CF.GetValue(aid + QStringLiteral("TID") + QString::number(n));
        const auto K = [&](const char *field) { return CF.GetValue(aid + QLatin1String(field) + tid); };
        const QString name = esc(K("Track"));
        doc += QStringLiteral("<p><b>") + esc(tid) + QStringLiteral(": ") + name + QStringLiteral("</b></p>") + CRLF;
        if (m_opt.TAdded)
            doc += QStringLiteral("<p>Track added to database: ") + esc(K("Added")) + QStringLiteral("</p>") + CRLF;
        if (m_opt.TPicture) {
            const QString ref = K("Picture");
            if (!ref.isEmpty() && fmt::isDigits(aid) && fmt::isDigits(tid))
                picture(doc, ref, aid + QStringLiteral("track") + tid + QStringLiteral(".jpg"), name);
        }
        if (m_opt.Filename) {
            const QString fn = K("Filename");
            const QString F = fn.startsWith(u'L') ? fn.mid(1) : QStringLiteral("(Embedded file)");
            doc += QStringLiteral("<p>Filename: ") + esc(F) + QStringLiteral("</p>") + CRLF;
        }
        if (m_opt.PL)
            doc += QStringLiteral("<p>Play length: ") + m_lengths.value(m_nextLength++, QStringLiteral("?"))
                + QStringLiteral("</p>") + CRLF;
        if (m_opt.Genre) {
            const std::optional<int> g = wholeNumber(K("Genre"));
            doc += QStringLiteral("<p>Genre: ") + esc(g ? GenreName(*g) : QString()) + QStringLiteral("</p>") + CRLF;
        }
        if (m_opt.Date)
            doc += QStringLiteral("<p>Date: ") + esc(K("Date")) + QStringLiteral("</p>") + CRLF;
        const auto box = [&](bool ticked, const char *field, const char *heading) {
            if (!ticked)
                return;
            const QString L = escBR(lyricsNotes(K(field)));
            if (!L.isEmpty())
                doc += QLatin1String(heading) + kLyricsBox + L + QStringLiteral("</div></p>") + CRLF;
        };
        box(m_opt.Lyrics, "Lyrics", "<p>Lyrics:</p>");
        box(m_opt.Notes, "Notes", "<p>Notes:</p>");
    }
}

QString ReportWriter::lyricsNotes(const QString &ref) { return crlfBreaks(m_core.GetLyricsNotes(ref)); }

void ReportWriter::picture(QString &doc, const QString &ref, const QString &name, const QString &title)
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
    doc += QStringLiteral("<img src=\"") + pathAttr(m_folderName + u'/' + name) + QStringLiteral("\" title=\"") + title
        + QStringLiteral("\">") + CRLF;
}

void ReportWriter::batches(QString &doc)
{
    const ConfigFile &CF = m_core.CF;
    const ReportList &lv = m_core.lvArtist;
    doc += QStringLiteral("<h2><a name=\"batches\">Batches</a></h2>") + CRLF;
    const QString total = CF.GetValue(QStringLiteral("Batches"));
    doc += QStringLiteral("<p>Total number of batches: ")
        + (fmt::isDigits(total) ? fmt::count(fmt::parseCount(total)) : esc(total)) + QStringLiteral("</p>") + CRLF;
    const qint64 count = fmt::parseCount(total);
    for (qint64 i = 1; i <= count; ++i) {
        const QString bid = CF.GetValue(QStringLiteral("BID") + QString::number(i));
        doc += QStringLiteral("<p><b>") + esc(bid) + QStringLiteral(": ") + esc(CF.GetValue(QStringLiteral("BN") + bid))
            + QStringLiteral("</b></p>") + CRLF;
        if (m_opt.BAdded)
            doc += QStringLiteral("<p>Batch added to database: ") + esc(CF.GetValue(QStringLiteral("BA") + bid))
                + QStringLiteral("</p>") + CRLF;
        if (m_opt.BTracks) {
            const QString C = CF.GetValue(QStringLiteral("BC") + bid);
            doc += QStringLiteral("<p>Number of tracks in this batch: ") + fmt::count(MainCore::BatchCount(C))
                + QStringLiteral("</p>") + CRLF + QStringLiteral("<p>");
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
                if (row >= 0)
                    doc += esc(lv.text(row)) + QStringLiteral(" - ");
                doc += esc(CF.GetValue(aid + QStringLiteral("Track") + tid.toString())) + QStringLiteral("<br>") + CRLF;
                lines = true;
            }
            if (lines)
                doc.chop(6);   // the last "<br>" and its line break
            doc += QStringLiteral("</p>") + CRLF;
        }
        doc += QStringLiteral("<hr>") + CRLF;
    }
    doc += QStringLiteral("<p><a href=\"#top\">Go to Top</a></p>") + CRLF;
}

void ReportWriter::statistics(QString &doc)
{
    const ReportList &lv = *m_stats;
    doc += QStringLiteral("<h2><a name=\"rls\">Ravelune Statistics</a></h2>") + CRLF;
    doc += QStringLiteral("<table border=\"1\" cellpadding=\"5\" cellspacing=\"0\" width=\"100%\">") + CRLF;
    doc += QStringLiteral("  <tr>") + CRLF;
    for (int c = 0; c < lv.columns(); ++c)
        doc += QStringLiteral("    <th>") + lv.header(c) + QStringLiteral("</th>") + CRLF;
    doc += QStringLiteral("  </tr>") + CRLF;
    for (int r = 0; r < lv.count(); ++r) {
        doc += QStringLiteral("  <tr>") + CRLF;
        for (int c = 0; c <= 9; ++c) {
            const QString cell = lv.text(r, c);
            doc += QStringLiteral("    <td>");
            if (c == m_col.SIOpen && cell.isEmpty())
                doc += QStringLiteral("&nbsp;");
            else if (c == m_col.SIAID || c == m_col.SITID || c == m_col.SIPC)
                doc += QStringLiteral("<p align=\"right\">") + esc(cell) + QStringLiteral("</p>");
            else
                doc += esc(cell);
            doc += QStringLiteral("</td>") + CRLF;
        }
        doc += QStringLiteral("  </tr>") + CRLF;
    }
    doc += QStringLiteral("</table>") + CRLF + QStringLiteral("<p><a href=\"#top\">Go to Top</a></p>") + CRLF
        + QStringLiteral("<hr>") + CRLF;
}

void ReportWriter::footer(QString &doc)
{
    const QString web = QStringLiteral(RAVELUNE_MAKER_WEB);
    doc += QStringLiteral("<p>Generated by Ravelune ") + frmAbout::version() + QStringLiteral(". Made by ")
        + esc(QStringLiteral(RAVELUNE_MAKER_NAME)) + QStringLiteral(". <a href=\"") + attr(web) + QStringLiteral("\">")
        + esc(web) + QStringLiteral("</a></p>") + CRLF;
    if (m_opt.Font)
        doc += QStringLiteral("</font>");
    doc += QStringLiteral("</body></html>");
}
