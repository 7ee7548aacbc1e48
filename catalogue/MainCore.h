#pragma once
#include "catalogue/Backgrounds.h"
#include "catalogue/ConfigFile.h"
#include "catalogue/PWAD.h"
#include "catalogue/ReportList.h"

#include <QString>

// The open database and everything the main window keeps about it that needs
// no window: the catalogue store, the temporary-file register, the archive,
// the artist and track lists, and the main window's public variables and
// methods over them. frmMain is this plus its widgets; tests drive it alone.
class MainCore {
public:
    MainCore();
    virtual ~MainCore();
    MainCore(const MainCore &) = delete;
    MainCore &operator=(const MainCore &) = delete;

    // List column numbers (sub-items of the artist and track rows).
    int SIATracks = 1, SIAWebsite = 2, SIAID = 3, SIAAdded = 4;
    int SITFilename = 1, SITPlayLength = 2, SITGenre = 3, SITDate = 4, SITID = 5, SITAdded = 6;

    ConfigFile CF;      // the catalogue store
    ConfigFile Files;   // the temporary-file register: "Files" = count, "File" & n = path
    ::PWAD PWAD;        // the database archive and the program's file services
    ReportList lvArtist;
    ReportList lvTrack;

    QString TF;         // the private temporary folder
    QString CurTFile;   // the temporary copy of the open database
    QString CurFile;    // the open database file; empty when never saved
    QString PicFilter;
    QString Aid, Tid;   // the selected artist and track
    bool Changed = false;

    // Records --------------------------------------------------------------
    // A new artist whose AID the caller placed in Aid.
    void ArtistAdd(const QString &ArtistName);
    // A new track of artist ArtID with the given field values.
    void TrackAdd(const QString &ArtID, const QString &TrkName, const QString &FN, const QString &pic,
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
    // Stores the lyrics or notes of track pos of artist Aid.
    void SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes, QString &pos);
    void SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes);
    // A local path holding the object of src; ArtistTrack ("Artist" or
    // "Track") names the extracted copy and receives the rotating name.
    QString GetObject(QString &ArtistTrack, const QString &src);
    // The text of a lyrics or notes reference.
    QString GetLyricsNotes(const QString &src);
    // The base name ("Track" & n) of the next rotating copy in TF.
    QString NextTF(const QString &ext);

    // Adds a path to the temporary-file register.
    void RegisterTemp(const QString &path);

    // Hooks the windows fill in.
    virtual void ResetState(bool Stp);
    virtual void MenuCheck();

    // Raw bytes of a lyrics or notes text, and back (UTF-8).
    static QByteArray TextBytes(const QString &text);
    static QString BytesText(const QByteArray &bytes);

    // Database file, start-up and shut-down ---------------------------------

    // Artist list, track editing and the track clipboard ------------------

    // Command enabling and list sorting -----------------------------------

    // Backgrounds, picture fitting and fonts ------------------------------
    // The hidden picture buffer img2pic draws from; callers load it first.
    PictureBuffer imgHid;
    // Puts background choice DataName ("0" none, "1" the user's file, "2" ..
    // "34" a built-in picture) into the background list; with optpic a
    // built-in picture is also loaded into imgHid. The window implements it.
    virtual void LoadBGPic(const QString &DataName, bool optpic);
    // Gives the main window's controls and the statistics list the user's
    // colours and font. The window implements it.
    virtual void SetFontObjs();

    // Playback --------------------------------------------------------------
};
