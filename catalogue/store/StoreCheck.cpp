/*
 * Checks a catalogue just loaded from a database file before it is used, and throws RvError
 * BadFileFormat in plain words at the first damage found. checkCatalogue walks every key once, in
 * the store's own bytes. On that pass, id counters must be 64-bit decimal numbers, and reference
 * keys holding a value that starts with "E" or "F" must parse and stay inside the file or name a
 * file ourTempFile accepts. The same pass reports lumped keys. Afterwards the artist, per-artist
 * track and batch counts are bounded by the store's key count. Key recognition rests on the
 * schema's words, read through referenceKey, referenceObject and isLumped.
 */
#include "catalogue/store/StoreCheck.h"
#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/Schema.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <cstring>

namespace storecheck {

namespace {

// A user is told what is damaged, in words, never shown a store key.
[[noreturn]] void damaged(const QString &what)
{
    throw RvError(RvError::BadFileFormat, QStringLiteral("The database file is damaged: ") + what);
}

// A count of the catalogue: from 0 to the number of keys in the store.
qint64 checkedCount(const ConfigFile &CF, const QString &key, const QString &what)
{
    // Each counted record has keys of its own, so no true count exceeds CF.Count(). For example,
    // "Artists" of 500 in a store of 120 keys is refused, and later loops over 1..n stay short.
    const qint64 n = fmt::parseCount(CF.GetValue(key));
    if (n < 0 || n > CF.Count())
        damaged(what + QStringLiteral(" cannot be read"));
    return n;
}

// The words of keys that take an id, as the store's bytes spell them.
const QByteArray &nextTidWord()
{
    // Built once from the word with an empty id, so it holds only the leading word that every such
    // key starts with.
    static const QByteArray w = schema::nextTid(QString()).toLatin1();
    return w;
}
const QByteArray &artistPictureWord()
{
    static const QByteArray w = schema::artistPicture(QString()).toLatin1();
    return w;
}

bool isIdCounter(QByteArrayView key)
{
    // The two global counters match whole. Any key starting with the NextTID word counts, whatever
    // AID follows.
    static const QByteArray nextAid = schema::nextAid().toLatin1(), nextBid = schema::nextBid().toLatin1();
    return key == nextAid || key == nextBid || key.startsWith(nextTidWord());
}

// Reference keys are ASCII, so a key's UTF-8 bytes and its text are tested alike.
char16_t code(QChar c) { return c.unicode(); }
// A byte goes through uchar, so bytes of 0x80 and above compare as large values and fail the digit
// test instead of going negative.
char16_t code(char c) { return uchar(c); }
bool starts(QStringView s, const char *w) { return s.startsWith(QLatin1StringView(w)); }
bool starts(QByteArrayView s, const char *w) { return s.startsWith(w); }

template <typename View>
bool digits(View s)
{
    // An empty id is not digits, so an artist picture key with no AID, or a track key with no TID,
    // is not a reference key.
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (code(s[i]) < u'0' || code(s[i]) > u'9')
            return false;
    return true;
}

template <typename View>
qsizetype leadingDigits(View key)
{
    qsizetype i = 0;
    // Counts the AID a track key starts with; for example, a key starting "12" followed by a field
    // word gives 2.
    while (i < key.size() && code(key[i]) >= u'0' && code(key[i]) <= u'9')
        ++i;
    return i;
}

template <typename View>
bool referenceKey(View key)
{
    // An artist picture key is its word followed only by digits; one stray character after them
    // refuses it.
    if (starts(key, artistPictureWord().constData()))
        return digits(key.sliced(artistPictureWord().size()));
    const qsizetype i = leadingDigits(key);
    // A track key needs at least one AID digit before its field word.
    if (i == 0)
        return false;
    using schema::TrackField;
    for (const TrackField f : {TrackField::Filename, TrackField::Picture, TrackField::Lyrics, TrackField::Notes})
        if (const char *w = schema::word(f); starts(key.sliced(i), w))
            return digits(key.sliced(i + qsizetype(strlen(w))));
    return false;
}

} // namespace

ReferenceObject referenceObject(QByteArrayView key, qsizetype *aidLength)
{
    if (aidLength)
        *aidLength = 0;
    // Tested before the AID digits, because an artist picture key starts with its word and has no
    // leading digits.
    if (key.startsWith(artistPictureWord()))
        return ReferenceObject::ArtistPicture;
    const qsizetype i = leadingDigits(key);
    if (aidLength)
        *aidLength = i;
    // Only the prefix is classified and the TID is not checked. Callers here test isReferenceKey
    // first.
    const QByteArrayView word = key.sliced(i);
    using schema::TrackField;
    const std::pair<TrackField, ReferenceObject> words[] = {{TrackField::Filename, ReferenceObject::Music},
                                                            {TrackField::Picture, ReferenceObject::TrackPicture},
                                                            {TrackField::Lyrics, ReferenceObject::Lyrics},
                                                            {TrackField::Notes, ReferenceObject::Notes}};
    for (const auto &[f, object] : words)
        if (word.startsWith(schema::word(f)))
            return object;
    return ReferenceObject::Other;
}

// What the object of a reference key is, in the words of a message.
QString objectWhat(const QString &key)
{
    // Reference keys are ASCII, so Latin-1 gives the same bytes as the store.
    switch (referenceObject(key.toLatin1())) {
    case ReferenceObject::ArtistPicture: return QStringLiteral("the picture of an artist");
    case ReferenceObject::Music: return QStringLiteral("the music of a track");
    case ReferenceObject::TrackPicture: return QStringLiteral("the picture of a track");
    case ReferenceObject::Lyrics: return QStringLiteral("the lyrics of a track");
    case ReferenceObject::Notes: return QStringLiteral("the notes of a track");
    case ReferenceObject::Other: break;
    }
    return QStringLiteral("a stored file");
}

bool isLumped(QByteArrayView key, QByteArrayView value)
{
    if (value.isEmpty() || !isReferenceKey(key))
        return false;
    const ReferenceObject what = referenceObject(key);
    // Lyrics and notes get a lump for any non-empty value. Music and pictures get one only when
    // the value starts with "E" or "F", and a value starting with another letter is not lumped.
    return what == ReferenceObject::Lyrics || what == ReferenceObject::Notes || value.startsWith('E') || value.startsWith('F');
}

bool isReferenceKey(const QString &key) { return referenceKey(QStringView(key)); }
bool isReferenceKey(QByteArrayView key) { return referenceKey(key); }

void checkCatalogue(const ConfigFile &CF, quint64 fileSize, const std::function<bool(const QString &)> &ourTempFile,
                    const std::function<void(QByteArrayView key)> &lumped)
{
    // Every key is walked in the store's own bytes; only the values checked are decoded.
    CF.ForEach([&](QByteArrayView key, QByteArrayView value) {
        // Reported before this key's own checks, so a key passed to lumped may still be refused by
        // a throw later in the pass.
        if (lumped && isLumped(key, value))
            lumped(key);
        if (isIdCounter(key)) {
            bool ok = false;
            static_cast<void>(value.toLongLong(&ok));
            // digits rejects signs, blanks and an empty value, which toLongLong alone might
            // accept. ok rejects a run of digits too large for 64 bits.
            if (!digits(value) || !ok)
                damaged(QStringLiteral("its record numbers cannot be read"));
            return;
        }
        // A cheap first-byte test runs before the full key grammar is matched.
        if (!(value.startsWith('F') || value.startsWith('E')) || !isReferenceKey(key))
            return;
        const ObjectRef r = ObjectRef::parse(QString::fromUtf8(value));
        const auto what = [&] { return objectWhat(QString::fromUtf8(key)); };
        if (r.kind == ObjectRef::Embedded) {
            // Offset is tested first, so the subtraction is reached only when offset ≤ fileSize.
            // Writing the test that way also avoids adding offset and length. For example, size
            // 1000, offset 900 and length 200 give 200 > 100, which is refused.
            if (r.offset > fileSize || r.length > fileSize - r.offset)
                damaged(what() + QStringLiteral(" lies outside the file"));
        } else if (r.kind == ObjectRef::Pending) {
            // A copy waiting to be embedded is ours alone: a stored file
            // naming any other file would have it copied in at the next save.
            if (!ourTempFile(r.path))
                damaged(what() + QStringLiteral(" names a file that is not the program's own"));
        } else {
            // Any value whose parse gives neither kind is refused as unreadable.
            damaged(what() + QStringLiteral(" cannot be read"));
        }
    });

    const qint64 artists = checkedCount(CF, schema::artists(), QStringLiteral("its list of artists"));
    qint64 tracks = 0;
    // A negative or excessive "Artists" has already thrown, so this loop runs at most CF.Count()
    // times.
    for (qint64 i = 1; i <= artists; ++i) {
        const QString aid = CF.GetValue(schema::artistAt(i));
        tracks += checkedCount(CF, schema::artist(schema::ArtistField::Tracks, aid),
                               QStringLiteral("the track list of an artist"));
        // The running sum is checked after each artist, so many modest counts cannot together
        // exceed the store's size.
        if (tracks > CF.Count())
            damaged(QStringLiteral("its artists' track lists cannot be read"));
    }
    // Only the bound matters here; the count itself is discarded.
    checkedCount(CF, schema::batches(), QStringLiteral("its list of batches"));
}

} // namespace storecheck
