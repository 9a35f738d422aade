// The event wait on the harness dialog: scripted input against what getevent
// reports (virtual time, control, position), and the words it leaves behind.

#include "guiharness.hpp"

#include "base/runctl.hpp"
#include "gui/crosshair.hpp"
#include "gui/palette.hpp"
#include "plot/pointinfo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace guiharness;

namespace {

// Doubles of the services the wait calls.
struct Calls {
    int saveimage = 0, helpview = 0, viewfit = 0, viewzoom = 0, zoommode = 0, viewproj = 0;
    int pointinfo = 0;
};
Calls calls;

// Puts counters in place of six services, so a test sees which ones the wait called without
// running them. The counts restart at each call.
void installdoubles()
{
    calls = Calls{};
    guisvc.saveimage = [](int& status) {
        ++calls.saveimage;
        status = 2;
    };
    guisvc.helpview = [] { ++calls.helpview; };
    guisvc.viewfit = [] { ++calls.viewfit; };
    guisvc.viewzoom = [](int mode) {
        ++calls.viewzoom;
        calls.zoommode = mode;
    };
    guisvc.viewproj = [] { ++calls.viewproj; };
    guisvc.pointinfo = [](int, int, int) { ++calls.pointinfo; };
}

// Turns a control number of the current level into its index in ctrltable. It reads winlevel when
// called, so the dialog must already be open.
int entry(int ctl) { return levelbase(winlevel) + ctl; }

// One row of the table: setup changes the state of the freshly opened dialog, script is the input,
// want the reports expected in order, and after checks what is left behind.
struct Case {
    std::string name;
    std::function<void()> setup;
    std::string script;
    std::vector<Report> want;
    std::function<void()> after;
};

} // namespace

TEST(Eventwait, ScriptedInputOnTheHarnessDialog)
{
    const std::string a = at(kBoxA), b = at(kBoxB), r = at(kBoxR), n = at(kBoxN);
    const auto none = [] {};
    // A report is the time in hundredths of a second, the control, x and y. Most keys come as
    // their negated character code at position 0, 0, so "x" (120) gives -120. A held repeat
    // control reports at the press, after 20 and then every 10, so a release at 45 leaves 0, 20,
    // 30 and 40 and adds no report itself. With auto-continue set to -300 and a press held from
    // 150 to 350, nothing comes at 300 and the release reports at 350.
    const std::vector<Case> cases = {
        {"press on A, release on B reports B", none, "press " + a + "\nrelease " + b,
         {{0, kB, kBoxB.cx(), kBoxB.cy()}}, none},
        {"a release outside every control reports 0 there", none, "press " + a + "\nrelease 50 60",
         {{0, 0, 50, 60}}, none},
        {"a held repeat control comes at 0, 20, 30, 40", none, "press " + r + "\nwait 45\nrelease " + r,
         {{0, kR, 315, 150}, {20, kR, 315, 150}, {30, kR, 315, 150}, {40, kR, 315, 150}}, none},
        {"moving off the repeat control stops it", none,
         "press " + r + "\nwait 25\nmove 250 250\nwait 30\nrelease 250 250",
         {{0, kR, 315, 150}, {20, kR, 315, 150}, {55, 0, 250, 250}}, none},
        {"a lost focus releases the held repeat control", none,
         "press " + r + "\nwait 25\nfocus-lost\nwait 30\npress " + a + "\nrelease " + a,
         {{0, kR, 315, 150}, {20, kR, 315, 150}, {55, kA, 155, 150}}, none},
        {"a negative active control comes at the press and the release", none,
         "press " + n + "\nrelease " + n, {{0, kN, 155, 200}, {0, kN, 155, 200}}, none},
        {"Enter without a default control", [] { clearfocus(); }, "key <Enter>", {{0, 0, 0, 0}}, none},
        {"Enter gives the default control", none, "key <Enter>", {{0, kA, 0, 0}}, none},
        {"Enter with rawenter", [] { rawenter = 1; }, "key <Enter>", {{0, -13, 0, 0}}, none},
        {"Esc", none, "key <Esc>", {{0, -27, 0, 0}}, none},
        {"navigation and editing keys", none, "key <PgDn>\nkey <Del>\nkey <BS>\nkey <Ctrl-Y>\nkey <Ctrl-L>\nkey \" \"",
         {{0, -1003, 0, 0}, {0, -1011, 0, 0}, {0, -8, 0, 0}, {0, -25, 0, 0}, {0, -12, 0, 0}, {0, -32, 0, 0}},
         none},
        {"a key before a click at one poll", none, "key \"x\"; click " + a,
         {{0, -120, 0, 0}, {0, kA, 155, 150}}, none},
        {"menu tracking: moves and presses without hit test", [] { menutrack = 1; },
         "move " + a + "\npress " + a, {{0, -3, 155, 150}, {0, 1, 155, 150}},
         [] { EXPECT_EQ(btnstate.down, 0); }},
        {"a click on the title bar is no control", none, "click 200 115", {{0, 0, 200, 115}}, none},
        {"'?' without help beeps", none, "key \"?\"", {{0, -63, 0, 0}},
         [] { EXPECT_TRUE(logged("beep 100 100")); }},
        {"'?' with help shows it", [] { helpon = 1; }, "key \"?\"", {{0, -1, 0, 0}},
         [] {
             // One call of the service and a cleared busy flag show that the help ran and
             // finished; no beep separates this from the refusal below.
             EXPECT_EQ(calls.helpview, 1);
             EXPECT_EQ(helpbusy, 0);
             EXPECT_FALSE(logged("beep"));
         }},
        {"'?' while help runs beeps and waits on", [] { helpon = 1; helpbusy = 1; }, "key \"?\"\nkey <Esc>",
         {{0, -27, 0, 0}},
         [] {
             // The busy flag set beforehand keeps help from being entered twice: the key only
             // beeps and gives no report, so the first report is the Esc.
             EXPECT_EQ(calls.helpview, 0);
             EXPECT_TRUE(logged("beep 100 100"));
         }},
        {"Ctrl-P saves an image and waits on", none, "key <Ctrl-P>\nkey <Esc>", {{0, -27, 0, 0}},
         [] { EXPECT_EQ(calls.saveimage, 1); }},
        {"auto-continue gives the default control after its time", [] { autocont.word = -300; }, "wait 300",
         {{300, kA, 0, 0}}, [] { EXPECT_EQ(autocont.word, 0); }},
        {"a press held at the time-out cancels it", [] { autocont.word = -300; },
         "wait 150\npress " + a + "\nwait 200\nrelease " + a, {{350, kA, 155, 150}},
         [] { EXPECT_EQ(autocont.word, 0); }},
        {"a drag reports each new position", [] { dragmode = 1; },
         "press 200 260\nmove 210 262\nmove 210 262\nmove 220 265\nmove 230 270\nrelease 230 270",
         {{0, 0, 200, 260}, {0, 0, 210, 262}, {0, 0, 220, 265}, {0, 0, 230, 270}, {0, 0, 230, 270}},
         [] {
             // The six inputs give five reports because the second move to 210 262 changes
             // nothing. The viewer's fitting is not called for this drag.
             EXPECT_EQ(dragstate.active, 0);
             EXPECT_EQ(calls.viewfit, 0);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a newly opened window and dialog, so flags set by one setup do not
        // reach the next. setup must come after openharness to act on the open dialog.
        openmain();
        installdoubles();
        openharness();
        c.setup();
        // The length of want also tells run how many reports to collect.
        EXPECT_EQ(run(c.script, static_cast<int>(c.want.size())), c.want);
        c.after();
    }
}

TEST(Eventwait, TabMovesTheFocusRoundTheLevel)
{
    openmain();
    openharness();
    // A, B and F take the focus, the default is on A.
    std::vector<int> seen;
    // The script is loaded once and the three getevent calls use it up, one Tab each.
    platform::loadscript("key <Tab>\nkey <Tab>\nkey <Tab>");
    for (int i = 0; i < 3; ++i) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        EXPECT_EQ(ctl, -9);
        // deffocus holds the control number within the level, not the ctrltable index, so it
        // compares directly with kA, kB and kF. The third Tab wraps round to A.
        seen.push_back(winstack.deffocus[winlevel]);
    }
    EXPECT_EQ(seen, (std::vector<int>{kB, kF, kA}));

    // Only F takes the focus: it keeps it.
    openmain();
    openharness();
    // With A and B out of the round, F is the only stop left.
    ctrltable[entry(kA)].focus = 0;
    ctrltable[entry(kB)].focus = 0;
    // focusctl takes the table index, unlike deffocus, hence entry. Starting on F makes the Tab
    // search go round the whole level and come back to it.
    focusctl(entry(kF));
    EXPECT_EQ(run("key <Tab>", 1), (std::vector<Report>{{0, -9, 0, 0}}));
    EXPECT_EQ(winstack.deffocus[winlevel], kF);
}

TEST(Eventwait, TitleBarBoxOfStyle100IsControlOne)
{
    openmain();
    openharness(100);
    // Control 1 is active without being one of the dialog's own buttons, while 2 is not, so the
    // click at the left of the title bar reports 1.
    EXPECT_EQ(ctrltable[entry(1)].active, 1);
    EXPECT_EQ(ctrltable[entry(2)].active, 0);
    EXPECT_EQ(run("click 115 115", 1), (std::vector<Report>{{0, 1, 115, 115}}));
}

TEST(Eventwait, AutoContinueAcrossTheFullHour)
{
    openmain();
    openharness();
    // The clock counts hundredths and wraps after an hour, at 360000. Adding 360000 before the
    // remainder keeps the step from going negative: from 359950 it advances 359950 and lands on
    // 359900.
    platform::advanceclock((359900 - clock100() + 360000) % 360000);
    ASSERT_EQ(clock100(), 359900);
    autocont.word = -300;
    EXPECT_EQ(run("wait 300", 1)[0].ctl, kA);
    // 359900 + 300 passes the hour and leaves 200, so the time-out must measure elapsed time
    // across the wrap.
    EXPECT_EQ(clock100(), 200);
}

TEST(Eventwait, DragInTheViewerDrawsFastAndHidesGeneratedAtoms)
{
    openmain();
    installdoubles();
    openharness();
    dragmode = 1;
    viewstate.style = 3;
    viewquick = 1;
    // The first two atoms keep their radius during a drag; later ones up to ndisp are hidden by a
    // negative radius. So 0.7 becomes -0.7, -0.8 stays negative instead of flipping back, and atom
    // 5 lies beyond ndisp and is untouched.
    viewfixed = 2;
    viewatoms.ndisp = 4;
    viewatoms.at(1).radius = 0.5;
    viewatoms.at(2).radius = 0.6;
    viewatoms.at(3).radius = 0.7;
    viewatoms.at(4).radius = -0.8;
    viewatoms.at(5).radius = 0.9; // not displayed
    platform::loadscript("press 200 260\nmove 220 265\nrelease 220 265");
    int x = 0, y = 0, ctl = 0;
    // The three calls take the press, the move and the release in turn. The press already switches
    // style 3 to the fast style 1, which lasts until the release restores it.
    getevent(x, y, ctl);
    EXPECT_EQ(viewstate.style, 1);
    EXPECT_EQ(calls.viewfit, 1);
    EXPECT_EQ(calls.viewzoom, 1);
    EXPECT_EQ(calls.zoommode, 5);
    EXPECT_EQ(calls.viewproj, 1);
    EXPECT_EQ(viewatoms.at(1).radius, 0.5);
    EXPECT_EQ(viewatoms.at(2).radius, 0.6);
    EXPECT_EQ(viewatoms.at(3).radius, -0.7);
    EXPECT_EQ(viewatoms.at(4).radius, -0.8);
    EXPECT_EQ(viewatoms.at(5).radius, 0.9);
    getevent(x, y, ctl);
    EXPECT_EQ(viewstate.style, 1);
    getevent(x, y, ctl);
    EXPECT_EQ(viewstate.style, 3);
    EXPECT_EQ(calls.viewfit, 1); // once, at the press
}

TEST(Eventwait, CtrlAPrintsTheLevelAndCtrlEClearsTheWindow)
{
    openmain();
    openharness();
    testing::internal::CaptureStdout();
    // Ctrl-A prints but gives no report, so the single report asked for is the Esc.
    EXPECT_EQ(run("key <Ctrl-A>\nkey <Esc>", 1)[0].ctl, -27);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Livel="), std::string::npos) << out;
    EXPECT_NE(out.find(" 2 "), std::string::npos) << out;
    EXPECT_NE(out.find(" 6"), std::string::npos) << out;

    // Ctrl-E does end the wait, with control 0.
    EXPECT_EQ(run("key <Ctrl-E>", 1)[0].ctl, 0);
    const platform::Canvas& c = platform::canvas();
    const int body = wincolour(1, kBodyBack);
    // The points include 150, 150, close to the centre of button A, so the dialog must be gone as
    // well as the window's own drawing.
    for (const auto& [x, y] : {std::pair{0, 0}, {150, 150}, {719, 489}, {400, 300}})
        EXPECT_EQ(c.pixel(x, y), body) << x << "," << y;
}

TEST(Eventwait, PressLookSinksTheButtonAndGoesWithTheRelease)
{
    openmain();
    openharness();
    const platform::Rgb before = snap();
    const int base = levelbase(winlevel);
    // A positive index draws the button pressed, the same index negated draws it released; the
    // snapshot checks that the pair leaves no pixel changed.
    focusframe(base + kA);
    const platform::Canvas& c = platform::canvas();
    // The caption moved two pixels right and down; the face is shadowed at
    // the top left.
    EXPECT_EQ(c.pixel(kBoxA.x1, kBoxA.y1 + 5), wincolour(kShadow));
    EXPECT_EQ(c.pixel(kBoxA.x1 + 5, kBoxA.y1 + 1), wincolour(kShadow));
    focusframe(-(base + kA));
    EXPECT_EQ(snap().px, before.px);

    // The same through the wait: the snapshot after the click equals the one before.
    EXPECT_EQ(run("click " + at(kBoxA), 1)[0].ctl, kA);
    EXPECT_EQ(snap().px, before.px);
}

TEST(Eventwait, ClosedWindowReportsNothingToDo)
{
    openmain();
    grafopen = 0;
    // x and y start at 5 so that the zeros below prove getevent wrote them.
    int x = 5, y = 5, ctl = 0;
    getevent(x, y, ctl);
    EXPECT_EQ(ctl, -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Eventwait, CrosshairFollowsThePointerWhileThePlotToolsTrack)
{
    openmain();
    installdoubles();
    // Static, so the lambda can use it without a capture and it outlives the test, as guisvc still
    // holds the lambda afterwards. It is cleared because a repeated run would find the old events.
    static std::vector<int> events;
    events.clear();
    // Replaces the counter set by installdoubles, so it must come after that call.
    guisvc.pointinfo = [](int, int, int ev) { events.push_back(ev); };
    pickmode = 1;
    plotcursor.mode = 2;
    plotcursor.state = 1;
    const platform::Rgb before = snap();

    // The move draws the crosshair and passes event 333 on but gives no report; the wait goes on
    // to the Esc.
    EXPECT_EQ(run("move 300 200\nkey <Esc>", 1)[0].ctl, -27);
    EXPECT_EQ(plotcursor.drawnx, 300);
    EXPECT_EQ(plotcursor.drawny, 200);
    EXPECT_EQ(events, (std::vector<int>{333}));

    // Leaving the plot area (less 14 pixels) erases it.
    EXPECT_EQ(run("move 10 10\nkey <Esc>", 1)[0].ctl, -27);
    EXPECT_EQ(plotcursor.drawnx, 0);
    EXPECT_EQ(plotcursor.drawny, 0);
    // Only the drawing is gone: mode and state stay set, so the crosshair can come back when the
    // pointer returns.
    EXPECT_EQ(plotcursor.state, 1);
    EXPECT_EQ(plotcursor.mode, 2);
    EXPECT_EQ(snap().px, before.px);

    // A click in the plot: the crosshair at the press and the release, and
    // the point information of the release once more; the box is cleared.
    infoshown = 1;
    // The press gives no report of its own here; the one report comes with the release.
    EXPECT_EQ(run("press 300 200\nrelease 300 200", 1), (std::vector<Report>{{0, 0, 300, 200}}));
    // The list keeps growing through the test: 333 from the first move, none from the move to 10
    // 10, then 1 for the press and 3 twice for the release.
    EXPECT_EQ(events, (std::vector<int>{333, 1, 3, 3}));
    EXPECT_EQ(infoshown, 0);
}
