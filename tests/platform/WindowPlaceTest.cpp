#include <gtest/gtest.h>

#include "platform/WindowPlace.h"

// The rectangle: centred on the opener, then inside the screen's room.
TEST(WindowPlace, CentredOnTheOpenerAndWholeOnTheScreen)
{
    const QRect screen(0, 30, 1280, 994);   // a panel along the top
    const struct {
        const char *what;
        QSize frame;
        QRect opener, placed;
    } cases[] = {
        {"centred", {400, 300}, {100, 100, 800, 600}, {300, 250, 400, 300}},
        {"opener in the bottom-right corner", {640, 520}, {900, 700, 800, 600}, {640, 504, 640, 520}},
        {"opener off the top-left", {640, 520}, {-500, -400, 600, 500}, {0, 30, 640, 520}},
        {"larger than the screen", {1400, 1100}, {100, 100, 800, 600}, {0, 30, 1280, 994}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowplace::centredOn(c.frame, c.opener, screen), c.placed) << c.what;
}

// A place kept from an earlier run: on the screen that holds most of it,
// inside that screen's room; the primary screen's when no screen holds any.
TEST(WindowPlace, BackOnTheScreenThatHoldsMostOfIt)
{
    const QRect primary(0, 30, 1280, 994);
    const QRect right(1280, 0, 1920, 1080);   // a second screen to the right
    const struct {
        const char *what;
        QRect kept;
        QList<QRect> screens;
        QRect placed;
    } cases[] = {
        {"wholly on the primary screen", {10, 60, 1260, 900}, {primary, right}, {10, 60, 1260, 900}},
        {"wholly on the second screen", {1400, 100, 800, 600}, {primary, right}, {1400, 100, 800, 600}},
        {"mostly on the second screen", {1100, 100, 800, 600}, {primary, right}, {1280, 100, 800, 600}},
        {"the second screen gone", {1400, 100, 800, 600}, {primary}, {480, 100, 800, 600}},
        {"larger than the screen there is", {1400, 0, 1900, 1080}, {primary}, {0, 30, 1280, 994}},
        {"above the panel", {100, 0, 800, 600}, {primary}, {100, 30, 800, 600}},
        {"off the top-left", {-900, -700, 800, 600}, {primary, right}, {0, 30, 800, 600}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowplace::backOnScreen(c.kept, c.screens), c.placed) << c.what;
}
