#include "platform/Format.h"
#include "platform/Errors.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <limits>

namespace fmt {

QString count(qint64 n)
{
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

static bool isGrouping(QChar c)
{
    return c == u',' || c == u'.' || c == u'\'' || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F)
        || c == QChar(0x2009) || c == QChar(0x066C);
}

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
    // A number past the range of the type stops at its end.
    const quint64 limit = neg ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            const quint64 d = c.unicode() - u'0';
            v = v > (limit - d) / 10 ? limit : v * 10 + d;
        } else if (!isGrouping(c)) {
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
