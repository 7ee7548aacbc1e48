#pragma once
#include <QDialog>

class frmMain;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "ID3 Tag Information": the file cell of the track list's highlighted row
// beside the tag of the file the current player holds. Read-only.
class frmTag : public QDialog {
    Q_OBJECT
public:
    explicit frmTag(frmMain &main, QWidget *parent = nullptr);

    // The one way the main window, the edit-track dialog and the search
    // window open it: modal over owner, unloaded when closed.
    static void showModal(frmMain &main, QWidget *owner = nullptr);

    QPlainTextEdit *txtFilename;
    QLineEdit *txtTitle, *txtArtist, *txtAlbum, *txtYear, *txtComments, *txtGenre;
    QLabel *lblTitle, *lblArtist, *lblAlbum, *lblYear, *lblComments, *lblGenre;
    QPushButton *cmdClose;

    void Form_Load();
    void cmdClose_Click();

private:
    frmMain &m;
};
