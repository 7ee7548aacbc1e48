/*
 * Splits a stored object reference by its first letter into an ObjectRef; any other start leaves
 * kind None.
 */
#include "catalogue/store/ObjectRef.h"
#include <QStringList>

ObjectRef ObjectRef::parse(const QString &value)
{
    ObjectRef r;
    if (value.startsWith(u'L')) {
        r.kind = Linked;
        r.path = value.mid(1);
    } else if (value.startsWith(u'E')) {
        const qsizetype bar = value.indexOf(u'|');
        r.kind = bar < 0 ? Malformed : Pending;
        if (bar >= 0) {
            // The extension runs from after the letter up to the bar: "Epng|/tmp/a" gives ext
            // "png" and path "/tmp/a".
            r.ext = value.mid(1, bar - 1);
            r.path = value.mid(bar + 1);
        }
    } else if (value.startsWith(u'F')) {
        const QStringList parts = value.mid(1).split(u'|');
        bool okOffset = false, okLength = false;
        r.offset = parts.value(0).toULongLong(&okOffset);
        r.length = parts.value(1).toULongLong(&okLength);
        // Exactly three parts are needed: "F12|34|png" gives offset 12, length 34 and ext "png",
        // while "F12|34" or "F12|x|png" is Malformed.
        r.kind = parts.size() == 3 && okOffset && okLength ? Embedded : Malformed;
        if (r.kind == Embedded)
            r.ext = parts[2];
    }
    return r;
}
