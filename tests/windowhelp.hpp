#pragma once
// A headless window for drawing tests: the display, a 16-colour palette,
// the colour schemes and the main window's level geometry, opened through
// Graphs as the window start-up does; and the golden-image check.

#include "base/clock.hpp"
#include "base/runctl.hpp"
#include "gui/crosshair.hpp"
#include "gui/gwin.hpp"
#include "gui/scrsave.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/pointinfo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace windowhelp {

// Packed 6-bit colours of the 16 base colours (red + 256 green + 65536 blue).
inline constexpr std::uint32_t rgb6(int r, int g, int b) { return static_cast<std::uint32_t>(r + 256 * g + 65536 * b); }
inline const std::uint32_t kBase[16] = {
    rgb6(0, 0, 0),   rgb6(0, 0, 42),   rgb6(0, 42, 0),   rgb6(0, 42, 42),  rgb6(42, 0, 0),   rgb6(42, 0, 42),
    rgb6(42, 21, 0), rgb6(48, 48, 48), rgb6(24, 24, 24), rgb6(21, 21, 63), rgb6(21, 63, 21), rgb6(21, 63, 63),
    rgb6(63, 21, 21), rgb6(63, 21, 63), rgb6(63, 63, 21), rgb6(63, 63, 63)};

inline void setpalette()
{
    for (int i = 0; i < 256; ++i) platform::canvas().setPaletteEntry(i, kBase[i % 16]);
}

// Schemes 1 and 2: HighLight white, Normal light grey, Shadow dark grey,
// Body Background light grey (1) or white (2), Body Foreground black, title
// blue on white, buttons grey with black captions.
inline void setschemes()
{
    const int one[12] = {0, 15, 7, 8, 7, 0, 1, 15, 15, 7, 8, 0};
    const int two[12] = {0, 15, 7, 8, 15, 0, 1, 15, 15, 7, 8, 0};
    for (int e = 1; e <= 11; ++e) {
        winscheme[1][static_cast<std::size_t>(e)] = one[e];
        winscheme[2][static_cast<std::size_t>(e)] = two[e];
        winscheme[3][static_cast<std::size_t>(e)] = one[e];
        winscheme[4][static_cast<std::size_t>(e)] = two[e];
    }
    curscheme = 1;
}

// The main window's level: a 3-pixel bevelled frame, the status strip of 24
// pixels at the bottom, the drawing area between a 40-pixel top band and it.
inline void setlevel(int w, int h)
{
    winlevel = 1;
    winstack = Winstack{};
    winstack.outer[1][0] = 0;
    winstack.outer[1][1] = 0;
    winstack.outer[1][2] = w - 1;
    winstack.outer[1][3] = h - 1;
    winstack.inner[1][0] = 3;
    winstack.inner[1][1] = 40;
    winstack.inner[1][2] = w - 4;
    winstack.inner[1][3] = h - 28;
    winstack.border[1] = 3;
    winstack.frametype[1] = 0;
    winstack.scheme[1] = 1;
    statusgeom.stripheight = 24;
    statwidth = w * 72 / 100;
}

// Opens a w x h window on the given display with a white background: no
// saved screen, no crosshair and no point information from before.
inline void openwindow(int w = 720, int h = 490, platform::Display d = platform::Display::headless)
{
    scrsavereset();
    crosshairreset();
    pointinforeset();
    platform::setdisplay(d);
    setclocksource(nullptr);
    winmode = 1;
    grafopen = 0;
    graphwin = Graphwin{w, h, 2};
    plotxform = Plotxform{};
    fonttable = Fonttable{};
    fontcell = Fontcell{};
    imgbuffer = Imgbuffer{};
    marginhit = 0;
    hilite = 1;
    clearinner = 0;
    setpalette();
    setschemes();
    Graphs(0, -1, "", 0, 0);
    Graphs(5, 1, "Tests", 0, 15);
    setpalette(); // the canvas keeps its palette; set again for a first window
    grafopen = 1;
    linepitch = static_cast<int>(1.4 * fontcell.height);
    lineheight = static_cast<int>(fontcell.height) + 6;
    btndepth = 3;
    setlevel(graphwin.width, graphwin.height);
}

// The display is chosen again from the environment by the next test, or by
// a program run forked from this process, as at program start.
inline void closewindow()
{
    grafopen = 0;
    platform::redecide();
    setclocksource(nullptr);
}

struct Window : ::testing::Test {
    void SetUp() override { openwindow(); }
    void TearDown() override { closewindow(); }
};

inline int px(int x, int y) { return platform::canvas().pixel(x, y); }

// The canvas against tests/golden/NAME.png; on a mismatch NAME.actual.png and
// NAME.diff.png are left in the build directory.
inline void expectgolden(const std::string& name)
{
    const platform::Imagediff d = platform::compareimage(platform::canvas().snapshot(),
                                                         std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
    EXPECT_TRUE(d.same) << d.text;
}

} // namespace windowhelp
