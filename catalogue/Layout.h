#pragma once

// The main window's layout as one pure function: from the window's inner
// size and the measured heights of the toolbar, the first player and the
// picture frame to the geometry of every control it places. All values are
// twips (15 to a pixel at 96 dpi) held as single-precision numbers, so
// fractions pass on as they come. Controls inside the picture frame and the
// track-information frame are in frame coordinates.
namespace layout {

constexpr float TwipsPerPixel = 15.0f;

struct Rect {
    float left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect &) const = default;
};

// The geometry the layout reads and writes. Values it never sets stay as
// the window's design gave them.
struct Geometry {
    Rect lvArtist, lvTrack, lvBG;
    Rect fraPics, picArtist, picTrack, lblArtist, lblTrack, lblWebsite, txtWebsite, cmdGo;
    Rect fraInfo, lblLyrics, lblNotes, txtLyrics, txtNotes;
    Rect cmbPlayBatch, cmdBOO, txtQSearch;
    Rect WMP0, WMP1, PB;
    bool lvBGVisible = true;
    bool operator==(const Geometry &) const = default;
};

// The window's design: the fixed positions and sizes the rules rely on.
Geometry designGeometry();

struct Inputs {
    float W = 0, H = 0;   // inner width and height of the window
    float T = 0;          // height of the toolbar
    bool trackListVisible = false;
    bool infoVisible = false;
};

// The new geometry from the old. A width or height that comes out below
// zero is refused by its control, which keeps its old value; later rules
// read the kept value and every other rule still applies. The first
// player's height P and the picture frame's height F are read from old
// (WMP0.height, fraPics.height); the layout never changes them.
Geometry formResize(const Inputs &in, const Geometry &old);

} // namespace layout
