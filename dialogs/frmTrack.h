#pragma once
#include <QDialog>

class frmMain;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds tracks one at a time to the artist the main window's track list
// shows: a name suggested from the file's tag or name, the file linked or
// held for embedding, genre, date and notes from the tag.
class frmTrack : public QDialog {
    Q_OBJECT
public:
    // aid: the artist the tracks are added to.
    frmTrack(frmMain &main, const QString &aid, QWidget *parent = nullptr);

    QLabel *lblTrack, *lblFile;
    QLineEdit *txtTrack, *txtFile;
    QPushButton *cmdFile, *cmdAdd, *cmdAddClose, *cmdClose;
    QCheckBox *chkEmbedT;
    bool EditMode = false;   // set by the opener; the dialog never reads it

    void Form_Load();
    void cmdFile_Click();
    void txtFile_Change();
    void txtTrack_Change();
    // Stores the track the dialog describes; Terminate closes the dialog
    // afterwards, otherwise it is cleared for the next track.
    void AddTrack(bool Terminate);
    void cmdAdd_Click() { AddTrack(false); }
    void cmdAddClose_Click() { AddTrack(true); }
    void cmdClose_Click();

    // The name a file box text suggests without its tag: the text between
    // the last "/" and the last "."; empty when there is no "." after it.
    static QString NameFromPath(const QString &path);

private:
    frmMain &m;
    QString m_aid;
};
