#include "platform/Format.h"
#include <QLocale>

namespace fmt {

QString count(qint64 n)
{
    QLocale loc;
    QString sep = loc.groupSeparator();
    if (sep.isEmpty() || loc.language() == QLocale::C)
        sep = QStringLiteral(",");
    QString digits = QString::number(n < 0 ? -n : n);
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
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (v < (Q_INT64_C(0x7fffffffffffffff) - 9) / 10)
                v = v * 10 + (c.unicode() - u'0');
        } else if (!isGrouping(c)) {
            break;
        }
    }
    return neg ? -v : v;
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
