#pragma once
#include <QByteArrayView>
#include <QString>

#include <functional>

class ConfigFile;

// What a catalogue read from a database file must be before it is used. A
// file that is damaged or made to harm is refused as a whole when it opens,
// rather than failing later, running away with a number in it, or reaching
// files it has no business with.
namespace storecheck {

// The keys that hold object references: "Picture" & AID and
// AID & ("Filename" | "Picture" | "Lyrics" | "Notes") & TID, the ids being
// decimal digits. Opening checks exactly these keys and saving rewrites
// exactly these, so the two never disagree.
bool isReferenceKey(const QString &key);
// The same for a key as the store holds it (UTF-8).
bool isReferenceKey(QByteArrayView key);

// The object a reference key names, and in aidLength where given the
// length of the AID a track's key starts with (0 for an artist's picture).
enum class ReferenceObject { ArtistPicture, Music, TrackPicture, Lyrics, Notes, Other };
ReferenceObject referenceObject(QByteArrayView key, qsizetype *aidLength = nullptr);

// Whether a save gives the object of a key with this value a lump of its
// own: a reference key holding an embedded or waiting object, or lyrics or
// notes with any text.
bool isLumped(QByteArrayView key, QByteArrayView value);

// What the object of a reference key is, in the words of a message ("the
// music of a track"): a user is told what is damaged, never a store key.
QString objectWhat(const QString &key);

// Throws RvError BadFileFormat naming the first damage of a catalogue just
// loaded (its saved-only artist keys still present) from a file of
// fileSize bytes:
// - a reference key holding an embedded object that is malformed or lies
//   outside the file, or a pending copy that is malformed or is not a file
//   that ourTempFile accepts;
// - "Artists", an artist's "Tracks" & AID or "Batches" below 0 or above the
//   number of keys in the store, or the artists' track counts together
//   above it (each counted record has keys of its own);
// - "NextAID", "NextBID" or a "NextTID" & AID that is not a decimal number
//   within 64 bits.
// Where lumped is given, it is told every key that isLumped picks, in key
// order, from the same pass.
void checkCatalogue(const ConfigFile &CF, quint64 fileSize, const std::function<bool(const QString &)> &ourTempFile,
                    const std::function<void(QByteArrayView key)> &lumped = {});

} // namespace storecheck
