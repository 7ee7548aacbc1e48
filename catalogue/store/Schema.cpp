/*
 * Spells the catalogue's keys by joining fixed words with artist, track and batch ids or list
 * numbers, and parses the number that ends a numbered key. Track keys put the AID before the word
 * and the TID after it, while artist and batch keys put the word before the id.
 */
#include "catalogue/store/Schema.h"

#include <QStringBuilder>

namespace schema {

const char *word(TrackField f)
{
    switch (f) {
    case TrackField::Name: return "Track";
    case TrackField::Filename: return "Filename";
    case TrackField::Picture: return "Picture";
    case TrackField::Genre: return "Genre";
    case TrackField::Date: return "Date";
    case TrackField::Added: return "Added";
    case TrackField::Lyrics: return "Lyrics";
    case TrackField::Notes: return "Notes";
    }
    // Only a value outside the enum gets here; the empty word leaves the key just its ids.
    return "";
}

const char *word(ArtistField f)
{
    switch (f) {
    case ArtistField::Name: return "Artist";
    case ArtistField::Tracks: return "Tracks";
    case ArtistField::Website: return "Website";
    case ArtistField::Added: return "Added";
    }
    return "";
}

const char *word(BatchField f)
{
    switch (f) {
    case BatchField::Name: return "BN";
    case BatchField::Added: return "BA";
    case BatchField::Contents: return "BC";
    }
    return "";
}

QString title() { return QStringLiteral("Title"); }
QString nextAid() { return QStringLiteral("NextAID"); }
QString nextBid() { return QStringLiteral("NextBID"); }
QString batches() { return QStringLiteral("Batches"); }
QString artists() { return QStringLiteral("Artists"); }
QString artistList() { return QStringLiteral("AID"); }
// artistAt(3) is "AID3".
QString artistAt(qint64 i) { return artistList() + QString::number(i); }

QString artist(ArtistField f, const QString &aid) { return QLatin1String(word(f)) + aid; }
QString artistPicture(const QString &aid) { return QStringLiteral("Picture") + aid; }
QString nextTid(const QString &aid) { return QStringLiteral("NextTID") + aid; }

const char *trackListWord() { return "TID"; }
// The AID comes first here: trackList("A7") is "A7TID", and trackAt("A7", 2) is "A7TID2".
QString trackList(const QString &aid) { return aid + QLatin1StringView(trackListWord()); }
// Each key made in one piece: a scan makes ten of them for every file.
QString trackAt(const QString &aid, qint64 n)
{
    return aid % QLatin1StringView(trackListWord()) % QString::number(n);
}
// track("A7", TrackField::Genre, "3") is "A7Genre3".
QString track(const QString &aid, TrackField f, const QString &tid) { return aid % QLatin1StringView(word(f)) % tid; }

QString trackRow(qint64 n) { return QStringLiteral("TI") + QString::number(n); }

QString batchList() { return QStringLiteral("BID"); }
QString batchAt(qint64 i) { return batchList() + QString::number(i); }
// batch(BatchField::Name, "4") is "BN4".
QString batch(BatchField f, const QString &bid) { return QLatin1String(word(f)) + bid; }

// In one piece too: a scan makes one for every file it adds to its batch.
QString batchEntry(const QString &aid, const QString &tid) { return u'{' % aid % u'_' % tid % u'}'; }

qint64 keyNumber(QByteArrayView digits)
{
    // Refuses what QString::number never writes: empty, a leading zero other than "0" itself, or
    // more than 18 digits; 18 nines stays below 2^63, so v cannot overflow.
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    qint64 v = 0;
    for (const char c : digits) {
        // A sign or any other non-digit gives -1 as well.
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace schema
