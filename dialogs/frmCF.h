#pragma once
#include <QDialog>

class frmMain;
class QLabel;
class QPlainTextEdit;

// "Configuration File Contents (First 32K of Data Only)": a snapshot of the
// open database's store text and the selected artist and track ids.
class frmCF : public QDialog {
    Q_OBJECT
public:
    explicit frmCF(frmMain &main, QWidget *parent = nullptr);

    QLabel *lblAIDTID;
    QPlainTextEdit *txtCF;

    void Form_Load();

private:
    frmMain &m;
};
