#pragma once
#include "dialogs/FilenameEdit.h"

#include <QDialog>

class frmMain;
class ListView;
class QLabel;
class QLineEdit;
class QPushButton;

// "Multiple Filename Edit": the path of every track whose music file is
// linked, a find-and-replace over them all, in-place editing with F2, and OK,
// which checks every file and writes the paths back. Modal.
class frmReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmReplace(frmMain &main);

    FilenameEdit edit;
    QLabel *lblInfo = nullptr;
    ListView *lstReplace = nullptr;   // shows edit.lstReplace
    QLabel *lblReplace = nullptr, *lblWith = nullptr;
    QLineEdit *txtReplace = nullptr, *txtWith = nullptr;
    QPushButton *cmdReplace = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;

    void Form_Load();
    void lstReplace_ItemClick();
    void lstReplace_KeyDown(int KeyCode);
    void cmdReplace_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    frmMain &m;
};
