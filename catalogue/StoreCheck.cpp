/*
 * Checks a loaded catalogue store for inconsistencies and throws a bad-file-format error at the
 * first one found. checkCatalogue walks every key once, checking the ID counters and object
 * references. It then checks the artist count, each artist's track count and the batch count
 * against the store's number of keys.
 */
#include "catalogue/StoreCheck.h"
#include "catalogue/ConfigFile.h"
#include "catalogue/ObjectRef.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace storecheck {

namespace {

// Every failure passes through here, so callers catch one error kind with the detail appended.
[[noreturn]] void damaged(const QString &what)
{
    throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format: ") + what);
}

// A count of the catalogue: from 0 to the number of keys in the store.
qint64 checkedCount(const ConfigFile &CF, const QString &key)
{
    const QString text = CF.GetValue(key);
    const qint64 n = fmt::parseCount(text);
    if (n < 0 || n > CF.Count())
        damaged(QStringLiteral("the catalogue's '%1' is %2").arg(key, text));
    return n;
}

bool isIdCounter(const QString &key)
{
    return key == QLatin1String("NextAID") || key == QLatin1String("NextBID") || key.startsWith(QLatin1String("NextTID"));
}

} // namespace

bool isReferenceKey(const QString &key)
{
    static const QString words[] = {QStringLiteral("Filename"), QStringLiteral("Picture"), QStringLiteral("Lyrics"),
                                    QStringLiteral("Notes")};
    // "Picture" keys carry only a number after the word, as in "Picture3". Other reference keys
    // are a number, a word and a number: for "12Lyrics3", i stops at 2, "Lyrics" matches and "3"
    // is checked.
    if (key.startsWith(QLatin1String("Picture")))
        return fmt::isDigits(QStringView(key).mid(7));
    qsizetype i = 0;
    while (i < key.size() && key[i] >= u'0' && key[i] <= u'9')
        ++i;
    if (i == 0)
        return false;
    for (const QString &w : words)
        if (QStringView(key).mid(i).startsWith(w))
            return fmt::isDigits(QStringView(key).mid(i + w.size()));
    return false;
}

void checkCatalogue(const ConfigFile &CF, quint64 fileSize, const std::function<bool(const QString &)> &ourTempFile)
{
    for (auto it = CF.map().constBegin(); it != CF.map().constEnd(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        if (isIdCounter(key)) {
            bool ok = false;
            value.toLongLong(&ok);
            // The value must be all digits and must also fit in a qint64, since toLongLong fails
            // on overflow.
            if (!fmt::isDigits(value) || !ok)
                damaged(QStringLiteral("the catalogue's '%1' is %2").arg(key, value));
            continue;
        }
        if (!(value.startsWith(u'F') || value.startsWith(u'E')) || !isReferenceKey(key))
            continue;
        const ObjectRef r = ObjectRef::parse(value);
        if (r.kind == ObjectRef::Embedded) {
            // Testing length against the room left after offset keeps offset + length from
            // overflowing: in a 100-byte file, offset 90 with length 20 fails because 20 exceeds
            // 10.
            if (r.offset > fileSize || r.length > fileSize - r.offset)
                damaged(QStringLiteral("the object of '%1' lies outside the file").arg(key));
        } else if (r.kind == ObjectRef::Pending) {
            // A copy waiting to be embedded is ours alone: a stored file
            // naming any other file would have it copied in at the next save.
            if (!ourTempFile(r.path))
                damaged(QStringLiteral("the object of '%1' is not a file of the program's own").arg(key));
        } else {
            damaged(QStringLiteral("the object reference of '%1'").arg(key));
        }
    }

    const qint64 artists = checkedCount(CF, QStringLiteral("Artists"));
    qint64 tracks = 0;
    // The running total is compared after each artist, so a damaged store throws before its sum
    // can grow further.
    for (qint64 i = 1; i <= artists; ++i) {
        const QString aid = CF.GetValue(QStringLiteral("AID") + QString::number(i));
        tracks += checkedCount(CF, QStringLiteral("Tracks") + aid);
        if (tracks > CF.Count())
            damaged(QStringLiteral("the catalogue's artists have more tracks than it has keys"));
    }
    checkedCount(CF, QStringLiteral("Batches"));
}

} // namespace storecheck
