#pragma once
#include <QString>
#include <QByteArrayView>
#include <QStringView>

class ConfigFile;

// The catalogue's keys, spelled in one place: the database's counters, the
// artists, tracks and batches and their fields as the catalogue store holds
// them. A new field, or a faster way to one, changes this file alone.
namespace schema {

// The fields of a track, each stored under AID & word & TID.
enum class TrackField { Name, Filename, Picture, Genre, Date, Added, Lyrics, Notes };
// Every field of a track.
inline constexpr TrackField kTrackFields[] = {TrackField::Name,  TrackField::Filename, TrackField::Picture,
                                              TrackField::Genre, TrackField::Date,     TrackField::Added,
                                              TrackField::Lyrics, TrackField::Notes};
// The fields of an artist the saved catalogue holds under word & AID; while
// a database is open the artist list holds them.
enum class ArtistField { Name, Tracks, Website, Added };
inline constexpr ArtistField kArtistFields[] = {ArtistField::Name, ArtistField::Tracks, ArtistField::Website,
                                                ArtistField::Added};
// The fields of a batch, each under word & BID.
enum class BatchField { Name, Added, Contents };

const char *word(TrackField f);
const char *word(ArtistField f);
const char *word(BatchField f);

// Database-level keys.
QString title();
QString nextAid();
QString nextBid();
QString batches();
// The number of artists, the prefix of the list of AIDs and the AID of the
// i-th artist (from 1): saved-only.
QString artists();
QString artistList();
QString artistAt(qint64 i);

QString artist(ArtistField f, const QString &aid);
QString artistPicture(const QString &aid);
QString nextTid(const QString &aid);

// The word of an artist's list of TIDs, the list's prefix (its count is the
// artist's track count), the TID of its n-th track (from 1), and a track's
// field.
const char *trackListWord();
QString trackList(const QString &aid);
QString trackAt(const QString &aid, qint64 n);
QString track(const QString &aid, TrackField f, const QString &tid);

// The key of the n-th row of the track list (from 1): the row of the
// artist's n-th track.
QString trackRow(qint64 n);

// The prefix of the list of BIDs (its count is batches()), the BID of the
// i-th batch (from 1), and a batch's field.
QString batchList();
QString batchAt(qint64 i);
QString batch(BatchField f, const QString &bid);

// A batch's entry of a track: "{" & AID & "_" & TID & "}".
QString batchEntry(const QString &aid, const QString &tid);

// The number that ends a numbered key ("AID" & n, "TID" & n, ...) as
// QString::number writes it: no sign, no leading zero; -1 for anything else.
qint64 keyNumber(QByteArrayView digits);

} // namespace schema
