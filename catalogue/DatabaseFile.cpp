// The database file: its catalogue loaded and checked, and its save in steps.
#include "catalogue/DatabaseFile.h"
#include "catalogue/CatalogueData.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/Schema.h"
#include "catalogue/store/StoreCheck.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <exception>
#include <string_view>

namespace {

// Saving tries a step that was refused (error 70) again, this often, with
// this pause between the tries.
constexpr int kSaveTries = 10;
constexpr int kSavePauseMs = 100;

template <typename F> void retry70(F &&step)
{
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const RvError &e) {
            if (e.number() != RvError::PermissionDenied || attempt >= kSaveTries)
                throw;
        }
        QThread::msleep(kSavePauseMs);
    }
}

quint64 fileSize(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw RvError(f.error() == QFileDevice::PermissionsError ? RvError::PermissionDenied : RvError::PathFileAccess,
                      QStringLiteral("Cannot read the file '%1': %2").arg(path, f.errorString()));
    return quint64(f.size());
}

using RefObject = storecheck::ReferenceObject;

// The lump a save writes for the object of a reference key.
const char *lumpOf(RefObject object)
{
    switch (object) {
    case RefObject::ArtistPicture: return "APICTURE";
    case RefObject::Music: return "MUSIC";
    case RefObject::TrackPicture: return "MP3";
    case RefObject::Lyrics: return "LYRICS";
    case RefObject::Notes:
    case RefObject::Other: break;
    }
    return "NOTES";
}

bool isText(RefObject object) { return object == RefObject::Lyrics || object == RefObject::Notes; }

// Whether a value as the store holds it (UTF-8) is the text.
bool sameText(QByteArrayView utf8, const QString &text)
{
    bool ascii = true;
    for (const char c : utf8)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    return ascii ? QLatin1StringView(utf8) == text : ConfigFile::FromBytes(utf8) == text;
}

} // namespace

DatabaseFile::DatabaseFile(CatalogueData &data, ProgressBar &bar, ProgressView &view)
    : m_data(data), CF(data.CF), PWAD(data.PWAD), lvArtist(data.lvArtist), PB(bar), m_view(view)
{
}

void DatabaseFile::reached(SaveStep step)
{
    if (SaveStepHook)
        SaveStepHook(step);
}

// Open -------------------------------------------------------------------------

ReadHandle DatabaseFile::Load(const QString &Elif)
{
    fileops::removeLeftoversBeside(Elif, PWAD.header().toLatin1());

    // Objects are read from the file itself, through a handle that
    // keeps reading this very file whatever is renamed over its name:
    // nothing the size of the music is copied.
    ReadHandle reader;
    reader.open(Elif);
    const QString t = reader.path();

    PWAD.OpenArchive(Elif);
    const int k = PWAD.LumpCount();
    const quint64 p = PWAD.GetLumpField(1, k);
    const quint64 s = PWAD.GetLumpField(2, k);
    CF.LoadText(PWAD.ReadBytes(t, p, s));
    // A catalogue written before batches existed has neither batch
    // counter: it has no batches, and its first batch is BID 1.
    if (!CF.Contains(schema::nextBid()))
        CF.SetValue(schema::nextBid(), QStringLiteral("1"));
    if (!CF.Contains(schema::batches()))
        CF.SetValue(schema::batches(), QStringLiteral("0"));

    // A damaged or foreign file is refused here rather than failing
    // later or running away with a number in it.
    QByteArray lumpKeys;
    storecheck::checkCatalogue(
        CF, fileSize(t), [this](const QString &p) { return paths::isPrivateTempFile(p, PWAD.tempFolderName()); },
        [&](QByteArrayView key) {
            lumpKeys += key;
            lumpKeys += '\n';
        });
    OpenedLumpKeys = lumpKeys;
    OpenedLoads = CF.Loads();
    return reader;
}

void DatabaseFile::Hold(const QString &Elif, ReadHandle &&reader)
{
    // Reading is all opening needs: a file on a read-only medium opens.
    HeldFile.holdForReading(Elif);
    CurFile = Elif;
    CurTFile = reader.path();
    DatabaseReader = std::move(reader);
}

QString DatabaseFile::GetLyricsNotes(const QString &src)
{
    const ObjectRef r = ObjectRef::parse(src);
    switch (r.kind) {
    case ObjectRef::Pending:
        return CatalogueData::BytesText(m_data.PendingBytes(r.path));
    case ObjectRef::Embedded:
        return CatalogueData::BytesText(PWAD.ReadBytes(CurTFile, r.offset, r.length));
    case ObjectRef::Malformed:
        throw RvError(RvError::BadFileFormat, QStringLiteral("The database file is damaged: the place of a stored file cannot be read"));
    default:
        break;
    }
    return {};
}

// Save -------------------------------------------------------------------------

// What one save carries from step to step.
struct DatabaseFile::SaveRun {
    QString target;              // the file a write to Elif lands on
    int L = 0;                   // lumps planned
    quint64 o = 12;              // where the next lump's data starts
    // References rewritten for the new layout with their previous values,
    // so the store can point back into the previous file when the save
    // cannot complete.
    QVector<QPair<QString, QString>> rewritten;
    bool gathered = false;       // every lump is planned
    bool readsObjects = false;   // a lump is a range of the file objects are read from
    bool replaced = false;       // Elif holds the new file
};

void DatabaseFile::Save(const QString &Elif, bool &replaced)
{
    SaveRun s;
    s.target = fileops::resolvedTarget(Elif);
    try {
        SavePlanObjects(s);
        SavePlanCatalogue(s);
        SaveReplace(s);
        SaveReadFromNewFile();
        CurFile = Elif;
    } catch (const std::exception &) {
        replaced = s.replaced;
        SaveRescue(s);
        throw;
    }
}

// A lump per embedded or waiting object, in the artists' and tracks' order,
// each reference rewritten to the place its lump takes in the new file.
void DatabaseFile::SavePlanObjects(SaveRun &s)
{
    reached(SaveStep::PlanObjects);
    PWAD.ClearLumps();
    PB.Visible = true;
    PB.Value = 0;
    if (lvArtist.count() != 0)
        PB.Max = lvArtist.count();
    m_view.PBChanged();

    // Each embedded object is a byte range of its pending file or of the
    // file objects are read from; WriteArchive streams it into the new file.
    quint64 copySize = 0;
    bool copySized = false;
    // The references that become lumps: embedded and waiting objects (a
    // malformed one stops the save) and lyrics and notes with text.
    // They are among the keys the open found and those set since, so no
    // pass over the store looks for them. Linked and empty references
    // are saved as they stand, so an artist whose tracks have none of
    // the others is not walked track by track.
    QHash<QString, bool> lumped; // such a key, and whether it was reached
    QStringList lumpedOrder;     // the same keys in key order
    QSet<QString> walkArtists;   // AIDs of tracks with such references
    {
        std::vector<QByteArray> keys;
        const auto take = [&](QByteArrayView key, QByteArrayView value) {
            if (storecheck::isLumped(key, value))
                keys.emplace_back(key.data(), key.size());
        };
        if (OpenedLoads == CF.Loads()) {
            for (qsizetype from = 0; from < OpenedLumpKeys.size();) {
                const qsizetype end = OpenedLumpKeys.indexOf('\n', from);
                keys.push_back(OpenedLumpKeys.mid(from, end - from));
                from = end + 1;
            }
            CF.ForEachChange(take);
        } else {
            // A text loaded by other means than opening is read whole.
            CF.ForEach(take);
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        QByteArray scratch;
        for (const QByteArray &key : keys) {
            const std::optional<QByteArrayView> value = CF.FindBytes(key, scratch);
            if (!value || !storecheck::isLumped(key, *value))
                continue;
            qsizetype aid = 0;
            storecheck::referenceObject(key, &aid);
            const QString k = QString::fromLatin1(key);
            lumped.insert(k, false);
            lumpedOrder << k;
            if (aid > 0)
                walkArtists.insert(k.left(aid));
        }
    }
    // Every reference key is rewritten once: a key reached twice (a
    // track listed twice) already points into the new file.
    const auto reach = [&](const QString &key) {
        const auto it = lumped.find(key);
        if (it == lumped.end() || *it)
            return false;
        *it = true;
        return true;
    };
    auto object = [&](const QString &key, const char *lump) {
        if (!reach(key))
            return;
        const QString r = CF.GetValue(key);
        const ObjectRef e = ObjectRef::parse(r);
        QString file;
        quint64 offset = 0, length = 0;
        if (e.kind == ObjectRef::Pending) {
            file = e.path;
            length = fileSize(file);
        } else if (e.kind == ObjectRef::Embedded) {
            if (!copySized) {
                copySize = fileSize(CurTFile);
                copySized = true;
            }
            if (e.offset > copySize || e.length > copySize - e.offset)
                throw RvError(RvError::BadFileFormat,
                              QStringLiteral("The database file '%1' is damaged: %2 lies outside it").arg(fileops::shownName(CurTFile), storecheck::objectWhat(key)));
            file = CurTFile;
            s.readsObjects = true;
            offset = e.offset;
            length = e.length;
        } else if (e.kind == ObjectRef::Malformed) {
            throw RvError(RvError::BadFileFormat,
                          QStringLiteral("The database file is damaged: the place of %1 cannot be read").arg(storecheck::objectWhat(key)));
        } else {
            return;
        }
        const QString &ext = e.ext;
        ++s.L;
        PWAD.SetLumpField(QByteArray(lump), 3, s.L);
        PWAD.SetLumpFileRange(s.L, file, offset, length);
        s.rewritten.append({key, r});
        CF.SetValue(key, QStringLiteral("F%1|%2|%3").arg(s.o).arg(length).arg(ext));
        s.o += length;
    };
    auto text = [&](const QString &key, const char *lump) {
        if (!reach(key))
            return;
        // An absent key (a damaged file's track) gets no text of its own.
        const std::optional<QString> r = CF.Find(key);
        if (!r || r->isEmpty())
            return;
        const QByteArray data = CatalogueData::TextBytes(GetLyricsNotes(*r));
        ++s.L;
        PWAD.SetLumpField(QByteArray(lump), 3, s.L);
        PWAD.SetLumpField(data, 5, s.L);
        s.rewritten.append({key, *r});
        CF.SetValue(key, QStringLiteral("F%1|%2|txt").arg(s.o).arg(data.size()));
        s.o += quint64(data.size());
    };

    const int rows = lvArtist.count();
    const int pbStep = std::max(1, rows / 100);
    for (int row = 0; row < rows; ++row) {
        const QString aid = lvArtist.text(row, m_data.SIAID);
        object(schema::artistPicture(aid), lumpOf(RefObject::ArtistPicture));
        if (walkArtists.contains(aid)) {
            const qint64 tracks = fmt::parseCount(lvArtist.text(row, m_data.SIATracks));
            // The track-id keys share one buffer: only the number changes.
            QString tidKey = schema::trackList(aid);
            const qsizetype tidPrefix = tidKey.size();
            for (qint64 n = 1; n <= tracks; ++n) {
                tidKey.truncate(tidPrefix);
                tidKey += QString::number(n);
                const QString tid = CF.GetValue(tidKey);
                object(schema::track(aid, schema::TrackField::Filename, tid), lumpOf(RefObject::Music));
                object(schema::track(aid, schema::TrackField::Picture, tid), lumpOf(RefObject::TrackPicture));
                text(schema::track(aid, schema::TrackField::Lyrics, tid), lumpOf(RefObject::Lyrics));
                text(schema::track(aid, schema::TrackField::Notes, tid), lumpOf(RefObject::Notes));
            }
        }
        // The bar moves a hundred times at most.
        if (++PB.Value % pbStep == 0)
            m_view.PBChanged();
    }
    // References the artist list does not reach (a damaged file's
    // tracks past their artist's count, or of no listed artist) are
    // embedded too, in key order: none may keep pointing into the
    // previous file, where the new file has other bytes.
    for (const QString &key : std::as_const(lumpedOrder)) {
        if (lumped.value(key))
            continue;
        const RefObject what = storecheck::referenceObject(QByteArrayView(key.toLatin1()));
        if (isText(what))
            text(key, lumpOf(what));
        else
            object(key, lumpOf(what));
    }
}

// The catalogue lump, with the artist keys taken from the list.
void DatabaseFile::SavePlanCatalogue(SaveRun &s)
{
    reached(SaveStep::PlanCatalogue);
    const int rows = lvArtist.count();
    // The saved-only artist keys are written from the list into the
    // text alone: the store keeps them set aside (or absent) as they
    // were. The keys set aside at the open are offered in key order and
    // kept where the list says the same; the keys the offer does not
    // reach (artists added, rows past the old count, values set since)
    // follow as extra keys.
    enum { FieldAid, FieldName, FieldTracks, FieldWebsite, FieldAdded, Fields };
    const std::pair<schema::ArtistField, int> fields[] = {{schema::ArtistField::Name, FieldName},
                                                          {schema::ArtistField::Tracks, FieldTracks},
                                                          {schema::ArtistField::Website, FieldWebsite},
                                                          {schema::ArtistField::Added, FieldAdded}};
    const auto cell = [&](int row, int field) {
        switch (field) {
        case FieldAid: return lvArtist.text(row, m_data.SIAID);
        case FieldName: return lvArtist.text(row, 0);
        case FieldTracks: return lvArtist.text(row, m_data.SIATracks);
        case FieldWebsite: return lvArtist.text(row, m_data.SIAWebsite);
        default: return lvArtist.text(row, m_data.SIAAdded);
        }
    };
    std::vector<bool> covered(size_t(rows) * Fields, false);
    bool countCovered = false;
    const QByteArray list = schema::artistList().toLatin1(), countKey = schema::artists().toLatin1();
    // The rows in byte order of their AIDs, made once and walked beside
    // each field's keys, which come in that order (a million tracks offer
    // half a million keys). The first row of an AID answers, as the
    // list's own search does; an AID no row has is left to that search.
    QByteArray aidText;
    std::vector<std::pair<std::string_view, int>> byAid(static_cast<size_t>(rows));
    {
        std::vector<qsizetype> ends(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            aidText += lvArtist.text(r, m_data.SIAID).toUtf8();
            ends[size_t(r)] = aidText.size();
        }
        for (int r = 0; r < rows; ++r) {
            const qsizetype from = r ? ends[size_t(r) - 1] : 0;
            byAid[size_t(r)] = {std::string_view(aidText.constData() + from, size_t(ends[size_t(r)] - from)), r};
        }
        std::sort(byAid.begin(), byAid.end());
    }
    std::size_t fieldAt[Fields] = {};
    const auto rowOf = [&](int field, QByteArrayView key) {
        const std::string_view aid(key.data(), size_t(key.size()));
        std::size_t &at = fieldAt[field];
        if (at < byAid.size() && byAid[at].first < aid)
            ++at;
        if (at >= byAid.size() || byAid[at].first != aid || (at > 0 && byAid[at - 1].first == aid))
            at = size_t(std::lower_bound(byAid.begin(), byAid.end(), std::pair(aid, -1)) - byAid.begin());
        return at < byAid.size() && byAid[at].first == aid ? byAid[at].second
                                                          : lvArtist.find(m_data.SIAID, ConfigFile::FromBytes(key));
    };
    const auto answer = [&](QByteArrayView key, QByteArrayView loaded) {
        ConfigFile::Answer a;
        int row = -1, field = -1;
        QString value;
        if (key == countKey) {
            countCovered = true;
            value = QString::number(rows);
        } else if (const qint64 i = key.startsWith(list) ? schema::keyNumber(key.sliced(list.size())) : -1; i >= 1 && i <= rows) {
            row = int(i - 1);
            field = FieldAid;
        } else {
            for (const auto &[f, id] : fields) {
                const QByteArrayView w(schema::word(f));
                if (!key.startsWith(w))
                    continue;
                const int r = rowOf(id, key.sliced(w.size()));
                if (r >= 0 && !covered[size_t(r) * Fields + size_t(id)]) {
                    row = r;
                    field = id;
                }
                break;
            }
            if (row < 0)
                return a;   // an artist no longer listed: left out
        }
        if (row >= 0) {
            covered[size_t(row) * Fields + size_t(field)] = true;
            value = cell(row, field);
        }
        if (sameText(loaded, value)) {
            a.kind = ConfigFile::Answer::Keep;
        } else {
            a.kind = ConfigFile::Answer::Replace;
            a.value = value;
        }
        return a;
    };
    const auto extraKeys = [&] {
        ConfigFile::Pairs artistKeys;
        if (!countCovered)
            artistKeys.emplace_back(schema::artists(), QString::number(rows));
        for (int row = 0; row < rows; ++row)
            for (int field = 0; field < Fields; ++field) {
                if (covered[size_t(row) * Fields + size_t(field)])
                    continue;
                const QString aid = lvArtist.text(row, m_data.SIAID);
                const QString key = field == FieldAid ? schema::artistAt(row + 1)
                                                      : schema::artist(fields[field - 1].first, aid);
                artistKeys.emplace_back(key, cell(row, field));
            }
        return artistKeys;
    };
    QStringList held;
    ++s.L;
    PWAD.SetLumpField(QByteArray("RAVELUNE"), 3, s.L);
    // The offer runs first, inside the text's making; the keys it left
    // are made when the text asks for its extra keys.
    PWAD.SetLumpData(s.L, CF.GetTextRunsWith(answer, extraKeys, &held));
    // A key of the store that an artist key overwrote goes, as the
    // artist keys themselves are not in the store while it is open.
    for (const QString &key : std::as_const(held))
        CF.DeleteKey(key);
    PWAD.SetLumpField(qint64(s.L), 1, 0);
    PB.Visible = false;
    m_view.PBChanged();
    s.gathered = true;
}

void DatabaseFile::SaveReplace(SaveRun &s)
{
    reached(SaveStep::Replace);
    // The new file is written beside the old one and flushed; it takes
    // the old one's name only when complete, so the old database stays
    // intact whatever happens before (or, where the folder or the file's
    // owner rules that out, in place with a copy to put back).
    // What killed saves left beside the file goes; the new file is
    // locked from its making, so no other instance takes it for one.
    fileops::removeLeftoversBeside(s.target, PWAD.header().toLatin1());
    // A file replaced that no lump is read from: its cached pages go
    // first, so the new file's take their place rather than adding to
    // them (a save needs no more memory than the file it replaces).
    const bool readFromTarget =
        s.readsObjects && CurTFile == DatabaseReader.path() && DatabaseReader.isSameFile(s.target);
    if (!readFromTarget)
        fileops::releaseCached(s.target);
    FileReplace replace(s.target);
    // Written in place, the file's old content is copied first where it
    // outlives a crash (the data folder) before the temporary folder,
    // which may be small and is emptied at the next start.
    replace.setCopyFolders({paths::dataFolder(), PWAD.TempFolder()});
    replace.setRetry([](const std::function<void()> &step) { retry70(step); });
    replace.run(
        [&](const QString &path) {
            // Written in place, the file the objects come from is the one
            // overwritten: they are read from the copy of its old content.
            if (readFromTarget && !replace.oldContent().isEmpty())
                PWAD.MoveLumpRanges(CurTFile, replace.oldContent());
            PWAD.WriteArchive(path, true);
        },
        HeldFile);
    s.replaced = true;
}

void DatabaseFile::SaveReadFromNewFile()
{
    reached(SaveStep::ReadFromNewFile);
    // Objects are read from the new file from here on; the one they came
    // from is let go.
    ReadHandle reader;
    reader.open(HeldFile);
    CurTFile = reader.path();
    DatabaseReader = std::move(reader);
    PWAD.ClearLumps();
}

// After a failure: the lumps gathered go to a rescue file the references
// point into, or the references point back into the file they came from.
void DatabaseFile::SaveRescue(SaveRun &s)
{
    bool rescued = false;
    if (s.gathered) {
        // The lumps gathered go to a fresh copy that the rewritten
        // references point into.
        try {
            reached(SaveStep::Rescue);
            const QString t = PWAD.TempFileName();
            m_data.RegisterTemp(t); // deleted at shut-down even when only partly written
            PWAD.WriteArchive(t);
            CurTFile = t;
            rescued = true;
        } catch (const std::exception &) {
        }
    }
    if (!rescued) {
        // Every reference points back into the file it was read from.
        for (auto it = s.rewritten.crbegin(); it != s.rewritten.crend(); ++it)
            CF.SetValue(it->first, it->second);
    }
    PWAD.ClearLumps();
    // The database's file was not replaced: it is held again.
    if (!s.replaced && !CurFile.isEmpty() && !HeldFile.held())
        try {
            HeldFile.holdForReading(CurFile);
        } catch (const std::exception &) {
        }
}
