#pragma once
#include "catalogue/ReportList.h"
#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/PWAD.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The catalogue the main window holds, with no window and no database file:
// the catalogue store, the temporary-file register, the archive, the artist
// and track lists, the selection, and the objects the store refers to that
// are kept outside the database (linked files, pending copies and texts).
// MainCore is built on it; code that needs nothing more includes this alone.
class CatalogueData {
public:
    CatalogueData();
    CatalogueData(const CatalogueData &) = delete;
    CatalogueData &operator=(const CatalogueData &) = delete;

    // List column numbers (sub-items of the artist and track rows).
    int SIATracks = 1, SIAWebsite = 2, SIAID = 3, SIAAdded = 4;
    int SITFilename = 1, SITPlayLength = 2, SITGenre = 3, SITDate = 4, SITID = 5, SITAdded = 6;

    ConfigFile CF;      // the catalogue store
    ConfigFile Files;   // the temporary-file register: "Files" = count, "File" & n = path
    ::PWAD PWAD;        // the database archive and the program's file services
    ReportList lvArtist;
    ReportList lvTrack;

    QString TF;         // the private temporary folder
    QString Aid, Tid;   // the selected artist and track
    bool Changed = false;

    // Records --------------------------------------------------------------
    // A new track of artist ArtID with the given field values; its TID.
    QString TrackAdd(const QString &ArtID, const QString &TrkName, const QString &FN, const QString &pic,
                  const QString &genre, const QString &Dte, const QString &Lyrics, const QString &Notes,
                  const QString &Added);

    // Object references ----------------------------------------------------
    // The part of src after its last "."; the whole of src when it has none.
    static QString GetExt(const QString &src);
    // ext when it is letters and digits only, else "bin": an extension taken
    // from a file name or a database never steers a path out of TF.
    static QString SafeExt(const QString &ext);

    // Links (0) or embeds (1) SrcFile as the music file or picture of track
    // pos of artist Aid. An empty pos means Tid and receives it.
    void SetObject(int Embed01, const QString &FilenamePicture, const QString &SrcFile, QString &pos);
    void SetObject(int Embed01, const QString &FilenamePicture, const QString &SrcFile);
    // The same for the reference under key (an artist picture, or a track
    // named by its own AID and TID).
    void SetObjectAt(const QString &key, int Embed01, const QString &SrcFile);
    // Stores the lyrics or notes of track pos of artist Aid.
    void SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes, QString &pos);
    void SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes);
    void SetLyricsNotesAt(const QString &key, const QString &srctxt);
    // A text kept in memory under the name of a temporary file that is not
    // made (a scan's comments: making a file each costs more than reading
    // the music file): its PendingRef is "Etxt|" & the name. The file is
    // written, and registered, only when something needs it as a file, and
    // never over a file that took the name meanwhile.
    QString HoldText(const QByteArray &bytes);
    // Texts held one after another by one pass (a scan's comments): the
    // temporary folder is looked up once, at the first, not for every text.
    class TextHolder {
    public:
        explicit TextHolder(CatalogueData &data) : m_data(data) {}
        QString hold(const QByteArray &bytes);

    private:
        CatalogueData &m_data;
        QString m_prefix;   // the folder and the names' common start
    };
    // The bytes of a pending object: a held text's, else the file's.
    QByteArray PendingBytes(const QString &path);
    // Writes a held text to its file and registers it; nothing for a path
    // that is not held.
    void MakeHeldFile(const QString &path);
    // The base name ("Track" & n) of the next rotating copy in TF.
    QString NextTF(const QString &ext);

    // Adds a path to the temporary-file register.
    void RegisterTemp(const QString &path);

    // Raw bytes of a lyrics or notes text, and back (UTF-8).
    static QByteArray TextBytes(const QString &text);
    static QString BytesText(const QByteArray &bytes);

protected:
    ~CatalogueData();

    // Copies a regular file over to (removed first); nothing is left at to
    // when the copy fails.
    static void copyFileOver(const QString &from, const QString &to);
    // TF, where extracted copies go; before start-up has set it (or when it
    // could make none) the instance's own folder: never the current or the
    // shared temporary folder.
    static QString extractFolder(const QString &TF, const ::PWAD &archive);

private:
    QHash<QString, QByteArray> m_held;   // held texts by their names
};
