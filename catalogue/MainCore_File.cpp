// The database file (new, open, save, the change of description), start-up
// and shut-down of the main window.
#include "catalogue/store/FileOps.h"
#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/StatsCore.h"
#include "catalogue/store/StoreCheck.h"
#include "platform/frmHelp.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Services.h"

#include <QImageReader>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

namespace {

const QString kDbFilter = QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*");
const QString kAppSuffix = QStringLiteral(" - Ravelune");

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

// Runs one step of start-up or shut-down; a failing step is skipped.
template <typename F> void ignoreErrors(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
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

QString errorText(const std::exception &e)
{
    const ErrorInfo i = errorInfo(e);
    return i.description + QStringLiteral(", ") + QString::number(i.number);
}

bool readsOne(const QString &v)
{
    bool ok = false;
    return v.trimmed().toDouble(&ok) == 1.0 && ok;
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

// A number as QString::number writes it (no sign, no leading zero); -1 for
// anything else.
qint64 decimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    qint64 v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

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

QString trimBlanks(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

} // namespace

// Hooks ----------------------------------------------------------------------

void MainCore::ShowCaption(const QString &text) { Caption = text; }
void MainCore::ShowMain() {}
void MainCore::ShowNewDatabaseWindow() {}
void MainCore::ShowGridlines(bool) {}
void MainCore::LoadStatsWindow() {}
void MainCore::UnloadStatsWindow()
{
    if (Stats)
        Stats->UnloadAndReport(EndMayAsk);
}
void MainCore::UnloadView() {}
void MainCore::UnloadSearch() {}
void MainCore::StatsToSearch() {}
void MainCore::cmdBOO_Click() {}
void MainCore::ClearPlayers() {}

// Confirming, new --------------------------------------------------------------

bool MainCore::ConfirmFileChange()
{
    if (!Changed)
        return true;
    const QString n = CurFile.isEmpty() ? QString() : QStringLiteral(" '") + CurFile + u'\'';
    const MsgAnswer a = services::prompts().message(
        QStringLiteral("The file") + n + QStringLiteral(" has changed.  Do you want to save the changes?"),
        QStringLiteral("File Has Changed"), MsgIcon::Question, MsgButtons::YesNoCancel);
    if (a == MsgAnswer::Yes) {
        mnuSave_Click();
        return !Changed;
    }
    return a == MsgAnswer::No;
}

void MainCore::mnuNew_Click()
{
    if (ConfirmFileChange())
        NewFile();
}

void MainCore::NewFile()
{
    StartNewDatabase();
    ShowNewDatabaseWindow();
}

void MainCore::StartNewDatabase()
{
    if (!CurFile.isEmpty())
        HadFile = true;
    HeldFile.release();
    ++NewCount;
    const QString title = QStringLiteral("New Database ") + QString::number(NewCount);
    ShowCaption(title + kAppSuffix);
    const QString old = Stats ? Stats->OrigTitle : QString();
    const QString oldFile = Stats ? Stats->OrigFile : QString();

    CF.ClearAll();
    OpenedLumpKeys.clear();
    UnshownPictures.clear();   // another database's references are its own
    CF.SetValue(schema::title(), title);
    if (Stats) {
        Stats->OrigTitle = title;
        Stats->OrigFile.clear();
    }
    CF.SetValue(schema::nextAid(), QStringLiteral("1"));
    CF.SetValue(schema::nextBid(), QStringLiteral("1"));
    CF.SetValue(schema::batches(), QStringLiteral("0"));

    lvArtist.clear();
    lvTrack.clear();
    ClipBatchClear();
    ClearPlayers();
    CurFile.clear();
    Changed = false;
    MenuCheck();
    BLCheck();
    ResetState(true);

    if (Stats)
        Stats->CloseRows(old, oldFile);
}

// Open -------------------------------------------------------------------------

void MainCore::mnuOpen_Click()
{
    if (!ConfirmFileChange())
        return;
    QString path;
    try {
        if (SplashUp())
            CloseSplash();
        FileRequest req;
        req.title = QStringLiteral("Open Ravelune Database");
        req.filter = kDbFilter;
        req.filterIndex = 1;
        path = services::prompts().openFile(req);
    } catch (const std::exception &) {
        return;
    }
    if (path.isEmpty())
        return;
    OpenFile(path);
}

void MainCore::OpenFile(const QString &Elif)
{
    // Until the statistics are reconciled, the rows marked open still belong
    // to the database opened before, whose title they keep on a failure.
    bool titleTaken = false;
    const QString prevTitle = Stats ? Stats->OrigTitle : QString();
    const QString prevFile = Stats ? Stats->OrigFile : QString();
    try {
        SetBusy(true);
        if (SplashUp())
            SplashTopMost(false);

        HeldFile.release();
        lvArtist.clear();
        lvTrack.clear();
        ClipBatchClear();
        CF.ClearAll();
        OpenedLumpKeys.clear();
        UnshownPictures.clear();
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
        const qint64 artists = fmt::parseCount(CF.GetValue(schema::artists()));

        const QString title = CF.GetValue(schema::title());
        if (Stats) {
            Stats->OrigTitle = title;
            Stats->OrigFile = Elif;
            titleTaken = true;
        }
        ShowCaption(title + QStringLiteral(" (") + Elif + u')' + kAppSuffix);

        PB.Visible = true;
        PB.Value = 0;
        if (artists != 0)
            PB.Max = int(artists);
        PBChanged();
        loadArtists(artists);
        PB.Value = PB.Max;
        PBChanged();
        PB.Visible = false;
        PBChanged();
        if (lvArtist.count() > 0)
            lvArtist.clearSelection();

        // Reading is all opening needs: a file on a read-only medium opens.
        HeldFile.holdForReading(Elif);
        CurFile = Elif;
        Changed = false;
        CurTFile = t;
        DatabaseReader = std::move(reader);

        MenuCheck();
        BLCheck();
        ResetState(true);

        if (Stats) {
            titleTaken = false;
            // Rows of the database opened before take its title and file
            // back; rows of this file are matched with the catalogue through
            // the artist list's AID index.
            Stats->CloseRows(prevTitle, prevFile);
            Stats->OpenRows(title, Elif, [this](const QString &aid, const QString &tid) {
                const int a = lvArtist.find(SIAID, aid);
                const QString track = CF.GetValue(schema::track(aid, schema::TrackField::Name, tid));
                const QString added = CF.GetValue(schema::track(aid, schema::TrackField::Added, tid));
                if (a < 0 || track == ConfigFile::NotFound || added == ConfigFile::NotFound)
                    return std::optional<StatsCore::Match>();
                return std::optional<StatsCore::Match>({lvArtist.text(a, 0), track, lvArtist.text(a, SIAAdded), added});
            });
        }

        if (BOO == 1 && CF.GetValue(schema::batches()) != QLatin1String("0"))
            cmdBOO_Click();
        SetBusy(false);
    } catch (const std::exception &e) {
        if (titleTaken && Stats) {
            Stats->OrigTitle = prevTitle;
            Stats->OrigFile = prevFile;
        }
        SetBusy(false);
        PB.Visible = false;
        PBChanged();
        // Behind the message the window already shows the new database,
        // never what was read of the file that failed.
        StartNewDatabase();
        if (SplashUp())
            SplashTopMost(false);
        services::prompts().message(QStringLiteral("An error occurred when trying to open the file '") + Elif +
                                        QStringLiteral("'.  ") + errorText(e),
                                    QStringLiteral("Error Opening File"), MsgIcon::Critical);
        ShowNewDatabaseWindow();
    }
}

void MainCore::loadArtists(qint64 artists)
{
    // The artist keys lie in runs of the key order ("AID" & i, then "Added",
    // "Artist" and "Artists", "Tracks", "Website" & AID): each run is read
    // in one walk, and the keys the list takes over are set aside rather
    // than deleted one by one.
    const int n = int(std::clamp<qint64>(artists, 0, std::numeric_limits<int>::max()));
    QVector<QStringList> rows(n, QStringList(lvArtist.columns(), ConfigFile::NotFound));
    QStringList aids(n, ConfigFile::NotFound);
    const auto step = [&](int done) {
        PB.Value = int(qint64(PB.Max) * done / 4);
        PBChanged();
    };
    const QByteArray list = schema::artistList().toLatin1();
    CF.SetAside(list, [&](QByteArrayView key, QByteArrayView value) {
        const qint64 i = decimal(key.sliced(list.size()));
        if (i < 1 || i > n)
            return false;
        aids[int(i - 1)] = ConfigFile::FromBytes(value);
        return true;
    });
    step(1);
    // Rows by AID; rows of the same AID (a damaged file) each take its values.
    QHash<QString, int> firstRow;
    std::vector<int> nextSame(size_t(n), -1);
    firstRow.reserve(n);
    for (int r = n - 1; r >= 0; --r) {
        int &first = firstRow[aids[r]];
        nextSame[size_t(r)] = first ? first - 1 : -1;
        first = r + 1;
    }
    const QByteArray count = schema::artists().toLatin1();
    const auto field = [&](schema::ArtistField f, int col) {
        const char *word = schema::word(f);
        const qsizetype w = qsizetype(strlen(word));
        CF.SetAside(word, [&](QByteArrayView key, QByteArrayView value) {
            if (key == count)
                return true;
            const auto it = firstRow.constFind(ConfigFile::FromBytes(key.sliced(w)));
            if (it == firstRow.constEnd())
                return false;
            const QString v = ConfigFile::FromBytes(value);
            for (int r = *it - 1; r >= 0; r = nextSame[size_t(r)])
                rows[r][col] = v;
            return true;
        });
    };
    // In key order, so the keys set aside are met in the order they lie.
    field(schema::ArtistField::Added, SIAAdded);
    field(schema::ArtistField::Name, 0);
    field(schema::ArtistField::Tracks, SIATracks);
    field(schema::ArtistField::Website, SIAWebsite);
    step(2);
    for (int r = 0; r < n; ++r) {
        rows[r][SIAID] = aids[r];
        rows[r][SIATracks] = fmt::count(fmt::parseCount(rows[r][SIATracks]));
    }
    // The rows go in as one insert and, when the list keeps an order, are
    // sorted once by their collation keys.
    const bool kept = lvArtist.keptSorted();
    const int key = lvArtist.sortKey();
    const bool desc = lvArtist.sortDescending();
    if (kept)
        lvArtist.setKeptSorted(false);
    lvArtist.addRows(rows);
    step(3);
    if (kept)
        lvArtist.setKeptSorted(true, key, desc);
}

// Save -------------------------------------------------------------------------

void MainCore::mnuSave_Click()
{
    if (PWAD.FileExists(CurFile))
        SaveFile(CurFile);
    else
        mnuSaveAs_Click();
}

void MainCore::mnuSaveAs_Click()
{
    QString path;
    try {
        FileRequest req;
        req.title = QStringLiteral("Save the Ravelune Database");
        req.filter = kDbFilter;
        req.filterIndex = 1;
        path = services::prompts().saveFile(req);
    } catch (const std::exception &) {
        return;
    }
    if (path.isEmpty())
        return;
    SaveFile(path);
    // A save that failed leaves the caption as it was.
    if (CurFile == path)
        ShowCaption(CF.GetValue(schema::title()) + QStringLiteral(" (") + CurFile + u')' + kAppSuffix);
}

// What one save carries from step to step.
struct MainCore::SaveRun {
    QString Elif;                // the file saved to, as named
    QString target;              // the file a write to it lands on
    QString prevTitle, prevFile; // whose rows the statistics held before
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

void MainCore::SaveFile(const QString &Elif)
{
    SaveRun s;
    s.Elif = Elif;
    s.target = fileops::resolvedTarget(Elif);
    s.prevTitle = Stats ? Stats->OrigTitle : QString();
    s.prevFile = Stats ? Stats->OrigFile : QString();
    try {
        SetBusy(true);
        ClearPlayers();
        SavePlanObjects(s);
        SavePlanCatalogue(s);
        SaveReplace(s);
        SaveReadFromNewFile();
        CurFile = Elif;
        Changed = false;
        SetBusy(false);
    } catch (const std::exception &e) {
        SaveRescue(s);
        SetBusy(false);
        PB.Visible = false;
        PBChanged();
        if (SplashUp())
            SplashTopMost(false);
        services::prompts().message(QStringLiteral("An error occurred when trying to save the file '") + Elif +
                                        QStringLiteral("'.  ") + errorText(e),
                                    QStringLiteral("Error Saving File"), MsgIcon::Critical);
    }
}

// A lump per embedded or waiting object, in the artists' and tracks' order,
// each reference rewritten to the place its lump takes in the new file.
void MainCore::SavePlanObjects(SaveRun &s)
{
    PWAD.ClearLumps();
    if (Stats) {
        // The rows of the open database go with it to the file it is saved as.
        Stats->OrigTitle = CF.GetValue(schema::title());
        Stats->OrigFile = s.Elif;
    }
    PB.Visible = true;
    PB.Value = 0;
    if (lvArtist.count() != 0)
        PB.Max = lvArtist.count();
    PBChanged();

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
        const QByteArray data = TextBytes(GetLyricsNotes(*r));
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
        const QString aid = lvArtist.text(row, SIAID);
        object(schema::artistPicture(aid), lumpOf(RefObject::ArtistPicture));
        if (walkArtists.contains(aid)) {
            const qint64 tracks = fmt::parseCount(lvArtist.text(row, SIATracks));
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
            PBChanged();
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
void MainCore::SavePlanCatalogue(SaveRun &s)
{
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
        case FieldAid: return lvArtist.text(row, SIAID);
        case FieldName: return lvArtist.text(row, 0);
        case FieldTracks: return lvArtist.text(row, SIATracks);
        case FieldWebsite: return lvArtist.text(row, SIAWebsite);
        default: return lvArtist.text(row, SIAAdded);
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
            aidText += lvArtist.text(r, SIAID).toUtf8();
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
                                                          : lvArtist.find(SIAID, ConfigFile::FromBytes(key));
    };
    const auto answer = [&](QByteArrayView key, QByteArrayView loaded) {
        ConfigFile::Answer a;
        int row = -1, field = -1;
        QString value;
        if (key == countKey) {
            countCovered = true;
            value = QString::number(rows);
        } else if (const qint64 i = key.startsWith(list) ? decimal(key.sliced(list.size())) : -1; i >= 1 && i <= rows) {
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
                const QString aid = lvArtist.text(row, SIAID);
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
    PBChanged();
    s.gathered = true;
}

void MainCore::SaveReplace(SaveRun &s)
{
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

void MainCore::SaveReadFromNewFile()
{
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
void MainCore::SaveRescue(SaveRun &s)
{
    bool rescued = false;
    if (s.gathered) {
        // The lumps gathered go to a fresh copy that the rewritten
        // references point into.
        try {
            const QString t = PWAD.TempFileName();
            RegisterTemp(t); // deleted at shut-down even when only partly written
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
        ignoreErrors([&] { HeldFile.holdForReading(CurFile); });
    // No file holds the title the rows were given: they keep the one
    // the database's file still has.
    if (Stats && !s.replaced) {
        Stats->OrigTitle = s.prevTitle;
        Stats->OrigFile = s.prevFile;
    }
}

// Description --------------------------------------------------------------------

void MainCore::mnuDesc_Click()
{
    const QString answer = services::prompts().input(QStringLiteral("Change the database description:"),
                                                     QStringLiteral("Change Description"),
                                                     CF.GetValue(schema::title()));
    if (answer.isEmpty())
        return;
    CF.SetValue(schema::title(), answer);
    ShowCaption(CurFile.isEmpty() ? answer + kAppSuffix : answer + QStringLiteral(" (") + CurFile + u')' + kAppSuffix);
    Changed = true;
    if (Stats) {
        ReportList &s = Stats->lvStats;
        for (int r = 0; r < s.count(); ++r)
            if (s.text(r, Stats->SIOpen) == QLatin1String("Y"))
                s.setText(r, 0, answer);
    }
}

// Start-up and shut-down -----------------------------------------------------------

// "/dev" in any letter case, standing as a word of the command line by itself.
static const QRegularExpression &devSwitch()
{
    static const QRegularExpression re(QStringLiteral("(?<=^|\\s)/dev(?=\\s|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString PictureFilter(const QList<QByteArray> &formats)
{
    // The kinds the picture dialogs have always named, then others the
    // reader may have; a kind is offered only for the endings it reads.
    // Some endings are other names of a kind the reader knows by one name.
    struct Kind {
        const char *name;
        QList<std::pair<const char *, const char *>> endings;   // ending, the reader's format
    };
    const Kind kinds[] = {
        {"Bitmaps", {{"bmp", "bmp"}, {"dib", "bmp"}}},
        {"GIF Images", {{"gif", "gif"}}},
        {"JPEG Images", {{"jpg", "jpg"}, {"jpeg", "jpeg"}, {"jpe", "jpeg"}, {"jfif", "jpeg"}}},
        {"Metafiles", {{"wmf", "wmf"}, {"emf", "emf"}}},
        {"Icons", {{"ico", "ico"}, {"cur", "cur"}}},
        {"PNG Images", {{"png", "png"}}},
        {"TIFF Images", {{"tif", "tif"}, {"tiff", "tiff"}}},
        {"WebP Images", {{"webp", "webp"}}},
        {"SVG Drawings", {{"svg", "svg"}, {"svgz", "svgz"}}},
    };
    QSet<QByteArray> left;
    for (const QByteArray &f : formats)
        left.insert(f.toLower());
    QStringList all, entries;
    auto entry = [&](const QString &name, const QStringList &patterns) {
        const QString list = patterns.join(u';');
        entries << name + QStringLiteral(" (") + list + QStringLiteral(")|") + list;
        all << patterns;
    };
    QSet<QByteArray> named;
    for (const Kind &k : kinds) {
        QStringList patterns;
        for (const auto &[ending, format] : k.endings) {
            named.insert(format);
            if (left.contains(format))
                patterns << QStringLiteral("*.") + QLatin1String(ending);
        }
        if (!patterns.isEmpty())
            entry(QLatin1String(k.name), patterns);
    }
    QList<QByteArray> others(left.begin(), left.end());
    std::sort(others.begin(), others.end());
    QStringList rest;
    for (const QByteArray &f : others)
        if (!named.contains(f))
            rest << QStringLiteral("*.") + QString::fromLatin1(f);
    if (!rest.isEmpty())
        entry(QStringLiteral("Other Pictures"), rest);
    const QString every = all.join(u';');
    return QStringLiteral("All Picture Files (") + every + QStringLiteral(")|") + every + u'|' + entries.join(u'|')
           + QStringLiteral("|All Files (*.*)|*.*");
}

void MainCore::Form_Load(const QString &CommandLine)
{
    Settings &set = services::settings();
    ignoreErrors([&] {
        TF = paths::systemTemp();
        PicFilter = PictureFilter(QImageReader::supportedImageFormats());
    });
    ignoreErrors([&] { ShowSplash(); });
    ignoreErrors([&] { Files.SetValue(QStringLiteral("Files"), QStringLiteral("0")); });
    ignoreErrors([&] {
        // The instance's own folder inside the private one; never the shared
        // temporary folder itself, even when no private folder can be made.
        TF.clear();
        TF = paths::instanceTemp(PWAD.tempFolderName());
        const QString problem = paths::tempProblem();
        if (!problem.isEmpty()) {
            if (SplashUp())
                SplashTopMost(false);
            services::prompts().message(problem, QStringLiteral("Ravelune"), MsgIcon::Exclamation);
        }
    });
    // The help is built into the program.
    ignoreErrors([&] { HelpFile = frmHelp::Folder + u'/' + frmHelp::MainPage; });
    ignoreErrors([&] {
        LoadStatsWindow();
        if (Stats) {
            QString p = paths::dataFolder();
            if (!p.endsWith(paths::separator()))
                p += paths::separator();
            Stats->LoadCF(p);
        }
    });
    ignoreErrors([&] { SetFontObjs(); });
    ignoreErrors([&] {
        if (!set.contains(QStringLiteral("StopPlay")))
            set.set(QStringLiteral("StopPlay"), QStringLiteral("0"));
        SP = readsOne(set.get(QStringLiteral("StopPlay"), QStringLiteral("0"))) ? 1 : 0;
    });
    ignoreErrors([&] {
        // The players start at the volume they had when the program last ended.
        bool ok = false;
        const int v = trimBlanks(set.get(QStringLiteral("Volume"))).toInt(&ok);
        if (!ok)
            return;
        WMP.setStartVolume(v);
        SavedVolume = WMP.startVolume();
        ShowPlayers();
    });
    ignoreErrors([&] {
        if (!set.contains(QStringLiteral("OpenSame")))
            set.set(QStringLiteral("OpenSame"), QStringLiteral("1"));
    });
    ignoreErrors([&] {
        if (!set.contains(QStringLiteral("BatchesOnOpen")))
            set.set(QStringLiteral("BatchesOnOpen"), QStringLiteral("1"));
        if (readsOne(set.get(QStringLiteral("BatchesOnOpen"), QStringLiteral("1"))))
            BOO = 1;
    });
    ignoreErrors([&] {
        if (set.get(QStringLiteral("Gridlines")) == QLatin1String("1"))
            ShowGridlines(true);
    });
    ignoreErrors([&] { LoadBGPic(set.get(QStringLiteral("BGPic"), QStringLiteral("2")), false); });
    ignoreErrors([&] {
        SIATracks = 1, SIAWebsite = 2, SIAID = 3, SIAAdded = 4;
        SITFilename = 1, SITPlayLength = 2, SITGenre = 3, SITDate = 4, SITID = 5, SITAdded = 6;
    });
    ignoreErrors([&] {
        QString cmd = CommandLine;
        // The switch is a word of its own: a path such as /home/u/devel/a.rld keeps its letters.
        cmd.remove(devSwitch());
        cmd = trimBlanks(cmd);
        if (!cmd.isEmpty()) {
            cmd.remove(u'"');
            // Opened, shown and remembered by its full path, whatever folder
            // the program was started in.
            if (QDir::isRelativePath(cmd))
                cmd = QDir::cleanPath(QDir::current().absoluteFilePath(cmd));
            ShowMain();
            if (PWAD.FileExists(cmd))
                OpenFile(cmd);
            else
                NewFile();
        } else if (set.get(QStringLiteral("OpenSame")) == QLatin1String("1")) {
            ShowMain();
            const QString last = set.get(QStringLiteral("LastDB"));
            if (PWAD.FileExists(last))
                OpenFile(last);
            else
                NewFile();
        } else {
            NewFile();
        }
    });
    // The clipboard's batch list has its 32000 entries from the start.
    ignoreErrors([&] { ShowDevItems = CommandLine.contains(devSwitch()); });
    ignoreErrors([&] {
        pwmp = 1;
        MenuCheck();
    });
    // The start-up window shows when its load handler ends.
    ignoreErrors([&] { ShowMain(); });
}

bool MainCore::Form_Unload(bool ask)
{
    if (Unloaded)
        return true;
    if (ask && !ConfirmFileChange())
        return false;
    EndMayAsk = ask;
    Settings &set = services::settings();
    ignoreErrors([&] {
        if (readsOne(set.get(QStringLiteral("OpenSame")))) {
            if (!CurFile.isEmpty())
                set.set(QStringLiteral("LastDB"), CurFile);
            else if (HadFile)
                set.remove(QStringLiteral("LastDB"));
        } else {
            set.remove(QStringLiteral("LastDB"));
        }
    });
    ignoreErrors([&] {
        set.set(QStringLiteral("Volume"), QString::number(WMP.made() ? WMP[cwmp].volume() : WMP.startVolume()));
    });
    ignoreErrors([&] { ClearPlayers(); });
    ignoreErrors([&] {
        const qint64 n = fmt::parseCount(Files.GetValue(QStringLiteral("Files")));
        for (qint64 i = 1; i <= n; ++i) {
            const QString f = Files.GetValue(QStringLiteral("File") + QString::number(i));
            if (f != ConfigFile::NotFound && !f.isEmpty())
                QFile::remove(f);
        }
    });
    ignoreErrors([&] {
        if (TF.isEmpty())
            return;
        QFile::remove(paths::join(TF, QStringLiteral("bgpic.gif")));
        QFile::remove(paths::join(TF, QStringLiteral("bgpic.jpg")));
        QDir().rmdir(TF); // stays when something is left in it
    });
    // The instance's folder goes with whatever is left in it.
    ignoreErrors([&] { paths::removeInstanceTemp(PWAD.tempFolderName()); });
    ignoreErrors([&] { HeldFile.release(); });
    ignoreErrors([&] { UnloadView(); });
    ignoreErrors([&] { UnloadStatsWindow(); });
    ignoreErrors([&] { UnloadSearch(); });
    ignoreErrors([&] {
        if (SplashUp())
            SplashTopMost(false);
    });
    Unloaded = true;
    return true;
}
