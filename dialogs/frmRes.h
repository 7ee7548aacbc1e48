#pragma once
#include "catalogue/ReportList.h"
#include "dialogs/ResourceList.h"

#include <QDialog>

class frmMain;
class ListView;
class QCheckBox;
class QLabel;
class QPushButton;

// "Resources in Database": every object inside the database file or waiting
// to be embedded, with a preview of pictures, the picture viewer and an
// export of any row. Modal; changes nothing in the catalogue.
class frmRes : public QDialog {
    Q_OBJECT
public:
    explicit frmRes(frmMain &main);

    // Columns "Resname" (shown), "Src" and "AT" (hidden).
    ReportList rows{{QStringLiteral("Resname"), QStringLiteral("Src"), QStringLiteral("AT")}};
    ListView *lstRes = nullptr;
    QCheckBox *chkLN = nullptr;
    QLabel *picRes = nullptr;
    QPushButton *cmdExport = nullptr, *cmdOK = nullptr;

    void Form_Load();
    void chkLN_Click();
    void lstRes_ItemClick();
    void picRes_Click();
    void cmdExport_Click();
    void cmdOK_Click();

    // The row of the list at r.
    ResourceList::Row row(int r) const;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    frmMain &m;
    ResourceList res;
};
