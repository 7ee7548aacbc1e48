#pragma once
#include <QDialog>

class frmMain;
class QFrame;
class QLabel;
class QPushButton;

// "New Database": the first steps offered over a new, empty database. Its
// buttons forward to the main window's commands and the music scan.
class frmNew : public QDialog {
    Q_OBJECT
public:
    explicit frmNew(frmMain &main, QWidget *parent = nullptr);

    // A new window, modal over the whole program, deleted when closed. The
    // caller is not held: a new database made from inside one shows another.
    static frmNew *showNew(frmMain &main);

    QLabel *lblInfo, *Image1;
    QFrame *fraDiv1, *Frame2;
    QPushButton *cmdOpen, *cmdAAdd, *cmdFindMusic, *cmdDescription, *cmdClose;

    void Form_Load();
    void cmdOpen_Click();
    void cmdAAdd_Click();
    void cmdFindMusic_Click();
    void cmdDescription_Click();
    void cmdClose_Click();

private:
    frmMain &m;
};
