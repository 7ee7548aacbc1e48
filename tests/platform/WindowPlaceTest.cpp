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
