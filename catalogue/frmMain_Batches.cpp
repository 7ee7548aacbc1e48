// The batch manager, opened by the main window's batches command.
#include "catalogue/frmMain.h"
#include "search/frmBatchT.h"

void frmMain::ShowBatchManager()
{
    frmBatchT f(*this);
    f.exec();
}
