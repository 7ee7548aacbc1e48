#include "catalogue/Layout.h"

namespace layout {

namespace {
// A control refuses a negative width or height and keeps what it had.
void setSize(float &field, float value)
{
    if (value >= 0)
        field = value;
}
} // namespace

Geometry designGeometry()
{
    Geometry g;
    g.lvArtist = {0, 0, 5640, 3000};
    g.lvTrack = {5640, 0, 5640, 3000};
    g.lvBG = {5640, 0, 5640, 3000};
    g.fraPics = {0, 3000, 5640, 2775};
    g.picArtist = {120, 240, 1812, 1812};
    g.picTrack = {3705, 240, 1812, 1812};
    g.lblArtist = {2052, 600, 1500, 480};
    g.lblTrack = {2085, 1320, 1500, 480};
    g.lblWebsite = {120, 2280, 1080, 255};
    g.txtWebsite = {1200, 2280, 3825, 285};
    g.cmdGo = {5145, 2160, 375, 375};
    g.fraInfo = {5640, 3000, 5640, 2775};
    g.lblLyrics = {120, 360, 1200, 255};
    g.lblNotes = {2940, 360, 1200, 255};
    g.txtLyrics = {120, 720, 2700, 1755};
    g.txtNotes = {2940, 720, 2580, 1755};
    g.cmbPlayBatch = {5640, 0, 2568, 315};
    g.cmdBOO = {8208, 0, 252, 252};
    g.txtQSearch = {8460, 0, 2820, 315};
    g.WMP0 = {0, 6000, 11280, 675};
    g.WMP1 = {0, 6000, 11280, 675};
    g.PB = {0, 6660, 11280, 240};
    g.lvBGVisible = true;
    return g;
}

Geometry formResize(const Inputs &in, const Geometry &old)
{
    Geometry g = old;
    const float W = in.W, H = in.H, T = in.T;
    const float P = g.WMP0.height;
    const float F = g.fraPics.height;

    // Artist list.
    g.lvArtist.top = T;
    setSize(g.lvArtist.height, H - (P + T + F));
    setSize(g.lvArtist.width, W / 2);

    // Background list, horizontal.
    g.lvBG.left = g.lvArtist.width;
    setSize(g.lvBG.width, W / 2);

    // Toolbar strip: from the batch chooser's left edge to the right edge,
    // half for the chooser with its button and half for the quick search.
    setSize(g.txtQSearch.width, (W - g.cmbPlayBatch.left) / 2);
    g.txtQSearch.left = g.cmbPlayBatch.left + g.txtQSearch.width;
    setSize(g.cmbPlayBatch.width, g.txtQSearch.width - g.cmdBOO.width);
    g.cmdBOO.left = g.cmbPlayBatch.left + g.cmbPlayBatch.width;

    // Track list.
    g.lvTrack.top = T;
    g.lvTrack.left = g.lvArtist.width;
    setSize(g.lvTrack.height, (H - P) / 2);
    setSize(g.lvTrack.width, W / 2);

    // Background list, vertical: the whole right half without the track
    // list, the information frame's place without the frame.
    if (!in.trackListVisible) {
        g.lvBG.top = T;
        setSize(g.lvBG.height, H - P - T);
        g.lvBGVisible = true;
    } else if (in.infoVisible) {
        g.lvBGVisible = false;
    } else {
        g.lvBGVisible = true;
        g.lvBG.top = T + g.lvTrack.height;
        setSize(g.lvBG.height, (H - P) / 2 - T);
    }

    // Picture frame.
    g.fraPics.top = g.lvArtist.height + T;
    setSize(g.fraPics.width, W / 2);

    // Track-information frame.
    g.fraInfo.left = g.lvArtist.width;
    setSize(g.fraInfo.width, W / 2);
    setSize(g.fraInfo.height, (H - P) / 2 - T);
    g.fraInfo.top = g.lvTrack.height + T;

    // Players, one over the other at the left edge.
    setSize(g.WMP0.width, W);
    g.WMP0.top = H - P;
    setSize(g.WMP1.width, g.WMP0.width);
    g.WMP1.top = g.WMP0.top;

    // Inside the picture frame.
    g.picTrack.left = g.fraPics.width - 1935;
    g.lblArtist.left = g.picArtist.left + g.picArtist.width + 120;
    g.lblTrack.left = g.picTrack.left - g.lblTrack.width - 120;
    setSize(g.txtWebsite.width, g.fraPics.width - (g.txtWebsite.left + 615));
    g.cmdGo.left = g.fraPics.width - 495;

    // Inside the track-information frame.
    setSize(g.txtLyrics.height, g.fraInfo.height - 1020);
    setSize(g.txtNotes.height, g.fraInfo.height - 1020);
    setSize(g.txtLyrics.width, g.fraInfo.width / 2 - 120);
    g.txtNotes.left = g.fraInfo.width - g.txtLyrics.width;
    g.lblNotes.left = g.txtNotes.left;
    setSize(g.txtNotes.width, g.fraInfo.width / 2 - 240);

    // Progress bar along the bottom.
    g.PB.top = H - g.PB.height;
    setSize(g.PB.width, W);
    return g;
}

} // namespace layout
