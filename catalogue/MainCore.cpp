/*
 * Turns the catalogue's stored references into usable results: ArtistAdd writes a new artist's
 * store keys and list row, GetObject resolves a music or picture reference to a local file, and
 * GetLyricsNotes hands text references to the database file.
 */
#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "catalogue/store/ObjectRef.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

MainCore::MainCore() = default;

MainCore::~MainCore() = default;

void MainCore::ArtistAdd(const QString &ArtistName)
{
    // Aid must already hold the new AID; the artist starts with no picture and its next track ID
    // at 1.
    CF.SetValue(schema::artistPicture(Aid), QString());
    CF.SetValue(schema::nextTid(Aid), QStringLiteral("1"));
    QStringList cells{ArtistName, QString(), QString(), QString(), QString()};
    cells[SIATracks] = QStringLiteral("0");
    cells[SIAID] = Aid;
    cells[SIAAdded] = fmt::now();
    lvArtist.addRow(cells);
    ResetState(true);
}

QString MainCore::GetObject(QString &ArtistTrack, const QString &src)
{
    const ObjectRef r = ObjectRef::parse(src);
    switch (r.kind) {
    case ObjectRef::Linked:
        return r.path;
    case ObjectRef::Pending:
    case ObjectRef::Embedded: {
        const QString ext = SafeExt(r.ext);
        // Only the name "Track" is swapped for the next rotating name from NextTF, and the caller
        // then sees that name.
        if (ArtistTrack == QLatin1String("Track"))
            ArtistTrack = NextTF(ext);
        const QString d = paths::join(extractFolder(TF, PWAD), ArtistTrack + u'.' + ext);
        if (r.kind == ObjectRef::Pending) {
            MakeHeldFile(r.path);
            copyFileOver(r.path, d);
        }
        else
            PWAD.ReadBytes(CurTFile, r.offset, r.length, d);
        RegisterTemp(d);
        return d;
    }
    // A damaged reference throws, while an empty one (None) falls through and returns an empty
    // path.
    case ObjectRef::Malformed:
        throw RvError(RvError::BadFileFormat, QStringLiteral("The database file is damaged: the place of a stored file cannot be read"));
    case ObjectRef::None:
        break;
    }
    return {};
}

QString MainCore::GetLyricsNotes(const QString &src) { return DBFile.GetLyricsNotes(src); }
