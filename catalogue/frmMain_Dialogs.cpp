/*
 * Opens the main window's other dialogs. Most are modal and run on the stack until closed, while
 * the picture viewer is one modeless window kept in View, made on first use and reused.
 */
#include "catalogue/frmMain.h"
#include "dialogs/frmFile.h"
#include "dialogs/frmPic.h"
#include "dialogs/frmReplace.h"
#include "dialogs/frmRes.h"
#include "dialogs/frmView.h"

void frmMain::ShowPictureViewer(const QString &caption, const QString &path)
{
    if (!View)
        View = new frmView(this);
    View->showPicture(caption, path);
    View->show();
    View->raise();
    View->activateWindow();
}

void frmMain::UnloadView()
{
    delete View.data();
}

void frmMain::picArtist_LeftClick()
{
    frmPic f(*this);
    f.exec();
}

// Both pictures open the same dialog.
void frmMain::picTrack_LeftClick() { picArtist_LeftClick(); }

void frmMain::mnuTEdit_Click()
{
    frmFile::Show(*this);
}

void frmMain::mnuRes_Click()
{
    frmRes f(*this);
    f.exec();
}

void frmMain::mnuMFR_Click()
{
    frmReplace f(*this);
    f.exec();
}
