// New, open and save as the user sees them (the file itself is DatabaseFile's),
// the change of description, start-up and shut-down of the main window.
#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "catalogue/StatsCore.h"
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

#include <algorithm>
#include <exception>
#include <limits>

namespace {

const QString kDbFilter = QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*");
const QString kAppSuffix = QStringLiteral(" - Ravelune");

// Runs one step of start-up or shut-down; a failing step is skipped.
template <typename F> void ignoreErrors(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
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
void MainCore::UnloadStatsWindow()
{
    if (Stats)
        Stats->UnloadAndReport(EndMayAsk);
}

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

        ReadHandle reader = DBFile.Load(Elif);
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

        DBFile.Hold(Elif, std::move(reader));
        Changed = false;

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
        const qint64 i = schema::keyNumber(key.sliced(list.size()));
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

void MainCore::SaveFile(const QString &Elif)
{
    const QString prevTitle = Stats ? Stats->OrigTitle : QString();
    const QString prevFile = Stats ? Stats->OrigFile : QString();
    bool replaced = false;
    try {
        SetBusy(true);
        ClearPlayers();
        if (Stats) {
            // The rows of the open database go with it to the file it is saved as.
            Stats->OrigTitle = CF.GetValue(schema::title());
            Stats->OrigFile = Elif;
        }
        DBFile.Save(Elif, replaced);
        Changed = false;
        SetBusy(false);
    } catch (const std::exception &e) {
        // No file holds the title the rows were given: they keep the one
        // the database's file still has.
        if (Stats && !replaced) {
            Stats->OrigTitle = prevTitle;
            Stats->OrigFile = prevFile;
        }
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
