/*
 * Opens the MP3 finder, an add-track dialog for the shown artist, and the tag dialog for the
 * highlighted track.
 */
#include "catalogue/frmMain.h"
#include "platform/Format.h"

#include "dialogs/frmFindMP3s.h"
#include "dialogs/frmTag.h"
#include "dialogs/frmTrack.h"

void frmMain::mnuToolsFind_Click()
{
    // Modal without an owner, as the new-database window also opens it.
    frmFindMP3s dlg(*this);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.exec();
}

void frmMain::mnuTAdd_Click()
{
    const QString aid = shownArtist();
    const int row = lvArtist.find(SIAID, aid);
    // With no artist shown, or one missing from the list, nothing opens.
    if (aid.isEmpty() || row < 0)
        return;
    frmTrack dlg(*this, aid, this);
    dlg.EditMode = false;
    dlg.setWindowTitle(fmt::shortCaption(QStringLiteral("Add Track for the Artist '") + lvArtist.text(row) + u'\''));
    dlg.exec();
    // These run however the dialog closed, so Changed is set even on cancel.
    MenuCheck();
    Changed = true;
}

void frmMain::mnuTag_Click()
{
    if (shownArtist().isEmpty() || HighlightedRow(lvTrack) < 0)
        return;
    frmTag::showModal(*this, this);
}
