#pragma once
#include "catalogue/BackgroundList.h"
#include "catalogue/ListView.h"
#include "catalogue/MainCore.h"

#include "catalogue/Layout.h"

#include <QHash>
#include "platform/Automation.h"
#include "platform/PlayerControl.h"

#include <QMainWindow>
#include <memory>
#include <QPointer>
#include <QSet>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QProgressBar;
class QSessionManager;

class frmStats;
class frmSearch;
class frmView;

// The main window: the open database (MainCore) with its lists, menus,
// players and panels.
class frmMain : public QMainWindow, public MainCore {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    ListView *lvArtistView = nullptr;
    ListView *lvTrackView = nullptr;

    // Database file, start-up and shut-down ---------------------------------
    frmStats *StatsWindow = nullptr;   // the statistics window (Stats), hidden until shown
    QProgressBar *PBView = nullptr;    // shows PB while a database is opened or saved
    void ShowCaption(const QString &text) override;
    void PBChanged() override;
    void ShowMain() override;
    void ShowGridlines(bool on) override;
    void LoadStatsWindow() override;
    void UnloadStatsWindow() override;
    void SetBusy(bool busy) override;   // the hourglass pointer
    // Ends the program through its shut-down without a question (a signal,
    // or a session's end that allows none); unsaved changes stay unwritten.
    // A dialog open then is closed as its user would close it, and the end
    // waits until the command that opened it has returned.
    void EndQuietly();
    // The desktop session ends: the usual question about unsaved changes
    // when mayAsk, then the end as EndQuietly. False when the user
    // cancelled: the program keeps running.
    bool SessionEnding(bool mayAsk);
    void commitData(QSessionManager &manager);
    // The event loop level of the program's own loop once it runs (1); a
    // loop above it belongs to a dialog.
    int MainLoopLevel = 0;
protected:
    void closeEvent(QCloseEvent *event) override;   // shut-down (Form_Unload)
private:
    int m_endWaits = 0;   // times EndQuietly has waited for a dialog
    // The window's size, place and maximised state as the last run left
    // them, kept in the settings at the end and given back at the first show.
    bool m_placeRestored = false;
    void SaveWindowPlace();
    void ShowInKeptPlace();
public:

    // Artist list, track editing and the track clipboard ------------------
    // In-place renaming of the highlighted artist or track row.
    void mnuAEdit_Click();
    void mnuTRename_Click();
    // The clipboard commands with their failures reported; the program keeps running.
    void mnuTCopy_Click() override;
    void mnuTCut_Click() override;
    void mnuTPaste_Click() override;
    // The music scan, the add-track dialog for the artist the track list
    // shows, and the tag window for its highlighted row.
    void mnuToolsFind_Click();
    virtual void mnuTAdd_Click();
    virtual void mnuTag_Click();
    void ShowArtistPicture(const QString &path) override;   // into imgHid, fitted into picArtist
    void ShowWebsite(const QString &text) override;
    void ClearTrackPicture() override;
    // The clicks, key presses, in-place edits, context menus and header
    // clicks of the two lists.
    void hookLists();
    void lvArtist_Click();
    void lvTrack_Click();
    void lvArtist_MouseUp(Qt::MouseButton button, const QPoint &pos);
    void lvTrack_MouseUp(Qt::MouseButton button, const QPoint &pos);

    // Command enabling and list sorting -----------------------------------
    // Shows what MenuCheck decided: menu items, toolbar buttons, panels, the
    // track list and the two labels; then the layout.
    void ApplyMenuState() override;

    // Backgrounds, picture fitting and fonts ------------------------------
    // The background list; it exists from the start, the layout places it.
    BackgroundList *lvBG = makeBackgroundList(this);
    void LoadBGPic(const QString &DataName, bool optpic) override;
    // Draws imgHid's picture into PB fitted and centred.
    void img2pic(QLabel *PB);
    // The user's colours and font for ob; its font size only with ChangeSize.
    void SetFont(QWidget *ob, bool ChangeSize);
    void SetFontObjs() override;
    static BackgroundList *makeBackgroundList(frmMain *owner);

    // Playback --------------------------------------------------------------
    void StopPlay() override;       // both players stop when the "StopPlay" option is on
    void ClearPlayers() override;   // both players stop
    void ShowTrackPicture(const QString &path) override;   // into imgHid, fitted into picTrack
    void ClearArtistPicture() override;
    void ShowPlayInfo() override;   // lyrics, notes, fraInfo and the two labels
    void ShowPlayers() override;    // the current player's view shown, the other's hidden

    // Splash window and About box -----------------------------------------
    // The utility library's control, living and dying with the window.
    std::unique_ptr<VelloyControl> Velloy;
    bool SplashUp() const override;
    void SplashTopMost(bool on) override;
    void CloseSplash() override;
    void ShowSplash() override;

    // Menus, toolbar, batches and layout ----
    // The menu bar's submenus and items, each under its own name (also its
    // objectName), set from the command table (Commands.cpp); a command other
    // code never names needs no member. A submenu's enabled and visible state
    // is its menuAction's.
    QMenu *mnuFile = nullptr, *mnuTools = nullptr, *mnuPlay = nullptr, *mnuArtist = nullptr,
          *mnuTrack = nullptr, *mnuBatchT = nullptr, *mnuHelp = nullptr;
    QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr,
            *mnuFileExportHTML = nullptr, *mnuFileDivCF = nullptr, *mnuFileCF = nullptr, *mnuExit = nullptr;
    QAction *mnuDesc = nullptr, *mnuPlayC = nullptr, *mnuPlayT = nullptr, *mnuPlayR = nullptr, *mnuPlayA = nullptr,
            *mnuOptions = nullptr, *mnuToolsFind = nullptr, *mnuRes = nullptr, *mnuMFR = nullptr,
            *mnuSearch = nullptr, *mnuATCount = nullptr, *mnuBatches = nullptr, *mnuToolsStats = nullptr;
    QAction *mnuAAdd = nullptr, *mnuAEdit = nullptr, *mnuARemove = nullptr;
    QAction *mnuTAdd = nullptr, *mnuTEdit = nullptr, *mnuTRename = nullptr, *mnuTRemove = nullptr,
            *mnuTCut = nullptr, *mnuTCopy = nullptr, *mnuTPaste = nullptr, *mnuBatchTNew = nullptr,
            *mnuTag = nullptr;
    QAction *mnuContents = nullptr, *mnuAbout = nullptr, *mnuSF = nullptr;
    // The batch items of "Add to &Batch": item i - 1 stands for the batch at
    // position i; item 0 is always there.
    QList<QAction *> mnuBatchlist;
    // The item of that name (a submenu's menuAction), separators included;
    // nullptr when there is none.
    QAction *menuItem(const QString &name) const;
    // Whether a menu command may run now: the item and every menu above it
    // are enabled and visible. Shortcuts of other items do nothing.
    bool commandLive(const QAction *item) const;
    // Commands whose window is not part of the program yet stay disabled
    // whatever enables them; a feature that brings its window makes its
    // command available.
    void setCommandAvailable(const QString &name, bool available);
    bool commandAvailable(const QString &name) const override;

    // The toolbar: slots 1 .. 23, separators at 4, 9, 12, 16 and 20.
    QToolBar *tb1 = nullptr;
    QAction *tbButton(int index) const;
    // The menu item that toolbar slot index runs; nullptr for a separator.
    QAction *tbCommand(int index) const;
    void tb1_ButtonClick(int index);

    // The toolbar row: batch to play, batch chooser button, quick search.
    QComboBox *cmbPlayBatch = nullptr;
    QToolButton *cmdBOO = nullptr;
    QLineEdit *txtQSearch = nullptr;

    // The picture frame and the track-information frame with their
    // controls; the artist, picture and playback code fill them.
    QGroupBox *fraPics = nullptr, *fraInfo = nullptr;
    QLabel *picArtist = nullptr, *picTrack = nullptr, *lblArtist = nullptr, *lblTrack = nullptr,
           *lblWebsite = nullptr, *lblLyrics = nullptr, *lblNotes = nullptr;
    QLineEdit *txtWebsite = nullptr;
    QPushButton *cmdGo = nullptr;
    QPlainTextEdit *txtLyrics = nullptr, *txtNotes = nullptr;
    // The two players' own controls, one over the other in the players' place.
    PlayerControl *WMPView[2] = {nullptr, nullptr};

    void BLCheck() override;
    void Form_Resize() override;
    // The geometry the layout last gave, in twips.
    layout::Geometry LayoutTw;

    void mnuExit_Click();
    virtual void mnuToolsStats_Click();   // shows the statistics window, modeless
    void mnuFileExportHTML_Click();   // the report dialog, modal (frmMain_Report.cpp)
    void mnuContents_Click();
    void mnuAbout_Click();
    void mnuSF_Click();
    void cmdGo_Click();
    // Search Database: locks the menus, lists, picture frame and toolbar and
    // opens the search window; SearchWindowClosed gives them back.
    void mnuSearch_Click();
    void SearchWindowClosed();
    void mnuBatches_Click();
    void cmbPlayBatch_Click();
    void cmdBOO_Click() override;
    // The release of a mouse button over the background list.
    void lvBG_MouseUp(Qt::MouseButton button, const QPoint &globalPos);

    // The search window: loaded hidden (its load step run) on first touch,
    // shown by the search command, unloaded by its close or at shut-down.
    frmSearch *SearchWindow();
    bool SearchLoaded() const;
    virtual void ShowSearchWindow();
    // The quick-search box (quick) or the batch combo (playBatch above 0)
    // asks for a search: the search command, and a window that was loaded
    // already searches what they ask, as a new one does at its load.
    void SearchAsked(int playBatch, bool quick);
    void UnloadSearch() override;
    void StatsToSearch() override;
    void SearchPlayer(bool Randomly, bool FromTop) override;

    // Windows of other features; no-ops until they land.
    virtual void ShowBatchManager();   // frmBatchT, modal
    // The batch chooser, modal and without an owner.
    virtual void ShowBatchChooser();

private:
    void buildWindow();   // the client area, menus, toolbar and panels
    void buildMenus();
    void buildToolbar();
    void buildPanels();
    void hookBackgroundList();
    QHash<QString, QAction *> m_items;
    QHash<const QAction *, QAction *> m_itemParent;
    QVector<QAction *> m_tbButtons;
    QVector<QAction *> m_tbCommands;
    QSet<QString> m_unavailable;
    QPointer<QWidget> m_hookedBG;
    QPointer<frmSearch> m_search;
    // Disables what the open search window keeps from the main window.
    void applySearchLock();
    QWidget *m_client = nullptr;
    QObject *m_hooks = nullptr;   // shortcut gate, quick-search box, background list
    friend class MenuHooks;

public:
    // Pictures dialog, picture viewer and edit-track-details dialog -------
    // The viewer of the right clicks on the two pictures: one instance,
    // reused and raised, unloaded at shut-down.
    QPointer<frmView> View;
    void ShowPictureViewer(const QString &caption, const QString &path) override;
    void UnloadView() override;
    // The left click on either picture: the pictures dialog, modal.
    void picArtist_LeftClick();
    void picTrack_LeftClick();
    void mnuTEdit_Click();

    // Options, the new-database window and the store contents view ------
    void mnuOptions_Click();   // the options dialog, modal
    void mnuFileCF_Click();    // the store contents view, modal
    // A new new-database window at each call, modal without blocking the
    // caller, so a new database made from inside it shows another.
    void ShowNewDatabaseWindow() override;
    // The resources window and the multiple filename edit, modal.
    void mnuRes_Click();
    void mnuMFR_Click();
};
