// The main window's side of the options dialog, the new-database window
// and the store contents view.
#include "catalogue/frmMain.h"
#include "dialogs/frmCF.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmOptions.h"

void frmMain::mnuOptions_Click()
{
    frmOptions dlg(*this, this);
    dlg.exec();
}

void frmMain::mnuFileCF_Click()
{
    frmCF dlg(*this, this);
    dlg.exec();
}

void frmMain::ShowNewDatabaseWindow()
{
    frmNew::showNew(*this);
}
