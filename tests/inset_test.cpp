// The inset plot window: its level, its button, the transform it sets and
// the pattern plot's transform it gives back.

#include "guiharness.hpp"

#include "gui/inset.hpp"
#include "plot/patplot.hpp"
#include "gui/drawhelp.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace guiharness;
using windowhelp::px;

TEST(Inset, TransformComesBackBitForBit)
{
    openmain();
    // Values such as 0.123 have no exact binary form, so a transform that was recalculated rather
    // than kept could differ in its last bits; the memcmp calls below would show that.
    plotxform = Plotxform{0.123, 4.56, -7.89, 0.1, 3.3, 88.0, 0.0};
    plotlimits = {10.5, 80.25, 0.0, 12345.678};
    const Plotxform xf = plotxform;
    const auto lim = plotlimits;
    int x1 = 200, y1 = 100, x2 = 500, y2 = 400;
    insetopen(x1, y1, x2, y2, "FWHM", 0);
    EXPECT_EQ(winlevel, 2);
    EXPECT_EQ(plotxform.leftmargin, 205.0);
    EXPECT_EQ(plotxform.bottommargin, 125.0);
    insetscale(20.0, 0.0, 60.0, 0.5, x2 - x1, y2 - y1);
    insetend();
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(std::memcmp(&plotxform, &xf, sizeof xf), 0);
    EXPECT_EQ(std::memcmp(plotlimits.data(), lim.data(), sizeof lim), 0);
    scrsave(0, 0, 0, 0, 0);
}

TEST(Inset, ButtonOrTitleBarOnly)
{
    for (int wait : {-1, 0}) {
        SCOPED_TRACE(wait);
        openmain();
        // Set afresh in each pass, because insetopen changes the four corners into those of the
        // drawing area.
        int x1 = 200, y1 = 100, x2 = 500, y2 = 400;
        insetopen(x1, y1, x2, y2, "Mixing", wait);
        // The drawing area: inside the border and title, above the strip.
        EXPECT_EQ(x1, 205);
        EXPECT_EQ(y1, 125);
        EXPECT_EQ(x2, 495);
        EXPECT_EQ(y2, 400 - 10 - 26 - 1);
        // Without a wait the level holds one entry; otherwise the OK button is the second, and
        // also the default. It starts at row 368, below the drawing area's last row, 363.
        EXPECT_EQ(winstack.lastentry[2] - levelbase(2), wait < 0 ? 1 : 2);
        if (wait >= 0) {
            const Ctrlentry& ok = ctrltable[levelbase(2) + 2];
            EXPECT_EQ(ok.x2 - ok.x1, 70);
            EXPECT_EQ(ok.y1, 400 - 10 - 20 - 2);
            EXPECT_EQ(winstack.deffocus[2], 2);
        }
        insetend();
        scrsave(0, 0, 0, 0, 0);
    }
}

TEST(Inset, WorldLinesFromTheCorner)
{
    openmain();
    int x1 = 200, y1 = 100, x2 = 500, y2 = 400;
    insetopen(x1, y1, x2, y2, "FWHM", -1);
    // 10 units over 200 columns and 5 over 100 rows put the line's end at column 205 + 200 and 100
    // rows above the bottom.
    insetscale(0.0, 0.0, 10.0, 5.0, 200, 100);
    worldline(0.0, 0.0, 10.0, 5.0, 4);
    const int bottom = winstack.inner[2][3];
    EXPECT_EQ(px(205, bottom), 4);
    EXPECT_EQ(px(405, bottom - 100), 4);
    EXPECT_NE(px(204, bottom), 4);
    insetend();
    scrsave(0, 0, 0, 0, 0);
}
