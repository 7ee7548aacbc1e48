#pragma once
#include <QString>

namespace environment {

// Text with every %NAME% reference replaced by the value of the environment
// variable NAME (empty when it is not set). A name holding a blank is no
// reference: its closing "%" may open the next one. "%%" becomes empty.
inline QString expand(const QString &text)
{
    QString result = text;
    qsizetype scan = 0;
    while (scan < text.size()) {
        const qsizetype open = text.indexOf(u'%', scan);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        const QString name = text.mid(open + 1, close - open - 1);
        if (name.contains(u' ')) {
            scan = close;
            continue;
        }
        const QString value = name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
        result.replace(u'%' + name + u'%', value, Qt::CaseSensitive);
        scan = close + 1;
    }
    return result;
}

} // namespace environment
