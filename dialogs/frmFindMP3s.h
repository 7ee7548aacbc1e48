#pragma once
#include "dialogs/MusicScan.h"

#include <QDialog>

class frmMain;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// "Find Music Files": collects the music files of a folder and adds each as
// a linked track, named by the order of methods the user arranges.
class frmFindMP3s : public QDialog {
    Q_OBJECT
public:
    explicit frmFindMP3s(frmMain &main, QWidget *parent = nullptr);

    QGroupBox *fraFolder, *fraTypes, *fraNaming, *fraBatch;
    QLabel *lblFolder, *lblNaming, *lblDefGenre, *lblDate, *lblInfo;
    QLineEdit *txtFolder, *txtDate, *txtBatch;
    QPushButton *cmdFolder, *cmdNUp, *cmdNDown, *cmdFind, *cmdCancel;
    QCheckBox *chkSubfolders, *chkMP3, *chkWMA, *chkCase, *chkBatch;
    QListWidget *lstNaming;
    QComboBox *cmbGenre;
    QProgressBar *pbFind;
    QStringList lsthid;   // full paths of the files to add

    void Form_Load();
    void cmdFolder_Click();
    void chkBatch_Click();
    void lstNaming_Click();
    void cmdNUp_Click();
    void cmdNDown_Click();
    void cmdFind_Click();
    // "Close": the current artist selected again so the track list shows
    // what was added, the batch menus rebuilt, the dialog closed. The close
    // box and Esc run it too.
    void cmdCancel_Click();

    void BatchText();
    void FindButton();

    // The file pattern of the ticked types ("" when none).
    QString pattern() const;
    scan::NamingOptions namingOptions() const;

protected:
    void reject() override;

private:
    frmMain &m;
};
