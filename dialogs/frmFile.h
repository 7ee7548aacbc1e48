#pragma once
#include "dialogs/TrackDetails.h"
#if __has_include("dialogs/clsID3.h")
#include "dialogs/clsID3.h"
#else
// TEMPORARY until the tag reader lands.
struct clsID3 {
    void setFilename(const QString &) {}
    QString Title() const { return {}; }
    QString Year() const { return {}; }
    QString Comment() const { return {}; }
    int genre() const { return 0; }
};
#endif

#include <QDialog>
#include <QString>

class frmMain;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

// "Edit Track Details": name, genre, date, lyrics, notes and music file of
// the highlighted track of the main window's track list. Its menu fills the
// boxes from the ID3v1 tag of the file the current player holds, read once
// when the dialog loads.
class frmFile : public QDialog {
    Q_OBJECT
public:
    explicit frmFile(frmMain &main);

    // The edit command: the dialog, modal, for the highlighted track; nothing
    // when the track list shows no highlighted track.
    static void Show(frmMain &main);
    // Whether the dialog found a track to edit.
    bool hasTrack() const { return m_hasTrack; }

    QMenuBar *menuBar = nullptr;
    QMenu *mnuID3 = nullptr;
    QAction *mnuID3Track = nullptr, *mnuID3Genre = nullptr, *mnuID3Date = nullptr, *mnuID3Comments = nullptr,
            *mnuID3Div1 = nullptr, *mnuID3Tag = nullptr;
    QLabel *lblTN = nullptr, *lblGenre = nullptr, *lblDate = nullptr, *lblEmbed = nullptr, *lblLyrics = nullptr,
           *lblNotes = nullptr;
    QLineEdit *txtTN = nullptr, *txtDate = nullptr, *txtFilename = nullptr;
    QComboBox *cmbGenre = nullptr;
    QGroupBox *fraFilename = nullptr;
    QCheckBox *chkEmbed = nullptr;
    QPushButton *cmdFilename = nullptr, *cmdReset = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;
    QPlainTextEdit *txtLyrics = nullptr, *txtNotes = nullptr;

    void Form_Load();
    void cmdFilename_Click();
    void cmdReset_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void mnuID3Track_Click();
    void mnuID3Genre_Click();
    void mnuID3Date_Click();
    void mnuID3Comments_Click();
    void mnuID3Tag_Click();

    // The dialog's one tag reader.
    clsID3 ID3;

private:
    void showFileBox(bool on);
    frmMain &m;
    TrackDetails details;
    bool m_hasTrack = false;
};
