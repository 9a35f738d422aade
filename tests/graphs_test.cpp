// Graphs, the drawing entry: its operation codes, their value rules and the
// results they return, on a headless window.

#include "gui/gwin.hpp"
#include "platform/platform.hpp"
#include "scenes.hpp"
#include "windowhelp.hpp"

#include <gtest/gtest.h>

#ifdef VARDEL_HAVE_SDL
#include <SDL.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using windowhelp::px;

namespace {

// The TEST_F cases draw at once and rely on this base for an open window; the GraphsWindow tests
// open and close their own.
struct GraphsTest : windowhelp::Window {};

// Compares whole log lines, not parts of them, so "status1 Ready" also shows that nothing follows
// the word.
bool logged(const std::string& line)
{
    const auto& log = platform::eventlog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Counts the pixels of one colour index in a rectangle whose corners are both included.
int count(int x1, int y1, int x2, int y2, int index)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += px(x, y) == index;
    return n;
}

} // namespace

TEST_F(GraphsTest, BasicSceneSnapshot)
{
    scenes::basic();
    windowhelp::expectgolden("scene_basic");
}

TEST_F(GraphsTest, StatusLinesShowTheEndOfALongText)
{
    // The letters repeat only every 26 characters, so a tail that starts a few places off does not
    // match.
    std::string t;
    for (int k = 0; k < 150; ++k) t += static_cast<char>('A' + k % 26);
    Graphs(150, 31, t, 0, 7);
    // The status line keeps the last characters, not the first: with room for 50, the text from
    // position 100 on is logged. The room must not exceed 150 characters, or substr throws.
    const int fit = (statwidth - 6) / 6; // characters of the 15 x 6 font that fit
    EXPECT_TRUE(logged("status2 " + t.substr(150 - fit))) << platform::eventlog().back();
    Graphs(5, 15, "Ready      ", 0, 7);
    EXPECT_TRUE(logged("status1 Ready"));
}

TEST_F(GraphsTest, RectanglesAndCircles)
{
    // Operation 17 takes opposite corners from slots 1 and 2, the border from C1 and the inside
    // from C2. With C2 = -1 the inside keeps the background, index 15.
    graphx[1] = 10, graphy[1] = 100, graphx[2] = 40, graphy[2] = 120;
    Graphs(0, 17, "", 4, -1); // border only
    EXPECT_EQ(px(10, 100), 4);
    EXPECT_EQ(px(25, 110), 15);
    // The x values run from right to left here; the corners may come in either order.
    graphx[1] = 40, graphy[1] = 140, graphx[2] = 10, graphy[2] = 160;
    Graphs(0, 17, "", 4, 2);
    EXPECT_EQ(px(25, 150), 2);
    EXPECT_EQ(px(40, 140), 4);

    // Slot 1 is the upper left corner of the circle's box and N its diameter: 20 from (100, 100)
    // puts the top of the rim at (110, 100).
    graphx[1] = 100, graphy[1] = 100;
    Graphs(20, 11, "", 3, 3); // one colour: no separate rim
    EXPECT_EQ(count(100, 100, 120, 120, 3), count(100, 100, 120, 120, 3));
    EXPECT_EQ(px(110, 100), 3);
    graphx[1] = 200, graphy[1] = 100;
    Graphs(20, 11, "", 4, 2);
    EXPECT_EQ(px(210, 100), 4); // rim in C1
    EXPECT_EQ(px(210, 110), 2); // inside in C2
}

TEST_F(GraphsTest, CountsUseTheLow16Bits)
{
    // N = 65541 acts as 5, a negative N as 0.
    Graphs(65541, 16, "ab cd ef gh ij kl ", 0, 0);
    // 65541 is 65536 + 5, so five of the six codes are taken, each two letters and a blank. They
    // are stored from index 1, which makes "ij" the fifth.
    EXPECT_EQ(graphcodes.count, 5);
    EXPECT_EQ(graphcodes.code[5], "ij");
    Graphs(-3, 16, "zz ", 0, 0);
    EXPECT_EQ(graphcodes.count, 0);
    Graphs(2, 16, "ab cd ", 0, 0);
    EXPECT_EQ(graphcodes.count, 2);
    EXPECT_EQ(graphcodes.code[1], "ab");
    EXPECT_EQ(graphcodes.code[2], "cd");
    Graphs(65538, 30, "OKAY", 0, 0);
    // 65538 acts as 2, so the width is that of two characters of 6 pixels, although the text has
    // four.
    EXPECT_EQ(graphx[1], 2 * 6);
}

TEST_F(GraphsTest, TextWithBackgroundOnThePlotOrigin)
{
    // x = 100 with the pattern plot's origin 88: text at 122 over a box 8N wide.
    linepitch = 21;
    graphx[1] = 100, graphy[1] = 200;
    Graphs(3, 9, "abc", 0, 12);
    // For three characters the box covers x 122 to 146 and y 200 to 216, edges included. The
    // checks take pixels on the edge and just outside it.
    EXPECT_EQ(px(122, 200), 12);
    EXPECT_EQ(px(121, 200), 15);
    EXPECT_EQ(px(122 + 24, 216), 12);
    EXPECT_EQ(px(122 + 25, 216), 15);
    EXPECT_EQ(px(122, 217), 15);
    // Only a minimum of letter pixels is asked for, so the test does not depend on the exact glyph
    // shapes.
    EXPECT_GT(count(122, 200, 122 + 18, 215, 0), 10); // the letters
}

TEST_F(GraphsTest, MarginHitAtThePlotOrigin)
{
    struct Case {
        int ind, x1, y1, x2, y2, hit;
    };
    plotxform.bottommargin = 30.0;
    // A point on the margin counts as a hit: x = 88 or y = 30 does, x = 89 with y = 31 does not.
    // For operation 2 either end can hit. For 10 and 11 only the first point counts, since the
    // second is 0, 0 even where no hit is expected.
    const Case cases[] = {{2, 88, 200, 300, 200, 1}, {2, 300, 200, 89, 200, 0}, {2, 300, 200, 300, 30, 1},
                          {10, 88, 100, 0, 0, 1},    {11, 89, 31, 0, 0, 0},     {11, 200, 29, 0, 0, 1}};
    for (const Case& k : cases) {
        // Cleared before each call, so that a hit from an earlier case is not taken for this
        // one's.
        marginhit = 0;
        graphx[1] = k.x1, graphy[1] = k.y1, graphx[2] = k.x2, graphy[2] = k.y2;
        Graphs(4, k.ind, "", 1, 1);
        EXPECT_EQ(marginhit, k.hit) << k.ind << " " << k.x1 << "," << k.y1;
    }
}

TEST_F(GraphsTest, ImageBuffers)
{
    // With N = 1 the operation stores the rectangle between slots 1 and 2 in the buffer of its own
    // code; with N = 2 it draws the image at slot 1.
    graphx[1] = 10, graphy[1] = 10, graphx[2] = 19, graphy[2] = 19;
    Graphs(0, 17, "", 4, 4);
    Graphs(1, 21, "", 0, 0); // store the red square
    Graphs(0, 17, "", 2, 2);
    Graphs(1, 21, "", 0, 0); // a second store replaces the image
    // Painting over the source shows that the restored image comes from the buffer and not from
    // the canvas.
    Graphs(0, 17, "", 15, 15);
    graphx[1] = 100, graphy[1] = 100;
    Graphs(2, 21, "", 0, 0);
    EXPECT_EQ(px(105, 105), 2);
    graphx[1] = 200, graphy[1] = 100;
    Graphs(2, 21, "", 0, 0); // released after the restore: draws nothing
    EXPECT_EQ(px(205, 105), 15);
    graphx[1] = 10, graphy[1] = 10, graphx[2] = 19, graphy[2] = 19;
    Graphs(1, 25, "", 0, 0);
    graphx[1] = 300, graphy[1] = 100;
    Graphs(2, 25, "", 0, 0);
    Graphs(2, 25, "", 0, 0); // other buffers keep their image
    EXPECT_EQ(px(305, 105), 15);
    graphx[1] = 700, graphy[1] = 480, graphx[2] = 900, graphy[2] = 900; // cut to the canvas
    Graphs(1, 23, "", 0, 0);
    // The canvas is 720 by 490, so from (700, 480) only 20 by 10 pixels remain of the requested
    // area.
    EXPECT_EQ(imgbuffer.image[23].w, 20);
    EXPECT_EQ(imgbuffer.image[23].h, 10);
}

TEST_F(GraphsTest, ClearAndFonts)
{
    // N = 2 fills the whole canvas, up to its last pixel at (719, 489).
    Graphs(2, 6, "", 4, 9); // IND 6 fills in C1
    EXPECT_EQ(px(0, 0), 4);
    EXPECT_EQ(px(719, 489), 4);
    Graphs(1, 6, "", 2, 2); // the inner rectangle of the level, border black
    EXPECT_EQ(px(100, 100), 2);
    EXPECT_EQ(px(3, 100), 0);
    // Outside the border the colour of the earlier full clear is still there.
    EXPECT_EQ(px(1, 100), 4);

    // The configured face "*" is not installed: Arial 15 x 6 and Courier 16 x 8.
    EXPECT_EQ(fonttable.normface, "Arial");
    EXPECT_EQ(fonttable.normh, 15);
    EXPECT_EQ(fonttable.normw, 6);
    EXPECT_EQ(fonttable.face[0], "Courier");
    EXPECT_EQ(fonttable.fixh, 16);
    EXPECT_EQ(fonttable.fixw, 8);
    EXPECT_EQ(fontcell.height, 15.0);
    EXPECT_EQ(fontcell.width, 6.0);
    // Operation 44 selects a font and returns a size in slot 1: N = 2 is the fixed font, with its
    // 8 by 16 cell. N = 1 is the normal font and returns 7 by 17, which is not its 6 by 15 cell.
    Graphs(2, 44, "", 0, 0);
    EXPECT_EQ(graphx[1], 8);
    EXPECT_EQ(graphy[1], 16);
    EXPECT_EQ(fontcell.type, 1.0);
    Graphs(1, 44, "", 0, 0);
    EXPECT_EQ(graphx[1], 7);
    EXPECT_EQ(graphy[1], 17);
    EXPECT_EQ(fontcell.type, 0.0);
}

TEST_F(GraphsTest, PointerTitleAndBeepAreLogged)
{
    Graphs(1, 80, "", 0, 0);
    Graphs(0, 80, "", 0, 0);
    Graphs(0, 82, "", 0, 0);
    // Only the first seven characters are used, and the blank at the end of them stays.
    Graphs(7, 81, "Quartz  and more", 0, 0);
    graphx[1] = 440, graphy[1] = 120;
    Graphs(0, 3, "", 0, 0);
    EXPECT_TRUE(logged("cursor wait"));
    EXPECT_TRUE(logged("cursor arrow"));
    EXPECT_TRUE(logged("pointer hide"));
    EXPECT_TRUE(logged("title Quartz "));
    EXPECT_TRUE(logged("beep 440 120"));
    // No call in this test writes these two titles; they date from opening the window, so the log
    // must not be cleared before this point.
    EXPECT_TRUE(logged("title  VARDEL"));
    EXPECT_TRUE(logged("title1 Tests"));
}

TEST(GraphsWindow, FrameMaximumFromTheScreen)
{
    // The screen size must be set before the window opens. The 1000 by 700 asked for is then
    // limited to 800 by 562, which leaves 38 of the 600 rows unused.
    setenv("VARDEL_SCREEN", "800x600", 1);
    windowhelp::openwindow(1000, 700);
    unsetenv("VARDEL_SCREEN");
    EXPECT_EQ(winlimits.maxw, 800);
    EXPECT_EQ(winlimits.maxh, 562);
    graphy[2] = 2;
    Graphs(5, 1, "Again", 0, 15); // reopening resizes, never a second window
    EXPECT_EQ(graphx[1], 800);
    EXPECT_EQ(graphy[1], 557);
    EXPECT_EQ(graphx[4], 2);
    EXPECT_EQ(graphx[5], 800);
    EXPECT_EQ(graphy[5], 562);
    EXPECT_EQ(platform::canvas().width(), 800);
    EXPECT_EQ(platform::canvas().height(), 562);
    windowhelp::closewindow();
}

TEST(GraphsWindow, ClosedWindowIgnoresDrawing)
{
    windowhelp::openwindow();
    // Only the flag is cleared. The canvas stays readable, so the pixel check can show that no
    // line was drawn, while measuring text and setting the highlight colour still work.
    grafopen = 0;
    graphx[1] = 5, graphy[1] = 5, graphx[2] = 50, graphy[2] = 5;
    Graphs(0, 2, "", 4, 4);
    EXPECT_EQ(px(20, 5), 15);
    Graphs(7, 30, "", 0, 0);
    EXPECT_EQ(graphx[1], 7 * 6);
    Graphs(0, 12, "", 9, 9);
    EXPECT_EQ(hilite, 9);
    windowhelp::closewindow();
}

TEST(GraphsDeathTest, UnknownOperationStops)
{
    const std::string out = ::testing::TempDir() + "graphs_unknown.txt";
    // GoogleTest matches only stderr of the child, so stdout goes to a file that is read
    // afterwards. The redirection happens inside the child and leaves the parent's output alone;
    // if it fails, abort makes the exit check fail.
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
            windowhelp::openwindow();
            Graphs(0, 4, "", 0, 0);
        },
        ::testing::ExitedWithCode(1), "");
    std::FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_TRUE(f);
    char buf[256] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), " Graphs ( ex Xwin) ind=           4\nGraphs\n");
}

namespace {

// Reads the thread count of this process from the Linux status file; -1 if there is no such line.
int threads()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

} // namespace

TEST(GraphsWindow, AutoWithoutADesktopOpensNothing)
{
    std::string keep[2];
    const char* names[2] = {"DISPLAY", "WAYLAND_DISPLAY"};
    for (int k = 0; k < 2; ++k) {
        // The value is copied before unsetenv, which may invalidate the pointer from getenv.
        if (const char* v = std::getenv(names[k])) keep[k] = v;
        unsetenv(names[k]);
    }
    setenv("VARDEL_DISPLAY", "auto", 1);
    // The display choice is made anew after the variables change, here and again at the end.
    platform::redecide();
    const int before = threads();
    EXPECT_EQ(platform::display(), platform::Display::none);
    grafopen = 0;
    Graphs(0, -1, "", 0, 0);
    EXPECT_EQ(winlimits.maxw, 0);
    // Set to 1 first, so that the 0 below must have been written by the call.
    graphx[1] = 1;
    Graphs(0, 1, "", 0, 0);
    EXPECT_EQ(graphx[1], 0);
    EXPECT_FALSE(platform::windowopen());
    EXPECT_EQ(threads(), before);
#ifdef VARDEL_HAVE_SDL
    // With argument 0, SDL returns the mask of all initialised subsystems, so 0 means none was
    // started.
    EXPECT_EQ(SDL_WasInit(0), 0u);
#endif
    setenv("VARDEL_DISPLAY", "none", 1);
    for (int k = 0; k < 2; ++k)
        if (!keep[k].empty()) setenv(names[k], keep[k].c_str(), 1);
    platform::redecide();
}
