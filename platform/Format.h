#pragma once
#include <QDateTime>
#include <QString>

namespace fmt {

// A count as "#,##0": the locale's thousands separator, and "," where the
// locale has none (the C locale).
QString count(qint64 n);

// Reads a count back leniently: the grouping character of every locale is
// ignored, so "1,234", "1.234", "1 234" and "1’234" all give 1234, and a
// count in the shape count() writes reads whole whatever single mark
// groups it. Leading blanks and a sign are accepted; reading stops at the
// first other character, and text with no digits gives 0 (the way the
// classic Val() reads "[NOT FOUND]").
qint64 parseCount(const QString &text);

// The record identifier after id. RvError Overflow (6) when id is the
// largest 64-bit number: identifiers never wrap round to ones in use.
qint64 nextId(qint64 id);

// n + 1 and n - 1, held at the ends of the 64-bit range.
qint64 plusOne(qint64 n);
qint64 minusOne(qint64 n);

// True when text is one or more of the digits 0-9 and nothing else.
bool isDigits(QStringView text);

// A user's text (a batch name, say) as the caption of a menu item or of a
// label that names a box: each "&" doubled, so it shows as typed and marks
// no access key.
QString asCaption(QString text);

// Stored text (a title, a name) as shown in a window title, a label or a
// menu item: past kCaptionLength characters it is cut at a character's
// boundary and ends in an ellipsis. The window system refuses a title of
// some megabytes and ends the program; the whole text stays in the store.
constexpr qsizetype kCaptionLength = 1024;
QString shortCaption(const QString &text);

// "YYYY/MM/DD HH:MM:SS" of a local time, and of now.
QString timeStamp(const QDateTime &t);
QString now();

} // namespace fmt
