#pragma once
#include "catalogue/ListView.h"
#include "search/SearchCore.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

class frmMain;
class frmT2S;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

// The search window "Search Database": the criteria in the frame
// fraSearch, the toolbar and the result list. Modeless, owned by the main
// window; built hidden with its load step run, shown by the main window.
class frmSearch : public QMainWindow, public SearchCore {
    Q_OBJECT
public:
    explicit frmSearch(frmMain &main);
    ~frmSearch() override;

    frmMain &MainWindow;

    QGroupBox *fraSearch = nullptr;
    QLabel *Label2 = nullptr, *Label1 = nullptr, *lblTrack = nullptr, *lblGenre = nullptr, *lblDate = nullptr,
           *lblFilename = nullptr, *lblLyrics = nullptr, *lblNotes = nullptr, *lblInfo = nullptr;
    QComboBox *cmbBatch = nullptr, *cmbArtist = nullptr, *cmbGenre = nullptr;
    QLineEdit *txtTrack = nullptr, *txtDate = nullptr, *txtFilename = nullptr;
    QPlainTextEdit *txtLyrics = nullptr, *txtNotes = nullptr;
    QCheckBox *chkCase = nullptr, *chkClear = nullptr, *chkRandom = nullptr;
    QPushButton *cmdSearch = nullptr, *cmdReset = nullptr, *cmdClose = nullptr;
    QToolBar *tb1 = nullptr;
    ListView *lvResultsView = nullptr;

    QMenu *mnuFile = nullptr, *mnuFileFilenamelist = nullptr, *mnuSearch = nullptr, *mnuPlay = nullptr,
          *mnuBatch = nullptr;
    QAction *mnuFileImport = nullptr, *mnuFileExport = nullptr, *mnuFileCopyfiles = nullptr, *mnuFileCD = nullptr,
            *mnuFileCreateshortcuts = nullptr, *mnuFileM3U = nullptr, *mnuFileTag = nullptr, *mnuFileClose = nullptr;
    QAction *mnuSearchSearch = nullptr, *mnuSearchReset = nullptr, *mnuSearchAdd = nullptr, *mnuSearchUp = nullptr,
            *mnuSearchDown = nullptr, *mnuSearchRemove = nullptr, *mnuSearchStats = nullptr;
    QAction *mnuPlayTop = nullptr, *mnuPlayCurTrack = nullptr, *mnuPlayRand = nullptr, *mnuPlayStop = nullptr;
    QAction *mnuBatchNew = nullptr, *mnuBatchSel = nullptr, *mnuBatchSet = nullptr, *mnuBatch1New = nullptr,
            *mnuBatch1Sel = nullptr, *mnuBatchRem = nullptr, *mnuBatchClear = nullptr;
    // The item of that name; nullptr when there is none.
    QAction *menuItem(const QString &name) const;
    // Toolbar button index (1 .. 10; 4 and 6 are separators).
    QAction *tbButton(int index) const;
    void tb1_ButtonClick(int index);

    // The window's inner size gives the frame's and the list's widths and
    // the Close button's place.
    void Form_Resize();
    // Runs the unload step and lets the main window have its controls back.
    void cmdClose_Click();
    // The tag window, modal, while the main window shows a track's information.
    void mnuFileTag_Click();
    // Shows the track picker, owned by the main window; raises it when open.
    void mnuSearchAdd_Click();
    void mnuSearchReset_Click() { cmdReset_Click(); }
    QPointer<frmT2S> m_picker;
    void SetSearchFonts() override;

    // The fixed places of the frame's controls, in twips inside the frame.
    struct Place {
        const char *name;
        int left, top, width, height;
    };
    static const Place kPlaces[];
    static constexpr int kFrameHeight = 3480;

protected:
    void ShowCaption(const QString &text) override;
    void ShowCriteria() override;
    void ReadCriteria() override;
    void ShowCombos() override;
    void ShowMoveState() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolbar();
    QHash<QString, QAction *> m_items;
    QVector<QAction *> m_tb;
    QVector<QAction *> m_tbCommands;   // the menu item each button runs
    bool m_unloaded = false;
};
