#include <gtest/gtest.h>

#include "catalogue/Layout.h"

using layout::Geometry;
using layout::Inputs;
using layout::Rect;

namespace {

// The window's design with the measured sizes the rules read.
Geometry design()
{
    Geometry g = layout::designGeometry();
    g.WMP0.height = g.WMP1.height = 675;
    g.lblTrack.width = 900;
    g.PB.height = 240;
    return g;
}

Inputs size(float W, float H, bool trackList, bool info)
{
    Inputs in;
    in.W = W;
    in.H = H;
    in.T = 390;
    in.trackListVisible = trackList;
    in.infoVisible = info;
    return in;
}

} // namespace

// A 12,000 x 8,000 twip window, toolbar 390, players 675, picture frame 2,775.
TEST(LayoutTest, PlacesEveryControlForTheWindowSize)
{
    const Geometry g = layout::formResize(size(12000, 8000, true, true), design());

    EXPECT_EQ(g.lvArtist, (Rect{0, 390, 6000, 4160}));
    EXPECT_EQ(g.lvTrack, (Rect{6000, 390, 6000, 3662.5f}));
    EXPECT_EQ(g.fraPics, (Rect{0, 4550, 6000, 2775}));
    EXPECT_EQ(g.fraInfo, (Rect{6000, 4052.5f, 6000, 3272.5f}));
    EXPECT_EQ(g.WMP0, (Rect{0, 7325, 12000, 675}));
    EXPECT_EQ(g.WMP1, g.WMP0);
    EXPECT_EQ(g.PB, (Rect{0, 7760, 12000, 240}));

    // Toolbar row: half of the space right of the chooser each.
    EXPECT_EQ(g.cmbPlayBatch.left, 5640);
    EXPECT_EQ(g.cmbPlayBatch.width, 2928);
    EXPECT_EQ(g.cmdBOO.left, 8568);
    EXPECT_EQ(g.txtQSearch.left, 8820);
    EXPECT_EQ(g.txtQSearch.width, 3180);

    // Inside the picture frame.
    EXPECT_EQ(g.picTrack.left, 4065);
    EXPECT_EQ(g.lblArtist.left, 2052);
    EXPECT_EQ(g.lblTrack.left, 4065 - 900 - 120);
    EXPECT_EQ(g.txtWebsite.width, 4185);
    EXPECT_EQ(g.cmdGo.left, 5505);

    // Inside the information frame: lyrics left, notes right, 120 apart.
    EXPECT_EQ(g.txtLyrics, (Rect{120, 720, 2880, 2252.5f}));
    EXPECT_EQ(g.txtNotes, (Rect{3120, 720, 2760, 2252.5f}));
    EXPECT_EQ(g.lblNotes.left, 3120);
    EXPECT_EQ(g.lblLyrics.left, 120);
}

TEST(LayoutTest, BackgroundListTakesWhatTheTrackSideLeavesFree)
{
    struct Case {
        bool trackList, info;
        bool visible;
        float top, height;
    };
    const Case cases[] = {
        {false, false, true, 390, 6935},      // the whole right half
        {false, true, true, 390, 6935},
        {true, false, true, 4052.5f, 3272.5f}, // the information frame's place
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackList << c.info);
        const Geometry g = layout::formResize(size(12000, 8000, c.trackList, c.info), design());
        EXPECT_EQ(g.lvBGVisible, c.visible);
        EXPECT_EQ(g.lvBG, (Rect{6000, c.top, 6000, c.height}));
    }
    EXPECT_FALSE(layout::formResize(size(12000, 8000, true, true), design()).lvBGVisible);
}

TEST(LayoutTest, FractionsPassOn)
{
    const Geometry g = layout::formResize(size(12001, 8001, true, true), design());
    EXPECT_EQ(g.lvArtist.width, 6000.5f);
    EXPECT_EQ(g.lvTrack.height, 3663.0f);
    EXPECT_EQ(g.txtQSearch.width, 3180.5f);
    EXPECT_EQ(g.fraInfo.width / 2 - 120, g.txtLyrics.width);
}

TEST(LayoutTest, SizesBelowZeroKeepTheOldValue)
{
    const Geometry before = layout::formResize(size(12000, 8000, true, false), design());

    // Just taller than toolbar, players and picture frame: a near-empty list.
    Geometry g = layout::formResize(size(12000, 3850, true, false), before);
    EXPECT_EQ(g.lvArtist.height, 10);
    EXPECT_EQ(g.fraPics.top, 400);

    // Smaller: the artist list keeps its last height; the rest still moves.
    const Geometry justAbove = g;
    g = layout::formResize(size(12000, 3000, true, false), g);
    EXPECT_EQ(g.lvArtist.height, 10);
    EXPECT_EQ(g.fraPics.top, 400);
    EXPECT_EQ(g.WMP0.top, 2325);
    EXPECT_EQ(g.lvTrack.height, 1162.5f);
    EXPECT_EQ(g.fraInfo.height, 772.5f);
    EXPECT_EQ(g.txtLyrics.height, justAbove.txtLyrics.height);   // 772.5 - 1020 < 0

    // A window narrower than the chooser's left edge: the toolbar row keeps
    // its widths, and the positions follow the kept values.
    g = layout::formResize(size(4000, 8000, true, false), before);
    EXPECT_EQ(g.txtQSearch.width, before.txtQSearch.width);
    EXPECT_EQ(g.txtQSearch.left, 5640 + before.txtQSearch.width);
    EXPECT_EQ(g.cmbPlayBatch.width, before.txtQSearch.width - 252);
    EXPECT_EQ(g.lvArtist.width, 2000);
    EXPECT_EQ(g.txtWebsite.width, 185);
    EXPECT_EQ(g.cmdGo.left, 1505);

    // Narrower still: the website box keeps its width.
    const Geometry tiny = layout::formResize(size(3000, 8000, true, false), g);
    EXPECT_EQ(tiny.txtWebsite.width, 185);
    EXPECT_EQ(tiny.picTrack.left, 1500 - 1935);   // positions may go negative
}

TEST(LayoutTest, WideningSplitsTheAddedWidthOnTheToolbarRow)
{
    const Geometry a = layout::formResize(size(12000, 8000, true, false), design());
    const Geometry b = layout::formResize(size(13000, 8000, true, false), a);
    EXPECT_EQ(b.cmbPlayBatch.left, a.cmbPlayBatch.left);
    EXPECT_EQ(b.cmbPlayBatch.width - a.cmbPlayBatch.width, 500);
    EXPECT_EQ(b.txtQSearch.width - a.txtQSearch.width, 500);
    EXPECT_EQ(b.cmdBOO.left - a.cmdBOO.left, 500);
    EXPECT_EQ(b.cmdBOO.left, b.cmbPlayBatch.left + b.cmbPlayBatch.width);
    EXPECT_EQ(b.txtQSearch.left, b.cmdBOO.left + b.cmdBOO.width);
}

TEST(LayoutTest, PlayersStayOnTopOfEachOther)
{
    Geometry g = design();
    for (const float W : {12000.f, 9000.f, 300.f, 15000.f}) {
        for (const float H : {8000.f, 500.f, 12000.f}) {
            g = layout::formResize(size(W, H, true, false), g);
            EXPECT_EQ(g.WMP0, g.WMP1);
            EXPECT_EQ(g.WMP0.left, 0);
            EXPECT_EQ(g.fraPics.height, 2775);   // the layout never changes F
        }
    }
}
