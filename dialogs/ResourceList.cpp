/*
 * Builds the resources window's rows by walking the artist list and each artist's tracks in the
 * store, and exports one row to a file the user picks. Build() and Export() share MainCore state:
 * the players, the shared file dialog FLE and the open database file. A row's at value decides
 * both how GetObject names the extracted copy and whether Export writes raw text bytes or copies a
 * file.
 */
#include "dialogs/ResourceList.h"

#include "catalogue/MainCore.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/Schema.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"
#include "search/SearchFiles.h"

namespace {
bool listed(const QString &ref)
{
    // An empty reference fails both tests, so tracks without a picture, lyrics or notes add no
    // row.
    return ref.startsWith(u'E') || ref.startsWith(u'F');
}
} // namespace

QVector<ResourceList::Row> ResourceList::Build(bool lyricsNotes)
{
    m.StopPlayers();
    QVector<Row> rows;
    const ConfigFile &cf = m.CF;
    auto add = [&](const QString &text, const QString &ref, const char *at) {
        if (listed(ref))
            rows.push_back({text, ref, QLatin1String(at)});
    };
    using schema::TrackField;
    for (int a = 0; a < m.lvArtist.count(); ++a) {
        const QString aid = m.lvArtist.text(a, m.SIAID);
        const QString artist = m.lvArtist.text(a);
        add(QStringLiteral("Picture for ") + artist, cf.GetValue(schema::artistPicture(aid)), "Artist");
        // The track count comes from the artist row's tracks cell; tracks are numbered 1 to that
        // count, and each number's key yields the TID used for every other field.
        const qint64 n = fmt::parseCount(m.lvArtist.text(a, m.SIATracks));
        for (qint64 t = 1; t <= n; ++t) {
            const QString tid = cf.GetValue(schema::trackAt(aid, t));
            const auto field = [&](TrackField f) { return cf.GetValue(schema::track(aid, f, tid)); };
            const QString name = artist + QStringLiteral(" - ") + field(TrackField::Name);
            add(QStringLiteral("Track for ") + name, field(TrackField::Filename), "Track");
            add(QStringLiteral("Picture for ") + name, field(TrackField::Picture), "Track");
            if (lyricsNotes) {
                add(QStringLiteral("Lyrics for ") + name, field(TrackField::Lyrics), "LN");
                add(QStringLiteral("Notes for ") + name, field(TrackField::Notes), "LN");
            }
        }
    }
    return rows;
}

QString ResourceList::LocalPath(const Row &row)
{
    QString at = row.at;   // in and out: GetObject names the copy through it
    return m.GetObject(at, row.src);
}

QString ResourceList::ExportFilter(const QString &ext)
{
    const QString low = ext.toLower();
    return ext.toUpper() + QStringLiteral(" File (*.") + low + QStringLiteral(")|*.") + low +
           QStringLiteral("|All files (*.*)|*.*");
}

bool ResourceList::Export(const Row &row)
{
    // Lyrics and notes skip extraction and always export as txt; other rows take the extension of
    // their extracted local file, e.g. an embedded .mp3 gives "MP3 File (*.mp3)".
    const bool text = row.at == QLatin1String("LN");
    const QString local = text ? QString() : LocalPath(row);
    const QString ext = text ? QStringLiteral("txt") : MainCore::GetExt(local);
    m.FLE.title = QStringLiteral("Export Resource");
    m.FLE.filter = ExportFilter(ext);
    m.FLE.fileName.clear();
    const QString target = services::prompts().saveFile(m.FLE);
    if (target.isEmpty())
        return false;
    searchfiles::RefuseHeldFile(target, m.CurFile);
    if (text) {
        // The stored bytes as they are: no decoding, no byte-order mark, no line break added.
        const ObjectRef r = ObjectRef::parse(row.src);
        QByteArray bytes;
        // A pending text comes from memory and an embedded one from the database file by offset
        // and length; any other kind raises before the target is touched.
        if (r.kind == ObjectRef::Pending)
            bytes = m.PendingBytes(r.path);
        else if (r.kind == ObjectRef::Embedded)
            bytes = m.PWAD.ReadBytes(m.CurTFile, r.offset, r.length);
        else
            throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format (object reference)"));
        fileops::writeAtomically(target, bytes);
    } else {
        fileops::copyAtomically(local, target);
    }
    return true;
}
