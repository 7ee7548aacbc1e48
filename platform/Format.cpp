#include "platform/Format.h"
#include "platform/Errors.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <limits>

namespace fmt {

QString count(qint64 n)
{
    // Below a thousand there is no separator: no locale to ask (a track
    // count is written for every track a scan adds).
    if (n >= 0 && n < 1000)
        return QString::number(n);
    QLocale loc;
    QString sep = loc.groupSeparator();
    if (sep.isEmpty() || loc.language() == QLocale::C)
        sep = QStringLiteral(",");
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    const int lead = digits.size() % 3;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return n < 0 ? QStringLiteral("-") + out : out;
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Every character a locale groups digits with: the ones known here, so a
// file written where the toolkit knew more still reads, and every one the
// toolkit's locales use.
const QString &groupingChars()
{
    static const QString chars = [] {
        QString s = QStringLiteral(",.' ") + QChar(0x00A0) + QChar(0x202F) + QChar(0x2009) + QChar(0x066C)
            + QChar(0x2019) + QChar(0x2E41);
        for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            for (QChar c : l.groupSeparator())
                if (!isDigit(c) && c != u'-' && c != u'+' && !s.contains(c))
                    s += c;
        return s;
    }();
    return chars;
}

bool isGrouping(QChar c) { return groupingChars().contains(c); }

// True when text is a count as "#,##0" writes it with sep between its
// groups: one to three digits, then sep and three digits to the end. A
// grouping character no locale here knows still reads in that shape.
bool groupedBy(QStringView text, QChar sep)
{
    if (!(sep.isPunct() || sep.isSymbol() || sep.isSpace()) || sep == u'-' || sep == u'+')
        return false;
    qsizetype lead = 0;
    while (lead < text.size() && isDigit(text[lead]))
        ++lead;
    if (lead < 1 || lead > 3)
        return false;
    for (qsizetype i = lead; i < text.size(); i += 4) {
        if (i + 4 > text.size() || text[i] != sep || !isDigit(text[i + 1]) || !isDigit(text[i + 2])
            || !isDigit(text[i + 3]))
            return false;
    }
    return true;
}

} // namespace

qint64 parseCount(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool neg = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        neg = text[i] == u'-';
        ++i;
    }
    const int start = i;
    // A number past the range of the type stops at its end.
    const quint64 limit = neg ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 v = 0;
    QChar shapeSep; // the one other character the whole text is grouped by, once seen
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            const quint64 d = c.unicode() - u'0';
            v = v > (limit - d) / 10 ? limit : v * 10 + d;
        } else if (isGrouping(c) || (!shapeSep.isNull() && c == shapeSep)) {
            continue;
        } else if (shapeSep.isNull() && groupedBy(QStringView(text).sliced(start), c)) {
            shapeSep = c;
        } else {
            break;
        }
    }
    return neg ? qint64(quint64(0) - v) : qint64(v);
}

qint64 nextId(qint64 id)
{
    if (id == std::numeric_limits<qint64>::max())
        throw RvError(RvError::Overflow, QStringLiteral("Overflow"));
    return id + 1;
}

qint64 plusOne(qint64 n) { return n == std::numeric_limits<qint64>::max() ? n : n + 1; }
qint64 minusOne(qint64 n) { return n == std::numeric_limits<qint64>::min() ? n : n - 1; }

QString asCaption(QString text)
{
    return text.replace(u'&', QLatin1String("&&"));
}

QString shortCaption(const QString &text)
{
    if (text.size() <= kCaptionLength)
        return text;
    // Boundaries are found in a stretch a little past the cut, not in the
    // whole of a text that may run to megabytes.
    const QString head = text.left(kCaptionLength + 64);
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, head);
    chars.setPosition(kCaptionLength - 1);
    qsizetype cut = chars.isAtBoundary() ? chars.position() : chars.toPreviousBoundary();
    if (cut < 0)
        cut = 0;
    return head.left(cut) + QChar(0x2026);
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString timeStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString now()
{
    return timeStamp(QDateTime::currentDateTime());
}

} // namespace fmt
