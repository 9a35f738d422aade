// The drawing wrappers over Graphs and the structure viewer's primitives:
// boxes, bevels, labels, widths, clipping, the fast line drawers, world lines,
// discs and dots.

#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"
#include "gui/drawhelp.hpp"
#include "windowhelp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using windowhelp::px;

namespace {

// The variable is needed only while the window opens; the drawn texts are logged from then on, and
// unsetting it keeps other tests free of them.
struct Wrappers : windowhelp::Window {
    void SetUp() override
    {
        setenv("VARDEL_LOG_TEXT", "1", 1);
        windowhelp::Window::SetUp();
        unsetenv("VARDEL_LOG_TEXT");
    }
};

// Compares whole log lines, so the position, colour and quoted text must all agree, not just a
// part of them.
bool logged(const std::string& line)
{
    const auto& log = platform::eventlog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Both corners belong to the counted area; each match adds 1 through the bool.
int count(int x1, int y1, int x2, int y2, int index)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += px(x, y) == index;
    return n;
}

} // namespace

TEST_F(Wrappers, BoxesAndBevels)
{
    fillbox(50, 10, 50, 40, 4, 4); // no width: nothing
    fillbox(60, 10, 90, 10, 4, 4); // no height: nothing
    EXPECT_EQ(count(40, 0, 100, 50, 4), 0);
    // The corners are put in order first: (60, 10) lies on the border in colour 4 and (75, 25) in
    // the fill in colour 2.
    fillbox(90, 40, 60, 10, 4, 2); // reversed corners
    EXPECT_EQ(px(60, 10), 4);
    EXPECT_EQ(px(75, 25), 2);

    // Pressed: Shadow (8) top and left, HighLight (15) bottom and right, face Normal (7).
    Graphs(2, 6, "", 0, 0);
    // The x values are given in reverse here too, and the shadow must still fall on the left edge
    // at 100 and not on the first one given.
    bevelbox(200, 100, 100, 150, 1, 0);
    EXPECT_EQ(px(150, 100), 8);
    EXPECT_EQ(px(100, 125), 8);
    EXPECT_EQ(px(150, 150), 15);
    EXPECT_EQ(px(200, 125), 15);
    EXPECT_EQ(px(150, 125), 7);
    bevelbox(300, 100, 400, 150, 0, 1); // raised, body face
    EXPECT_EQ(px(350, 100), 15);
    EXPECT_EQ(px(350, 150), 8);
    EXPECT_EQ(px(400, 125), 8);
    EXPECT_EQ(px(350, 125), winscheme[1][4]);
}

TEST_F(Wrappers, LabelsWidthsAndBeeps)
{
    // Trailing blanks are cut before drawing, so the logged text is "Width" alone.
    textlabel("Width   ", 0, 30, 200, 1);
    EXPECT_TRUE(logged("text 30 200 0 \"Width\"")) << platform::eventlog().back();
    // A character is 6 wide. textwidth ignores the trailing blanks, 2 * 6 = 12, while textwidthn
    // counts the blank within its 3 characters, 18.
    EXPECT_EQ(textwidth("OK  "), 12);
    EXPECT_EQ(textwidthn("OK  ", 3), 18);
    // The count is limited to 128 characters, so 200 gives 768 and not 1200.
    EXPECT_EQ(textwidthn(std::string(300, 'x'), 200), 128 * 6);
    origintext("Help", 4, 10, 300, 1);
    EXPECT_TRUE(logged("text 100 300 1 \"Help\""));

    // Outside graphics mode gbeep must do nothing, which shows as a log that has not grown.
    winmode = 0;
    const std::size_t before = platform::eventlog().size();
    gbeep(300, 300);
    EXPECT_EQ(platform::eventlog().size(), before);
    winmode = 1;
    gbeep(300, 300);
    EXPECT_TRUE(logged("beep 300 300"));
}

TEST_F(Wrappers, ClipAndClear)
{
    setclip(0, 0, 720, 490);
    EXPECT_EQ(cliprect[3], 490);
    Graphs(2, 6, "", 4, 4);
    EXPECT_EQ(px(10, 489), 4);
    // The lower clip edge is exclusive: with 489 the fill reaches row 488, and row 489 keeps the
    // colour 4 from before.
    setclip(0, 0, 720, 489);
    Graphs(2, 6, "", 2, 2);
    EXPECT_EQ(px(10, 488), 2);
    EXPECT_EQ(px(10, 489), 4);
    setclip(0, 0, 720, 490);

    cleararea(); // the whole window in scheme 1's Body Background
    EXPECT_EQ(px(0, 0), winscheme[1][4]);
    // With clearinner set, the drawing area takes scheme 2 while the margin at (1, 1) keeps scheme
    // 1 from the full clearing.
    curscheme = 2;
    clearinner = 1; // only the drawing area, in the current scheme's
    cleararea();
    EXPECT_EQ(px(100, 100), winscheme[2][4]);
    EXPECT_EQ(px(1, 1), winscheme[1][4]);
}

TEST_F(Wrappers, FastLines)
{
    // Element 0 is a filler, as points count from 1. 66000 does not fit 16 bits and would wrap to
    // 464, leaving column 719 unpainted.
    const std::vector<int> x{0, 10, 60, 60, 66000}, y{0, 10, 10, 60, 60};
    polylinexy(1, 4, 4, x, y);
    EXPECT_EQ(px(35, 10), 4);
    EXPECT_EQ(px(60, 35), 4);
    EXPECT_EQ(px(719, 60), 4); // a far point is clipped, not wrapped
    EXPECT_EQ(px(9, 9), 15);

    // Each item is an a-b segment in its ca colour followed by a b-c segment in its cb colour.
    // Item 1 runs right to (150, 300) in 2 and then down in 12.
    const std::vector<int> xa{0, 100, 200}, ya{0, 300, 300}, xb{0, 150, 250}, yb{0, 300, 300}, xc{0, 150, 250}, yc{0, 350, 350};
    const std::vector<int> ca{0, 2, 4}, cb{0, 12, 12};
    drawsegs(xa, ya, xb, yb, xc, yc, ca, cb, 2);
    EXPECT_EQ(px(120, 300), 2);
    EXPECT_EQ(px(150, 330), 12);
    EXPECT_EQ(px(220, 300), 4);
    EXPECT_EQ(px(250, 330), 12);
}

TEST_F(Wrappers, WorldLineEnds)
{
    struct Case {
        double x, y;
        int px, py;
    };
    plotxform.xscale = 1.0;
    plotxform.yscale = 1.0;
    plotxform.bottommargin = 0.5;
    winstack.inner[1][3] = 475;
    // Rows: 475 - 0.5 - NINT(y) truncated toward zero.
    const Case cases[] = {{2.5, 0.0, 3, 474}, {-2.5, 478.0, -3, -3}, {2.4, 1.0, 2, 473}, {-2.6, 477.4, -3, -2}};
    // x is rounded with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. For y, 478 gives
    // 475 - 0.5 - 478 = -3.5, cut to -3.
    for (const Case& k : cases) {
        worldline(k.x, k.y, 10.0, 10.0, 1);
        EXPECT_EQ(graphx[1], k.px) << k.x;
        EXPECT_EQ(graphy[1], k.py) << k.y;
    }
    Graphs(2, 6, "", 15, 15);
    // A line whose ends coincide must still paint one pixel, in row 374 from 475 - 0.5 - 100 =
    // 374.5.
    worldline(100.0, 100.0, 100.0, 100.0, 4);
    EXPECT_EQ(count(0, 0, 719, 489, 4), 1);
    EXPECT_EQ(px(100, 374), 4);
}

TEST_F(Wrappers, DiscsAndDots)
{
    // Radius 0 is a single pixel and not an empty disc.
    disc(100, 100, 0, 4, 0, 4);
    EXPECT_EQ(count(90, 90, 110, 110, 4), 1);
    disc(200, 200, 3, 4, 1, 2);
    // Mirroring left to right and exchanging dx with dy together produce all eight symmetric
    // positions, so the two checks cover the full symmetry of the disc.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            EXPECT_EQ(px(200 + dx, 200 + dy), px(200 - dx, 200 + dy));
            EXPECT_EQ(px(200 + dx, 200 + dy), px(200 + dy, 200 + dx));
        }
    EXPECT_EQ(px(200, 197), 4);
    EXPECT_EQ(px(200, 200), 2);
    disc(300, 200, 5, 3, 1, 3);
    EXPECT_EQ(px(300, 195), 3);
    EXPECT_EQ(px(300, 200), 3);

    pixdot(50, 60, 9);
    EXPECT_EQ(hilite, 9);
    EXPECT_EQ(px(50, 60), 9);
    const platform::Rgb before = platform::canvas().snapshot();
    // gupdate puts the highlight colour back to 1 without touching the picture, which the two
    // snapshots confirm.
    gupdate();
    EXPECT_EQ(hilite, 1);
    EXPECT_EQ(platform::canvas().snapshot().px, before.px);
}
