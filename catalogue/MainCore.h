#pragma once
#include "catalogue/Backgrounds.h"
#include "catalogue/CatalogueData.h"
#include "catalogue/DatabaseFile.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/store/Schema.h"
#include "catalogue/Playback.h"
#include "catalogue/PlayOrder.h"
#include "catalogue/WindowHooks.h"
#include "platform/Prompts.h"

#include <QString>

#include <memory>
#include <optional>

class StatsCore;

// The open database and everything the main window keeps about it that needs
// no window: the catalogue (CatalogueData), the database file, playback,
// batches, and the main window's public variables and methods over them.
// frmMain is this plus its widgets; tests drive it alone.
// The filter of the picture file dialogs ("Name (*.a;*.b)|*.a;*.b|...") for
// the formats the picture reader supports: every picture first, then each
// kind, then all files.
QString PictureFilter(const QList<QByteArray> &formats);

class MainCore : public CatalogueData, public ProgressView, public PictureView, public SplashView,
                 public WindowsView, public LooksView, public MenuView, public PlayersView {
public:
    MainCore();
    virtual ~MainCore();
    MainCore(const MainCore &) = delete;
    MainCore &operator=(const MainCore &) = delete;

    // The progress bar of opening and saving.
    using Progress = ProgressBar;
    Progress PB;
    // The open database's file; the names below are its state's.
    DatabaseFile DBFile{*this, PB, *this};
    QString &CurTFile = DBFile.CurTFile;
    QByteArray &OpenedLumpKeys = DBFile.OpenedLumpKeys;
    quint64 &OpenedLoads = DBFile.OpenedLoads;
    QString &CurFile = DBFile.CurFile;
    FileLock &HeldFile = DBFile.HeldFile;
    ReadHandle &DatabaseReader = DBFile.DatabaseReader;
    QString PicFilter;
    // The shared file dialog of the editing dialogs: each sets its title,
    // filter and file name; the filter entry stays as the user last left it.
    FileRequest FLE;

    // Records --------------------------------------------------------------
    // A new artist whose AID the caller placed in Aid.
    void ArtistAdd(const QString &ArtistName);

    // Objects read back (embedded ones from the open database) -------------
    // A local path holding the object of src; ArtistTrack ("Artist" or
    // "Track") names the extracted copy and receives the rotating name.
    QString GetObject(QString &ArtistTrack, const QString &src);
    // The text of a lyrics or notes reference.
    QString GetLyricsNotes(const QString &src);

    // The selection's panels emptied (pictures, website, play information)
    // and, with Stp and no play mode choosing, playback stopped as the
    // "StopPlay" option says.
    virtual void ResetState(bool Stp);
    // Decides the state of every command from the two lists (CommandRules)
    // and has the window show it (ApplyMenuState).
    virtual void MenuCheck();

    // Database file, start-up and shut-down ---------------------------------
    StatsCore *Stats = nullptr;  // the statistics table (the statistics window's); none when null
    int NewCount = 0;            // new databases made in this run
    // A database file was open in this run before the new database that is
    // open now; an instance that never had one leaves "LastDB" alone.
    bool HadFile = false;
    int SP = 0, BOO = 0;         // "StopPlay" and "BatchesOnOpen" as read at start-up
    QString HelpFile;
    bool ShowDevItems = false;   // "/dev" on the command line: the store-contents menu items show
    bool Unloaded = false;       // shut-down has run
    bool EndMayAsk = true;       // the shut-down may show messages (not at a signal or a session's end)
    QString Caption;             // the main window's caption

    void NewFile();
    // NewFile without the new-database window.
    void StartNewDatabase();
    void OpenFile(const QString &Elif);
    // Fills the artist list from the saved-only artist keys of a catalogue
    // just loaded, which the store then sets aside until the next save.
    void loadArtists(qint64 artists);
    void SaveFile(const QString &Elif);
    // False when the user cancelled.
    bool ConfirmFileChange();
    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuDesc_Click();
    // Start-up with the program's command line, and shut-down: false when
    // the user cancelled it and the program keeps running. Without ask (an
    // end on a signal or a session's end) nothing is asked and unsaved
    // changes stay unwritten.
    void Form_Load(const QString &CommandLine);
    bool Form_Unload(bool ask = true);

    // The hooks' part that needs no window.
    void ShowCaption(const QString &text) override;   // keeps it in Caption
    void UnloadStatsWindow() override;                // writes the statistics (Stats->UnloadAndReport)

    // Artist list, track editing and the track clipboard ------------------
    // Position (from 1, in the order shown) of the first row of LV whose
    // text equals CheckStr ignoring letter case; 0 when there is none.
    static int GetDupNum(const ReportList &LV, const QString &CheckStr);
    // The row that is current and shown selected, else the first row shown
    // selected; -1 when no row is highlighted.
    static int HighlightedRow(const ReportList &LV);
    // Store values are single-line: line breaks typed into a name become blanks.
    static QString OneLine(const QString &text);

    QString ShownAid;       // the artist whose tracks lvTrack holds
    // ShownAid, or empty once something other than its own filling emptied lvTrack.
    QString shownArtist();
    quint64 ShownClears = 0;   // lvTrack.clears() when it was filled for ShownAid
    QString lblArtistCaption, lblTrackCaption;
    QString txtWebsiteText;

    // Makes the current artist row the selected artist and fills lvTrack.
    void lvArtist_ItemClick();
    void SelectArtist(int row);
    // Fills lvTrack with the count tracks of artist aid (keys "TI" & n, the
    // position also kept as the row's tag); play lengths are measured
    // in place unless playLengths is false.
    void FillTrackList(const QString &aid, qint64 count, bool playLengths = true);
    // The play-length text of a music reference, measured where it lies.
    QString PlayLength(const QString &ref) const;

    // mnuAAdd_Click, mnuARemove_Click, mnuATCount_Click, mnuTRemove_Click,
    // mnuTCut_Click, mnuTCopy_Click and mnuTPaste_Click (declared with the
    // menu commands below) are defined in MainCore_Lists.cpp.
    // The end of an in-place edit of row: true when the list keeps NewString
    // (then set as the row's text), false when the edit is cancelled.
    bool lvArtist_AfterLabelEdit(int row, const QString &NewString);
    // A click of the artist list on empty space.
    void lvArtist_EmptyClick();

    bool lvTrack_AfterLabelEdit(int row, const QString &NewString);
    // Removes the highlighted track of the shown artist.
    void DelTrack();
    void lvTrack_EmptyClick();
    // New and Open call this: the clipboard's batch positions named batches
    // of the previous database.
    void ClipBatchClear();

    // The track clipboard: name, file, picture, genre, date, lyrics, notes;
    // objects are the clipboard's own pending copies.
    QStringList ClipRecord = QStringList(7);
    // Batch positions (index 1 .. 32000; the first 0 ends the list).
    QVector<int> ClipBatch = QVector<int>(32001, 0);

    // The right-button click on the artist or track picture: the viewer with
    // the picture, a message when it is missing, nothing without one.
    void picArtist_RightClick();
    void picTrack_RightClick();
    // "Cannot Find Picture" for the artist's or the track's picture (what is
    // "artist" or "track"), the splash window out of the top layer first.
    void CannotFindPicture(const QString &what, const QString &path);
    // Shows the picture of the artist or track (what: "Artist" or "Track")
    // from path, its stored reference ref. A file the picture reader cannot
    // decode shows no picture and is reported once in the run, not at every
    // selection or at every track of a play mode.
    void ShowPictureOf(const QString &what, const QString &ref, const QString &name, const QString &path);
    QStringList UnshownPictures;   // the references reported so

    // Playback stopped: both players stop when the "StopPlay" option is on.
    void StopPlay() override;
    // The statistics rows kept in step with renames and removals (Stats's
    // lvStats); none while no statistics table is attached.
    ReportList *StatsRows();
    // The open database's statistics row of (aid, tid) in StatsRows(), found
    // through the index playback keeps; -1 when there is none.
    int StatsRow(const QString &aid, const QString &tid);

    // Command enabling and list sorting -----------------------------------
    enum class ListState { Empty, Selected, Unselected };
    // How command enabling judges a list: empty; selected (rows, and either
    // not kept sorted or its current row shown selected); else unselected.
    static ListState SelectionState(const ReportList &LV);
    // The enabled and visible state of every command MenuCheck governs, for
    // the given states of the artist and track lists (names are the menu
    // items, "tb" & n for toolbar button n, and the panels).
    struct CommandState {
        QHash<QString, bool> enabled, visible;
        bool blankArtistLabels = false;   // lblArtist and lblTrack
        bool blankTrackLabel = false;     // lblTrack alone
    };
    static CommandState CommandRules(ListState artist, ListState track);
    // What MenuCheck decided last, plus Paste ("mnuTPaste", "tb23") that
    // only the first Copy turns on; the window shows them in ApplyMenuState.
    QHash<QString, bool> MenuEnabled{{QStringLiteral("mnuTPaste"), false}, {QStringLiteral("tb23"), false}};
    QHash<QString, bool> MenuVisible;

    // Header clicks of the two lists.
    void lvArtist_ColumnClick(int col);
    void lvTrack_ColumnClick(int col);

    // Backgrounds, picture fitting and fonts ------------------------------
    // The hidden picture buffer img2pic draws from; callers load it first.
    PictureBuffer imgHid;
    void LoadBGPic(const QString &DataName, bool optpic) override;

    // Playback --------------------------------------------------------------
    // The two players, index 0 and 1, made from services::players() when
    // first used, with the fade and the watch for a track's end.
    PlayerPair WMP{{.state = [this](int Index, int NewState) { WMP_PlayStateChange(Index, NewState); },
                    .media = [this](int Index, bool Opened) { WMP_Media(Index, Opened); },
                    .nearEnd = [this] { PlayNext(); },
                    .following = [this] { return PlayOrder::follows(PlayMode); }}};
    // The names the program gives the pair's state.
    int &cwmp = WMP.current;           // the current player
    int &pwmp = WMP.previous;          // the previous player
    int &SavedVolume = WMP.savedVolume;   // the current player's volume at the last track change
    ::PlayMode PlayMode = ::PlayMode::None;   // how the next track is chosen
    bool AutoPlay = false;   // the program itself is choosing and starting the next track
    // The watch (100 ms) and the fade step (40 ms). The watch runs only
    // while the current player plays or a play mode is about to move on; the
    // fade only while a player fades.
    HandlerTimer &timWMP = WMP.watchTimer;
    HandlerTimer &timRedVol = WMP.fadeTimer;
    // What plays next in each mode; the lists follow its answers.
    PlayOrder Order;
    // The random draw, a number in [0, 1); tests may replace it.
    std::function<double()> &Rnd = Order.random;
    QString txtLyricsText, txtNotesText;
    bool fraInfoVisible = false;

    // Plays the track list's current row on the idle player, which becomes
    // the current one, while the other fades out.
    void lvTrack_ItemClick();
    // Starts (or restarts) the fade-out of player pwmp.
    void reducevol();
    void timRedVol_Timer();
    void timWMP_Timer();
    // A player's state changed; a stop of the current one in a play mode is
    // its end (the pair sees to that).
    void WMP_PlayStateChange(int Index, int NewState);
    // The media of player Index opened (its play is counted) or cannot be
    // played (it is not).
    void WMP_Media(int Index, bool Opened);
    // The current track is in its last seconds: the next one by PlayMode.
    void PlayNext();
    // Plays a random track of a random artist that has tracks.
    void NextRand();
    // Empties both players' URLs (they stop and let go of their files).
    void StopPlayers();
    // StopPlay's work: both players stop when the "StopPlay" option (SP) is on.
    void StopPlayIfSet();
    // A play of the selected track (Aid, Tid) as the statistics record it,
    // taken when the track is started and counted once its player has the
    // file open: its row of the open database counted up, or a new row.
    struct Play {
        QString title, aid, tid, artist, track, artistAdded, trackAdded;
    };
    Play SelectedPlay() const;
    void CountPlay(const Play &p);

private:
    StatsIndex m_statsIndex;
    int m_playBusy = 0;   // a track change or random pick is under way
    std::optional<Play> m_toCount[2];   // each player's play not yet counted
    // Where the shown tracks are, as the play order reads it; the lists
    // then make a step of it.
    PlayOrder::Place ShownPlace();
    void Follow(const PlayOrder::Step &step);
    friend struct PlayBusy;
public:

    // Menus, toolbar, batches and layout ----
    int BOOn = 0;       // the batch position the batch chooser picked; 0 none
    bool QS = false;    // the search window was opened by the quick-search box
    // The search window is open: the main window's menus, lists, picture
    // frame and toolbar stay disabled whatever command enabling decides.
    bool SearchLocked = false;

    // The number of entries of a batch's contents (its "{" characters).
    static int BatchCount(const QString &BStr);
    // The number of batches ("Batches"; 0 when missing), the BID at
    // position i (1-based) and its caption "Name (1,024)".
    int BatchTotal() const;
    QString BatchBID(int i) const;
    QString BatchCaption(int i) const;
    // The captions of every batch in position order.
    QStringList BatchCaptions() const;
    // A batch's field, empty when the BID or the key is missing: a damaged
    // store never lends its "[NOT FOUND]" answer to a name, a count or a
    // new contents value.
    QString BatchValue(schema::BatchField field, const QString &bid) const;
    // "Name (1,024)" of the batch bid.
    QString BatchCaptionOf(const QString &bid) const;
    // Whether bid names a batch ("BN" & bid exists).
    bool BatchExists(const QString &bid) const;
    // Makes a batch with this name and contents at the end of the batch
    // list, made now, and returns its BID. A "NextBID" that already names a
    // batch (a damaged file) is passed over, so no batch is overwritten.
    // When the BIDs have run out it says so and returns "", writing nothing.
    QString NewBatch(const QString &name, const QString &contents);
    // Adds the selected track (Aid, Tid) to the batch of item Index (the
    // batch at position Index + 1) unless it is already there.
    void mnuBatchlist_Click(int Index);
    // Asks for a name and makes a new batch holding the selected track.
    void mnuBatchTNew_Click();
    // Keep the track clipboard's batch positions in step with the batch
    // manager: position Selbatch was deleted; positions OldIndex and
    // newindex were exchanged.
    void ClipBatchDel(const QString &Selbatch);
    void ClipBatchMove(int OldIndex, int newindex);

    bool WebGet = false;   // set while code fills the website box
    // The website box changed to text: the selected artist's website cell
    // follows it unless code is filling the box.
    void txtWebsite_Change(const QString &text);

    // Menu commands of the core that the window may extend; the command
    // table (Commands.h) runs them. (New, Open, Save, Save As and Change
    // description are declared with the database file.)
    virtual void mnuPlayC_Click();   // MainCore_Play.cpp
    virtual void mnuPlayT_Click();   // MainCore_Play.cpp
    virtual void mnuPlayR_Click();   // MainCore_Play.cpp
    virtual void mnuPlayA_Click();   // MainCore_Play.cpp
    virtual void mnuATCount_Click();   // MainCore_Lists.cpp
    virtual void mnuAAdd_Click();   // MainCore_Lists.cpp
    virtual void mnuARemove_Click();   // MainCore_Lists.cpp
    virtual void mnuTRemove_Click();   // MainCore_Lists.cpp
    virtual void mnuTCut_Click();   // MainCore_Lists.cpp
    virtual void mnuTCopy_Click();   // MainCore_Lists.cpp
    virtual void mnuTPaste_Click();   // MainCore_Lists.cpp
};
