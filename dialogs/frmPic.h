#pragma once
#include "dialogs/PicturesEdit.h"

#include <QDialog>

class frmMain;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Artist/Track Pictures": the picture of the selected artist and, when a
// track is selected, of that track. Each side is kept (its embedded picture
// stays unless the user picks another file) or editable (OK stores what its
// path box and embed box say). Opened modally by a left click on either
// picture of the main window.
class frmPic : public QDialog {
    Q_OBJECT
public:
    explicit frmPic(frmMain &main);

    QGroupBox *fraPicture = nullptr, *fraTrack = nullptr;
    QLabel *picArtist = nullptr, *picTrack = nullptr;
    QLineEdit *txtArtist = nullptr, *txtTrack = nullptr;
    QPushButton *cmdArtist = nullptr, *cmdTrack = nullptr;
    QCheckBox *chkAEmbed = nullptr, *chkTEmbed = nullptr;
    QPushButton *cmdAReset = nullptr, *cmdTReset = nullptr;
    QLabel *lblAEmbedded = nullptr, *lblTEmbedded = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

    void Form_Load();
    void cmdArtist_Click();
    void cmdTrack_Click();
    void cmdAReset_Click();
    void cmdTReset_Click();
    void txtArtist_Change();
    void txtTrack_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Whether a side is editable (its path box shown) and, for the track
    // side, enabled.
    bool editable(PicturesEdit::Side s) const;

private:
    struct SideControls {
        QLabel *pic;
        QLineEdit *txt;
        QCheckBox *chk;
        QLabel *lblEmbedded;
        const char *what;    // "artist" or "track"
    };
    SideControls side(PicturesEdit::Side s) const;
    void loadSide(PicturesEdit::Side s);
    void setEditable(PicturesEdit::Side s, bool on);
    void chooseFile(PicturesEdit::Side s);
    void reset(PicturesEdit::Side s);
    void preview(PicturesEdit::Side s);
    bool trackSide() const;

    frmMain &m;
    PicturesEdit edit;
};
