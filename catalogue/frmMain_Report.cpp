/*
 * Runs the HTML export dialog until it is closed.
 */
#include "catalogue/frmMain.h"
#include "report/frmHTML.h"

void frmMain::mnuFileExportHTML_Click()
{
    frmHTML dlg(*this);
    dlg.exec();
}
