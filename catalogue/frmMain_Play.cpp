// Playback in the main window: the panels a track change fills and the
// players' places.
#include "catalogue/frmMain.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>

void frmMain::StopPlay() { StopPlayIfSet(); }

void frmMain::ClearPlayers() { StopPlayers(); }

void frmMain::ShowTrackPicture(const QString &path)
{
    imgHid.LoadPicture(path);
    if (picTrack)
        img2pic(picTrack);
}

void frmMain::ClearArtistPicture()
{
    if (picArtist)
        picArtist->clear();
}

void frmMain::ShowPlayInfo()
{
    if (txtLyrics && txtLyrics->toPlainText() != txtLyricsText)
        txtLyrics->setPlainText(txtLyricsText);
    if (txtNotes && txtNotes->toPlainText() != txtNotesText)
        txtNotes->setPlainText(txtNotesText);
    // The background list takes the frame's place while it is hidden.
    const bool infoChanged = fraInfo && fraInfo->isHidden() == fraInfoVisible;
    if (fraInfo)
        fraInfo->setVisible(fraInfoVisible);
    // The layout sizes the labels to their captions (the track label ends
    // just left of the track picture) and writes them.
    if (infoChanged || (lblArtist && lblArtist->property("caption").toString() != lblArtistCaption)
        || (lblTrack && lblTrack->property("caption").toString() != lblTrackCaption))
        Form_Resize();
}

void frmMain::ShowPlayers()
{
    for (int i = 0; i < 2; ++i)
        if (WMPView[i]) {
            WMPView[i]->setVisible(i == cwmp);
            // Until the players are made the volume they will have shows.
            if (!WMP.made() && WMPView[i]->sldVolume->value() != WMP.startVolume()) {
                const QSignalBlocker quiet(WMPView[i]->sldVolume);
                WMPView[i]->sldVolume->setValue(WMP.startVolume());
            }
            WMPView[i]->refresh();
        }
}
