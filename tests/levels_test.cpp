// Window levels, the control table and push buttons: what winopen, titlebar,
// pushbtnrow, the focus marks and the buttons store and draw, the limits of
// the table and the level stack, and the stops of Ctrl-C, the close button
// and an exhausted script.

#include "stophelp.hpp"
#include "guiharness.hpp"

#include "bsffixture.hpp"
#include "base/runctl.hpp"
#include "gui/msgbox.hpp"
#include "platform/images.hpp"
#include "gui/scrsave.hpp"
#include "gui/palette.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

std::array<int, 4> rect(const Ctrlentry& e) { return {e.x1, e.y1, e.x2, e.y2}; }
std::array<int, 4> rect(const int (&r)[4]) { return {r[0], r[1], r[2], r[3]}; }

// The snapshot against its golden image in tests/golden.
void expectgolden(const std::string& name)
{
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const platform::Imagediff d =
        platform::compareimage(platform::canvas().snapshot(), golden, fs::temp_directory_path().string(), name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

} // namespace

TEST(Levels, WinopenStoresTheLevelAndItsTitleBar)
{
    struct Case {
        int style;
        int frametype;
        std::vector<std::array<int, 4>> entries; // title-bar entries in order
        std::vector<int> active;
        std::array<int, 4> inner;
    };
    const Case cases[] = {
        {0, 0, {{105, 105, 395, 125}}, {0}, {105, 126, 395, 295}},
        {100, 0, {{105, 105, 125, 125}, {126, 105, 395, 125}}, {1, 0}, {105, 126, 395, 295}},
        {111, 0, {{105, 105, 125, 125}, {126, 105, 353, 125}, {354, 105, 374, 125}, {375, 105, 395, 125}},
         {1, 0, 1, 1}, {105, 126, 395, 295}},
        // Without a frame the level covers the window and its bar the width.
        {0, 1, {{0, 0, 720, 20}}, {0}, {100, 121, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + ", frame type " + std::to_string(c.frametype));
        openmain();
        raiselevel();
        winstack.frametype[winlevel] = c.frametype;
        int last = -5;
        winopen(100, 100, 400, 300, "Title", c.style, last);
        const int base = levelbase(winlevel);
        EXPECT_EQ(last, base + static_cast<int>(c.entries.size()));
        EXPECT_EQ(winstack.lastentry[winlevel], last);
        EXPECT_EQ(winstack.deffocus[winlevel], 0);
        EXPECT_EQ(rect(winstack.outer[winlevel]), (std::array<int, 4>{100, 100, 400, 300}));
        EXPECT_EQ(rect(winstack.inner[winlevel]), c.inner);
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const Ctrlentry& e = ctrltable[base + 1 + static_cast<int>(i)];
            EXPECT_EQ(rect(e), c.entries[i]) << "entry " << i + 1;
            EXPECT_EQ(e.active, c.active[i]) << "entry " << i + 1;
            EXPECT_EQ(e.frame, c.active[i]) << "entry " << i + 1;
            EXPECT_EQ(e.id, base + 1 + static_cast<int>(i));
        }
    }
}

TEST(Levels, NegativeStyleDrawsTheFrameAlone)
{
    openmain();
    raiselevel();
    int last = 0;
    winopen(100, 100, 400, 300, "Title", 0, last);
    const platform::Rgb full = snap();
    const Winstack kept = winstack;
    int last2 = 77;
    winopen(50, 50, 300, 200, "Other", -1, last2);
    EXPECT_EQ(last2, 77);
    EXPECT_EQ(rect(winstack.outer[winlevel]), rect(kept.outer[winlevel]));
    EXPECT_EQ(winstack.lastentry[winlevel], kept.lastentry[winlevel]);
    EXPECT_NE(snap().px, full.px);
    // No title bar: the body's own colour where the bar would be.
    EXPECT_EQ(platform::canvas().pixel(150, 60), wincolour(kBodyBack));
}

TEST(Levels, MainLevelLeavesTheMenuColumnAndTheStatusStrip)
{
    openmain(720, 490);
    int last = 0;
    winopen(0, 0, 720, 485, "", 0, last);
    EXPECT_EQ(rect(winstack.inner[1]), (std::array<int, 4>{88, 1, 720, 458}));
    const platform::Canvas& c = platform::canvas();
    EXPECT_EQ(c.pixel(300, 459), wincolour(kHighLight)); // the raised strip's top
    EXPECT_EQ(c.pixel(300, 461), wincolour(kShadow));    // the sunken one inside it
}

TEST(Levels, ButtonRowOnTheMainWindow)
{
    openmain(720, 490); // opens at 720 x 485
    ASSERT_EQ(graphwin.height, 485);
    curmenu = 14;
    pushbtnrow();
    EXPECT_EQ(winlevel, 2);
    EXPECT_EQ(curscheme, 2);
    EXPECT_EQ(rect(ctrltable[1]), (std::array<int, 4>{600, 463, 642, 482}));
    EXPECT_EQ(rect(ctrltable[2]), (std::array<int, 4>{652, 463, 710, 482}));
    for (int k : {1, 2}) {
        EXPECT_EQ(ctrltable[k].active, 1);
        EXPECT_EQ(ctrltable[k].frame, 1);
        EXPECT_EQ(ctrltable[k].focus, 1);
        EXPECT_EQ(ctrltable[k].repeat, 0);
    }
    EXPECT_EQ(winstack.lastentry[2], 2);
    EXPECT_EQ(winstack.deffocus[2], 1);
    EXPECT_EQ(statwidth, 590);
    const platform::Canvas& c = platform::canvas();
    // "OK" is the default: both black frames; "Cancel" none.
    EXPECT_EQ(c.pixel(599, 462), 0);
    EXPECT_EQ(c.pixel(599, 461), 0);
    EXPECT_EQ(c.pixel(651, 462), wincolour(kNormal));
    expectgolden("levels_buttonrow");

    poplevel();
    EXPECT_EQ(winlevel, 1);
    // The strip is empty again: its face where the buttons were.
    for (int x : {610, 621, 660, 700}) EXPECT_EQ(c.pixel(x, 472), wincolour(kNormal)) << x;
    EXPECT_EQ(c.pixel(599, 462), wincolour(kNormal));
}

// A Dialoglevel by its kind: the level it opens, what it saves, and what
// closing brings back. Each case draws a black square over (150..170,
// 150..170), inside the saved rectangle, and one over (10..30, 400..420),
// outside it, while the level is open.
TEST(Levels, DialoglevelOpensAndClosesByItsKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Dialoglevel>()> open;
        bool restoresinside, restoresoutside;
        std::array<int, 4> outer; // of the opened level
        bool mainborder;          // the opened level has level 1's border
    };
    using D = Dialoglevel;
    const std::array<int, 4> none{0, 0, 0, 0}, main{0, 0, 720, 485};
    const Case cases[] = {
        {"whole window", [] { return std::make_unique<D>(); }, true, true, none, false},
        {"rectangle", [] { return std::make_unique<D>(100, 100, 300, 300); }, true, false, none, false},
        {"no save", [] { return std::make_unique<D>(D::kNoSave); }, false, false, none, false},
        {"over the main window", [] { return std::make_unique<D>(D::kOverMain); }, false, false, main, true},
        {"button row",
         [] {
             curmenu = 14;
             return std::make_unique<D>(D::kButtonRow);
         },
         false, false, main, false},
        {"rectangle saved once open",
         [] {
             auto d = std::make_unique<D>(D::kNoSave);
             d->save(100, 100, 300, 300);
             return d;
         },
         true, false, none, false},
        {"saved first, raised after drawing below",
         [] {
             auto d = std::make_unique<D>(D::kSaveFirst);
             EXPECT_EQ(winlevel, 1);
             fillbox(0, 0, 720, 20, 0, 0); // the level below changes first
             d->raise();
             d->raise(); // once
             return d;
         },
         true, true, none, false},
    };
    const platform::Canvas& c = platform::canvas();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        openmain();
        winstack.border[2] = 7;
        fillbox(0, 0, 720, 440, 5, 5);
        const platform::Rgb before = snap();
        const int inside = c.pixel(160, 160), outside = c.pixel(20, 410);
        auto dlg = k.open();
        EXPECT_EQ(dlg->below(), 1);
        EXPECT_EQ(dlg->level(), 2);
        EXPECT_EQ(winlevel, 2);
        EXPECT_EQ(curscheme, 2);
        EXPECT_EQ(waitflag, 0);
        EXPECT_EQ(rect(winstack.outer[2]), k.outer);
        EXPECT_EQ(winstack.border[2], k.mainborder ? winstack.border[1] : 7);
        fillbox(150, 150, 170, 170, 0, 0);
        fillbox(10, 400, 30, 420, 0, 0);
        dlg->close();
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(curscheme, winstack.scheme[1]);
        EXPECT_EQ(waitflag, 1);
        EXPECT_EQ(winstack.border[2], 7);
        EXPECT_EQ(c.pixel(160, 160) == inside, k.restoresinside);
        EXPECT_EQ(c.pixel(20, 410) == outside, k.restoresoutside);
        if (k.restoresinside && k.restoresoutside) {
            EXPECT_EQ(snap().px, before.px);
        }
        for (int s = 1; s <= Scrstack::kSlots; ++s) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(s)]) << s;
        dlg.reset(); // the destructor after close() closes nothing more
        EXPECT_EQ(winlevel, 1);
    }
}

// A dialog drawn anew first puts back what it covers (and keeps it saved
// for its close); a preview level takes its own colour scheme, and the
// level below gets its own back.
TEST(Levels, DialoglevelRedrawsOverWhatItCoversAndTakesAScheme)
{
    openmain();
    fillbox(0, 0, 720, 440, 5, 5);
    const platform::Rgb before = snap();
    {
        Dialoglevel dlg;
        fillbox(150, 150, 170, 170, 0, 0);
        dlg.restore();
        EXPECT_EQ(snap().px, before.px);
        EXPECT_EQ(waitflag, 0);
        fillbox(150, 150, 170, 170, 0, 0);
        {
            Dialoglevel preview(Dialoglevel::kNoSave);
            preview.scheme(4);
            EXPECT_EQ(curscheme, 4);
            EXPECT_EQ(winstack.scheme[preview.level()], 4);
        }
        EXPECT_EQ(curscheme, 2);
    }
    EXPECT_EQ(snap().px, before.px);
    for (int s = 1; s <= Scrstack::kSlots; ++s) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(s)]) << s;
}

// Closing happens on every way out of the dialog, an exception included,
// returns to the level the dialog opened over (the shared last spare level
// too) and, after the window was made anew, leaves the new stack alone.
TEST(Levels, DialoglevelClosesOnEveryPath)
{
    openmain();
    Dialoglevel outer;
    try {
        Dialoglevel inner;
        EXPECT_EQ(winlevel, 3);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(winlevel, 2);
    EXPECT_TRUE(scrstack.full[1]);
    EXPECT_FALSE(scrstack.full[2]);

    while (winlevel < Winstack::kTop) raiselevel();
    {
        Dialoglevel top(Dialoglevel::kNoSave);
        EXPECT_EQ(top.level(), Winstack::kTop);
    }
    EXPECT_EQ(winlevel, Winstack::kTop);

    openmain();
    platform::clearlog();
    {
        Dialoglevel resized;
        scrfree();
        winlevel = 1;
        winstack.scheme[1] = 3;
        resized.drop();
        fillbox(150, 150, 170, 170, 0, 0);
    }
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(curscheme, 3);
    EXPECT_EQ(platform::canvas().pixel(160, 160), 0);
}

TEST(Levels, FocusMarks)
{
    openmain();
    openharness();
    expectgolden("levels_harness");
    const int base = levelbase(winlevel);
    const platform::Canvas& c = platform::canvas();
    // Marks two pixels outside A with open corners.
    EXPECT_EQ(c.pixel(kBoxA.x1 - 1, kBoxA.y1 - 2), 0);
    EXPECT_NE(c.pixel(kBoxA.x1 - 2, kBoxA.y1 - 2), 0);
    EXPECT_EQ(c.pixel(kBoxA.x2 + 2, kBoxA.y2 + 1), 0);
    EXPECT_NE(c.pixel(kBoxA.x2 + 2, kBoxA.y2 + 2), 0);

    // A control without the focus column changes nothing.
    const platform::Rgb before = snap();
    focusctl(base + kR);
    EXPECT_EQ(snap().px, before.px);
    EXPECT_EQ(winstack.deffocus[winlevel], kA);

    // The focus moves to B: A's marks go, B's come.
    focusctl(base + kB);
    EXPECT_EQ(winstack.deffocus[winlevel], kB);
    EXPECT_EQ(c.pixel(kBoxA.x1 - 1, kBoxA.y1 - 2), wincolour(kBodyBack));
    EXPECT_EQ(c.pixel(kBoxB.x1 - 1, kBoxB.y1 - 2), 0);

    clearfocus();
    EXPECT_EQ(winstack.deffocus[winlevel], 0);
    EXPECT_EQ(c.pixel(kBoxB.x1 - 1, kBoxB.y1 - 2), wincolour(kBodyBack));
}

TEST(Levels, ClearstripFillsTheBottomStrip)
{
    openmain();
    openharness();
    clearstrip();
    const platform::Canvas& c = platform::canvas();
    const int s = statusgeom.stripheight;
    EXPECT_EQ(c.pixel(108, 300 - 5 - s + 3), wincolour(kNormal));
    EXPECT_EQ(c.pixel(392, 292), wincolour(kNormal));
    EXPECT_NE(c.pixel(107, 292), wincolour(kNormal));
}

TEST(Buttons, CaptionsAndFrames)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    struct Case {
        std::string name;
        Box box;
        int active;
        int state;
        std::string caption;
        std::string logged; // the text line of the caption
    };
    const int fore = wincolour(kButtonFore), grey = wincolour(kHighLight);
    const int dy = 100 + static_cast<int>((lineheight - fontcell.height) / 2.0 - 1.0);
    auto text = [&](int x, int colour, const std::string& t) {
        return "text " + std::to_string(x) + " " + std::to_string(dy) + " " + std::to_string(colour) + " \"" + t + "\"";
    };
    const int w = static_cast<int>(fontcell.width);
    const Case cases[] = {
        {"leading and trailing blanks", {100, 100, 160, 120}, 1, 0, "   OK  ", text((100 + 160 - 2 * w) / 2, fore, "OK")},
        {"cut to the width less 10", {100, 100, 140, 120}, 1, 0, "Cancel", text((100 + 140 - 5 * w) / 2, fore, "Cance")},
        {"one character is never cut", {100, 100, 104, 120}, 1, 0, "W", text((100 + 104 - w) / 2, fore, "W")},
        {"inactive caption greyed", {100, 100, 160, 120}, 0, 1, "Off", text((100 + 160 - 3 * w) / 2, grey, "Off")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrltable[10] = Ctrlentry{c.box.x1, c.box.y1, c.box.x2, c.box.y2, c.active, 1, 0, 1, 10};
        platform::clearlog();
        drawbutton(10, c.state, c.caption);
        EXPECT_TRUE(logged(c.logged)) << c.logged;
    }

    // The frames by state, round (200, 200)-(260, 220).
    const platform::Canvas& cv = platform::canvas();
    for (int state : {0, 1, 2}) {
        SCOPED_TRACE("state " + std::to_string(state));
        fillbox(190, 190, 270, 230, 1, 1);
        ctrltable[11] = Ctrlentry{200, 200, 260, 220, 1, 1, 0, 1, 11};
        drawbutton(11, state, "OK");
        EXPECT_EQ(cv.pixel(199, 199) == 0, state >= 1);
        EXPECT_EQ(cv.pixel(230, 198) == 0, state >= 2);
        EXPECT_EQ(cv.pixel(262, 210) == 0, state >= 2);
        EXPECT_NE(cv.pixel(198, 198), 0); // open corner
        EXPECT_EQ(cv.pixel(200, 220), wincolour(kButtonShadow));
        EXPECT_EQ(cv.pixel(201, 201), wincolour(kButtonHigh));
        EXPECT_EQ(cv.pixel(259, 219), wincolour(kButtonShadow));
    }
}

TEST(Buttons, CaptionOffsetInASmallLine)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    Graphs(2, 44, "", 0, 0); // Courier 16 x 8
    ASSERT_EQ(fontcell.height, 16.0);
    lineheight = 18;
    ctrltable[10] = Ctrlentry{100, 100, 160, 118, 1, 1, 0, 1, 10};
    for (const auto& [flag, y] : {std::pair{1, 103}, {-1, 101}}) {
        winflag = flag;
        platform::clearlog();
        drawbutton(10, 0, "OK");
        EXPECT_TRUE(logged("text 122 " + std::to_string(y) + " ")) << "winflag " << flag;
    }
    winflag = -1;
}

// Beyond the deepest level a window still opens, on a spare level with a
// dialog's frame, with a note in the event log; a message box over it opens
// and closes, and closing the window returns to the top level. Once the
// spare levels are all taken, the last one is shared.
TEST(Levels, AWindowBeyondTheStackOpensOnASpareLevel)
{
    struct Case {
        const char* name;
        void (*open)();
    };
    const Case cases[] = {
        {"dialog", raiselevel},
        {"button row",
         [] {
             curmenu = 14;
             pushbtnrow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openmain();
        platform::clearlog();
        while (winlevel < Winstack::kLevels) raiselevel();
        EXPECT_FALSE(logged("too many window levels"));
        c.open();
        ASSERT_EQ(winlevel, Winstack::kLevels + 1);
        EXPECT_TRUE(logged(" too many window levels: a window opened over level 7 takes spare level 8"));
        int last = 0;
        winopen(100, 100, 400, 300, "Over", 0, last);
        EXPECT_EQ(last, levelbase(winlevel) + 1);
        EXPECT_EQ(rect(winstack.inner[winlevel]), (std::array<int, 4>{105, 126, 395, 295}));
        winstack.lastentry[winlevel] = last;
        platform::loadscript("key <Enter>\n");
        int result = 0;
        try {
            msgbox("Box", "Over the spare level", 0, result);
        } catch (const recio::Stop& s) {
            ADD_FAILURE() << "stop: " << s.text;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(winlevel, Winstack::kLevels + 1);
        --winlevel;
        EXPECT_EQ(winlevel, Winstack::kLevels);

        while (winlevel < Winstack::kTop) raiselevel();
        c.open();
        EXPECT_EQ(winlevel, Winstack::kTop);
        EXPECT_TRUE(logged("over level 11 takes spare level 11"));
    }
}

TEST(LevelsDeathTest, TheEndOfTheControlTableStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        asmain([&] {
            dup2(2, 1);
            openmain();
            int last = 599;
            regcontrol(last, 1, 1, 2, 2, 1, 0, 0, 0);
            regcontrol(last, 1, 1, 2, 2, 1, 0, 0, 0);
        }),
        testing::ExitedWithCode(1), " ctrltable overflow");
}

TEST(LevelsDeathTest, ScriptExhaustedWhileWaitingNamesTheLevel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fs::temp_directory_path() / "vardel_exhausted_level";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EXIT(
        asmain([&] {
            dup2(2, 1);
            setenv("VARDEL_SNAPDIR", dir.c_str(), 1);
            openmain();
            openharness();
            focusctl(levelbase(winlevel) + kB);
            run("key <Tab>", 2);
        }),
        testing::ExitedWithCode(1), "HEADLESS SCRIPT EXHAUSTED at level 2, controls 1-6, default 6");
    EXPECT_TRUE(fs::exists(dir / "exhausted.png"));
    fs::remove_all(dir);
}

class UserStopDeathTest : public bsftest::BsfFixture {};

TEST_F(UserStopDeathTest, CtrlCAndCloseKeepTheListingAndTheStructureFile)
{
    for (const std::string step : {"key <Ctrl-C>", "close"}) {
        SCOPED_TRACE(step);
        const fs::path bin = file("stop.bin");
        fs::remove(bin);
        const Child c = dies([&] {
            openbsf(bin, true);
            recio::writeline(6, " a line before the wait");
            const std::int32_t word = 424242;
            bsfput(10240, &word, 1); // left in the page pool
            openmain();
            openharness();
            run(step, 1);
        });
        EXPECT_NE(c.listing.find(" a line before the wait"), std::string::npos) << c.listing;
        attach(bin, recio::Status::old);
        std::int32_t back = 0;
        bsfget(10240, &back, 1);
        EXPECT_EQ(back, 424242);
        recio::closeunit(30);
    }
}

TEST(Levels, FullTitleBarAndAPressedButton)
{
    openmain();
    openharness(111);
    // Four title-bar entries, then A: pressed, it also takes the focus.
    focusframe(levelbase(winlevel) + 5);
    expectgolden("levels_pressed");
}
