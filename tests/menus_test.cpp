// The menu bar and its pull-downs on the headless 720 x 485 window (cell
// font 6 x 15, lineheight 20): bar geometry, opening by press and by move,
// clicks that do nothing, the results menubar returns, the pop-up menu and
// menuclose. The open menus are read through the help-view service, which
// the event wait calls for "?" while help is on.

#include "guiharness.hpp"

#include "app/workflow.hpp"
#include "gui/guisvc.hpp"
#include "gui/scrsave.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace guiharness;
using windowhelp::px;

namespace {

// Centres on the bar: File (1..36), Continue (37..96), Tools (133..174),
// Pattern (175..228); in menu 4 below Tools, Info is row 2 (48..69).
const std::string kFile = "18 13", kContinue = "66 13", kTools = "153 13", kPattern = "201 13", kInfo = "183 58";

std::vector<Menustate> seen;

void openbar(int stage)
{
    openmain();
    menusaved.fill(0);
    menustage = stage;
    menustate = Menustate{};
    helpon = 1;
    seen.clear();
    guisvc.helpview = [] { seen.push_back(menustate); };
}

int runbar(const std::string& script)
{
    platform::loadscript(script);
    int item = 0;
    menubar(41, item);
    menutrack = 0;
    return item;
}

std::vector<int> openmenus(const Menustate& m)
{
    std::vector<int> out;
    for (int d = 1; d <= m.depth; ++d) out.push_back(m.menu[static_cast<std::size_t>(d)]);
    return out;
}

// A snapshot the script took, against its golden image in tests/golden.
void expectsnap(const std::string& name)
{
    platform::Rgb img;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/" + name + ".png", img));
    const platform::Imagediff d =
        platform::compareimage(img, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

} // namespace

TEST(Menubar, BarGeometry)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openbar(0); // only File and Help enabled
    unsetenv("VARDEL_LOG_TEXT");
    EXPECT_EQ(runbar("key <Ctrl-L>\n"), -12);
    const auto rect = [](int k) {
        const Ctrlentry& e = ctrltable[k];
        return std::vector<int>{e.x1, e.y1, e.x2, e.y2};
    };
    EXPECT_EQ(rect(1), (std::vector<int>{1, 3, 36, 23}));
    EXPECT_EQ(rect(10), (std::vector<int>{683, 3, 718, 23}));
    // Labels at y = 6: File from x = 6 in Button Foreground, the disabled
    // Continue in HighLight.
    EXPECT_TRUE(logged("text 6 6 " + std::to_string(wincolour(1, kButtonFore)) + " \"File\""));
    EXPECT_TRUE(logged("text 42 6 " + std::to_string(wincolour(1, kHighLight)) + " \"Continue\""));
    // A disabled bar item neither highlights nor opens.
    openbar(0);
    EXPECT_EQ(runbar("move " + kContinue + "\nkey \"?\"\nclick " + kContinue + "\nkey \"?\"\nkey <Ctrl-L>\n"), -12);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hilite[1], 0);
    EXPECT_EQ(openmenus(seen[1]), std::vector<int>{41});
}

TEST(Menubar, OpeningByPressAndByMove)
{
    openbar(5);
    EXPECT_EQ(runbar("click " + kFile + "\nkey \"?\"\nmove " + kTools + "\nkey \"?\"\nmove " + kInfo +
                     "\nkey \"?\"\nsnap menus_open\nkey <Ctrl-L>\n"),
              -12);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(openmenus(seen[0]), (std::vector<int>{41, 2}));
    EXPECT_EQ(openmenus(seen[1]), (std::vector<int>{41, 4}));
    EXPECT_EQ(openmenus(seen[2]), (std::vector<int>{41, 4, 9}));
    expectsnap("menus_open");
    // Ctrl-L closed the menus: the bar alone, every save slot free.
    EXPECT_EQ(menustate.depth, 1);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(k)]);
}

TEST(Menubar, PressesThatDoNothingCloseOrChoose)
{
    // In menu 2 below File: HardCopy (row 7, greyed) and the separator (row 8).
    struct Case {
        const char* what;
        std::string script;
        int item;
        std::vector<std::vector<int>> open; // the open menus at each "?"
    };
    const std::vector<Case> cases = {
        {"a greyed item does nothing", "click " + kFile + "\nclick 40 165\nkey \"?\"\nkey <Ctrl-L>\n", -12, {{41, 2}}},
        {"a separator closes the menus and comes back", "click " + kFile + "\nclick 40 188\n", 18, {}},
        {"outside every menu gives 0", "click " + kFile + "\nclick 600 300\n", 0, {}},
        {"the open bar item again does nothing", "click " + kFile + "\nclick " + kFile + "\nkey \"?\"\nkey <Ctrl-L>\n", -12,
         {{41, 2}}},
        {"a greyed bar item does nothing", "click " + kPattern + "\nkey \"?\"\nkey <Ctrl-L>\n", -12, {{41}}},
        {"a leaf", "click " + kFile + "\nclick 40 165\nclick 40 210\n", 19, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openbar(5);
        EXPECT_EQ(runbar(c.script), c.item);
        ASSERT_EQ(seen.size(), c.open.size());
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(openmenus(seen[i]), c.open[i]);
        EXPECT_EQ(menustate.depth, 1);
        for (int k = 1; k <= 4; ++k) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(k)]);
    }
    // After a press outside, the next call tracks the bar as before.
    EXPECT_EQ(runbar("menu \"File\" \"Exit\"\n"), 19);
}

TEST(Menubar, StageFourPatternStaysShut)
{
    openbar(4);
    EXPECT_EQ(menusaved[menuitem("Background", 5)], 0) << "not yet";
    EXPECT_EQ(runbar("click " + kPattern + "\nkey \"?\"\nkey <Ctrl-L>\n"), -12);
    EXPECT_EQ(menusaved[menuitem("Background", 5)], 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(openmenus(seen[0]), std::vector<int>{41});
}

TEST(Menubar, NegativeResults)
{
    openbar(5);
    EXPECT_EQ(runbar("click " + kFile + "\nkey <Ctrl-L>\n"), -12);
    EXPECT_EQ(menustate.depth, 1);
    openbar(5);
    ctrltable[597] = Ctrlentry{400, 300, 500, 400, 0, 0, 0, 0, 597};
    EXPECT_EQ(runbar("click 450 350\n"), -597);
}

TEST(Menubar, PulldownLiftedAboveTheStatusStrip)
{
    openbar(5);
    menuenable(41);
    menustate = Menustate{};
    menustate.menu[1] = 41;
    pulldown(2, 100, 400, 0);
    EXPECT_EQ(menustate.depth, 2);
    EXPECT_EQ(menustate.box[2][3], 458);
    // The outline one pixel outside the box lies on row 459.
    EXPECT_EQ(px(150, 459), wincolour(2, kShadow));
    menuclose();
}

TEST(Menubar, ClosedWindowGivesMinusOne)
{
    openbar(5);
    grafopen = 0;
    int item = 0;
    menubar(41, item);
    EXPECT_EQ(item, -1);
}

TEST(Menubar, MenucloseBringsBackTheKeptImage)
{
    openbar(5);
    fillbox(10, 40, 200, 200, 0, 4);
    keepimage(0, 0, graphwin.width, graphwin.height, 1);
    const platform::Rgb kept = snap();
    for (int k = 1; k <= 4; ++k) ASSERT_TRUE(scrsave(0, 0, 100, 100, 1));
    fillbox(300, 40, 500, 200, 0, 2);
    menuclose();
    EXPECT_TRUE(snap().px == kept.px);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(k)]);
}

TEST(Popupmenu, ItemsByPosition)
{
    struct Case {
        const char* what;
        std::string script;
        int item, beeps;
    };
    const Case cases[] = {
        {"Cancel", "ctl 3\n", 2, 0},
        {"a redraw request", "key <Ctrl-L>\n", -12, 0},
        {"a click on no button beeps", "click 210 290\nctl 2\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openmain();
        curmenu = 14;
        const platform::Rgb before = snap();
        const auto& log = platform::eventlog();
        const auto beeps = std::count(log.begin(), log.end(), std::string("beep 100 100"));
        platform::loadscript(c.script);
        int item = 0;
        popupmenu(200, 150, 400, 300, "Choose", item);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("beep 100 100")) - beeps, c.beeps);
        EXPECT_TRUE(snap().px == before.px);
        EXPECT_EQ(winlevel, 1);
    }
}
