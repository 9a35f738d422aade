// The zoom tool over the plot of the shared plot fixture, driven by
// headless scripts: the rubber band, typed limits, arrows, the automatic
// scale and the three buttons.

#include "guiharness.hpp"
#include "plotfixture.hpp"

#include "app/workflow.hpp"
#include "gui/crosshair.hpp"
#include "gui/guisvc.hpp"
#include "gui/menus.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"
#include "plot/zoomtool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace plotfixture;
using windowhelp::px;

// Drives zoomtool with scripted mouse, key and control events and checks the limits, status,
// pixels and global settings it leaves behind. The fixture opens the main window and draws the
// plot from 20 to 35 degrees before a test starts, and run() then loads a script and passes the
// limits to the tool, which changes them in place. Tests in this fixture share globals such as
// plotswitch, plotwin and scrstack, so a second run within one test starts from what the first one
// left. The last two tests do without the fixture and set up their own window state.
class Zoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        guiharness::openmain();
        winstack.inner[1][1] = 30; // below the menu strip
        scrstack = Scrstack{};
        fill();
        fontcell.height = 15.0;
        plotwin = Plotwin{};
        plotwin.tthmin = 20.0f;
        plotwin.tthmax = 35.0f;
        draw(20.0, 35.0);
        // Cleared last, so that log checks see only what the test itself causes and nothing from
        // opening or drawing.
        platform::clearlog();
    }
    void TearDown() override { windowhelp::closewindow(); }

    struct Result {
        double tmin, tmax, cmax;
        int status;
    };
    Result run(const std::string& script, double tmin = 20.0, double tmax = 35.0, double cmax = 1000.0)
    {
        platform::loadscript(script);
        // The status starts at -1, a value no test expects, so a tool that returns without setting
        // it is noticed.
        Result r{tmin, tmax, cmax, -1};
        try {
            zoomtool(r.tmin, r.tmax, r.cmax, r.status);
        } catch (const recio::Stop& s) {
            // A stop becomes a test failure here, and the caller still gets the limits as they
            // stood at that moment.
            ADD_FAILURE() << "stop: " << s.text;
        }
        return r;
    }
    static double worldx(int x) { return x / plotxform.xscale - plotxform.xoffset; }
    // Pixel rows count downwards, so the row is taken from the window height first: a larger row
    // gives a smaller count.
    static double worldy(int y) { return (graphwin.height - y) / plotxform.yscale - plotxform.yoffset; }
};

TEST_F(Zoom, DragInEitherDirectionGivesTheUnsnappedWorldValues)
{
    const Result a = run("drag 200 150 400 250 6\nctl 12\n");
    EXPECT_EQ(a.status, 2);
    EXPECT_DOUBLE_EQ(a.tmin, worldx(200));
    EXPECT_DOUBLE_EQ(a.tmax, worldx(400));
    // The count maximum belongs to row 250, where both drags end, and not to row 150, where they
    // start.
    EXPECT_DOUBLE_EQ(a.cmax, worldy(250));
    const Result b = run("drag 400 150 200 250 6\nctl 12\n");
    EXPECT_EQ(b.status, 2);
    EXPECT_DOUBLE_EQ(b.tmin, a.tmin);
    EXPECT_DOUBLE_EQ(b.tmax, a.tmax);
    EXPECT_DOUBLE_EQ(b.cmax, a.cmax);
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(dragmode, 0);
}

TEST_F(Zoom, TypedMinimumSnapsToThePatternGrid)
{
    // Five backspaces clear the five characters of a value such as 20.00. Scripts with a typed
    // edit end in two ctl 12, where those without one need a single ctl 12.
    const Result r = run("ctl 1\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey \"25.305\"\nctl 12\nctl 12\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NEAR(r.tmin, 25.30, 1e-9);
    EXPECT_DOUBLE_EQ(r.tmax, 35.0);
}

TEST_F(Zoom, TypedMinimumAboveTheMaximumIsRefusedAndEditedAgain)
{
    // 40 lies above the maximum of 35, so the edit is refused. The expect-log steps fix the order:
    // the beep comes before Enter, the error text after it.
    const Result r = run(
        "ctl 1\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey \"40\"\nctl 10\n"
        "expect-log \"beep 200 200\"\nkey <Enter>\n"
        "expect-log \"Error on the left value of the interval!\"\nkey \"1\"\nctl 13\nctl 13\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_DOUBLE_EQ(r.tmin, 20.0);
}

TEST_F(Zoom, TypedMaximumNeverReadsBeyondTheLastPoint)
{
    // a zero shift of 0.05 degree moves every abscissa 0.1 lower
    for (int i = 1; i <= kPoints; ++i) obspattern.col[7][static_cast<std::size_t>(i)] = tthof(i) - 0.1;
    // A lookup that ran past kPoints could meet this zero; the result must be the last shifted
    // abscissa instead.
    obspattern.col[7][kPoints + 5] = 0.0;
    const Result r = run("ctl 4\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey \"99.98\"\nctl 12\nctl 12\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NEAR(r.tmax, tthof(kPoints) - 0.1, 1e-9);
}

TEST_F(Zoom, HalfADegreeIsTheNarrowestWindow)
{
    const Result ok = run("ctl 12\n", 30.0, 30.5);
    EXPECT_EQ(ok.status, 2);
    // 30.48 - 30.0 is 0.48 degree, so OK only brings up the warning. Enter answers it and the tool
    // is still open for the cancel, hence status 3.
    const Result no = run("ctl 12\nkey <Enter>\nctl 13\n", 30.0, 30.48);
    EXPECT_EQ(no.status, 3);
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"Too small interval!\""));
}

TEST_F(Zoom, ArrowsStopAtOneDegreeAndACountOf200)
{
    // Five steps of 0.02 take the minimum from 28.9 to 29.0, one degree below the maximum; the two
    // further presses change nothing. The count, already at 200, is not lowered either.
    const Result r = run("ctl 3\nctl 3\nctl 3\nctl 3\nctl 3\nctl 3\nctl 3\nctl 8\nctl 12\n", 28.9, 30.0, 200.0);
    EXPECT_EQ(r.status, 2);
    EXPECT_NEAR(r.tmin, 29.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.cmax, 200.0);
    const Result m = run("ctl 5\nctl 6\nctl 9\nctl 8\nctl 8\nctl 2\nctl 12\n", 29.0, 30.0, 250.0);
    EXPECT_NEAR(m.tmax, 30.02, 1e-9) << "the maximum's left arrow stops, its right arrow steps";
    EXPECT_NEAR(m.tmin, 28.98, 1e-9);
    // The count goes 250, 350, 250, 150 in steps of 100. The limit of 200 is compared with the
    // value before the step, so 250 may still drop to 150.
    EXPECT_DOUBLE_EQ(m.cmax, 150.0);
}

TEST_F(Zoom, AutomaticScaleDecidesWhetherOKFixesTheCountMaximum)
{
    plotswitch.ymaxfixed = 777.0f;
    plotswitch.autoscale = 0;
    const Result a = run("ctl 10\nctl 12\n", 20.0, 35.0, 900.0);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(plotswitch.ymaxfixed, 777.0f);
    EXPECT_EQ(plotswitch.autoscale, 1);
    // This run begins with autoscale at 1 from the run before, yet OK without ctl 10 fixes the
    // maximum at 900: the setting found on entry does not count as a choice.
    const Result b = run("ctl 12\n", 20.0, 35.0, 900.0);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(plotswitch.ymaxfixed, 900.0f);
    EXPECT_EQ(plotswitch.autoscale, 0);
}

TEST_F(Zoom, CancelPutsEverythingBack)
{
    plotswitch.autoscale = 1;
    // Changes the count, the minimum, the scale switch and the band in turn, so that cancel has
    // something to undo in each.
    const Result r = run("ctl 9\nctl 2\nctl 10\ndrag 200 150 400 250 4\nctl 13\n", 21.0, 33.0, 800.0);
    EXPECT_EQ(r.status, 3);
    EXPECT_DOUBLE_EQ(r.tmin, 21.0);
    EXPECT_DOUBLE_EQ(r.tmax, 33.0);
    EXPECT_DOUBLE_EQ(r.cmax, 800.0);
    EXPECT_EQ(plotswitch.autoscale, 1);
}

TEST_F(Zoom, ZoomOutReturnsTheWindowOfPlotwin)
{
    plotwin.tthmin = 10.0f;
    plotwin.tthmax = 50.0f;
    const Result r = run("ctl 11\n", 21.0, 33.0, 800.0);
    EXPECT_EQ(r.status, 1);
    EXPECT_DOUBLE_EQ(r.tmin, 10.0);
    EXPECT_DOUBLE_EQ(r.tmax, 50.0);
    EXPECT_DOUBLE_EQ(r.cmax, 800.0);
    EXPECT_EQ(plotswitch.autoscale, 1);
}

// Outside the last band and the tool's strips, the screen is the plot as it
// was; the band's lines are in the main window's Body Foreground.
void expectclean(const std::vector<int>& before, double tmin, double tmax, double cmax)
{
    int a = 0, top = 0, b = 0, zero = 0;
    data2pix(tmin, cmax, a, top);
    data2pix(tmax, 0.0, b, zero);
    const int fg = winscheme[1][kBodyFore];
    // Probes the middle of the left, top and right sides. The band has no line of its own along
    // the zero count.
    EXPECT_EQ(px(a, (top + zero) / 2), fg);
    EXPECT_EQ(px((a + b) / 2, top), fg);
    EXPECT_EQ(px(b, (top + zero) / 2), fg);
    std::size_t k = 0, changed = 0;
    // These loops must visit pixels in the same order and range as plotpixels(), because k indexes
    // its result; k therefore advances on band pixels too.
    for (int y = 31; y < 430; ++y)
        for (int x = 1; x < 719; ++x, ++k) {
            // One pixel of slack on either side allows for rounding when the limits are converted
            // back to pixels.
            const bool onband = ((std::abs(x - a) <= 1 || std::abs(x - b) <= 1) && y >= top - 1 && y <= zero + 1) ||
                                (std::abs(y - top) <= 1 && x >= a - 1 && x <= b + 1);
            if (!onband && px(x, y) != before[k]) ++changed;
        }
    EXPECT_EQ(changed, 0u);
}

// Call it before the tool opens. Rows 31 to 429 leave out the menu strip above and the strip
// below.
std::vector<int> plotpixels()
{
    std::vector<int> out;
    for (int y = 31; y < 430; ++y)
        for (int x = 1; x < 719; ++x) out.push_back(px(x, y));
    return out;
}

TEST_F(Zoom, SecondDragPutsBackTheScreenUnderTheFirst)
{
    const std::vector<int> before = plotpixels();
    const Result r = run("drag 150 120 450 300 5\ndrag 250 200 350 260 5\nctl 12\n");
    ASSERT_EQ(r.status, 2);
    expectclean(before, r.tmin, r.tmax, r.cmax);
    // A slot still full would mean that a saved piece of screen was not released when the tool
    // closed.
    for (int s = 1; s <= Scrstack::kSlots; ++s) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(s)]) << s;
}

TEST_F(Zoom, CrosshairOfTheBackgroundEditorIsErasedBeforeTheBand)
{
    // Taken before the crosshair is drawn, so any crosshair pixel left outside the band counts as
    // a change.
    const std::vector<int> before = plotpixels();
    plotcursor = Plotcursor{};
    plotcursor.x = 500;
    plotcursor.y = 200;
    crosshair(0);
    // Without a crosshair really on the screen the rest of the test would prove nothing.
    ASSERT_NE(plotcursor.drawnx, 0);
    platform::clearlog();
    const Result r = run("drag 150 120 450 300 5\ndrag 250 200 350 260 5\nctl 12\n");
    ASSERT_EQ(r.status, 2);
    expectclean(before, r.tmin, r.tmax, r.cmax);
    EXPECT_FALSE(guiharness::logged("no more buffers to store image"));
    EXPECT_FALSE(guiharness::logged("beep 300"));
}

// The tool open over the golden plot: its tool bar in the menu strip, the
// button row in the status strip and a band dragged over the 25-degree peaks.
TEST_F(Zoom, GoldenOfTheOpenTool)
{
    plotfixture::goldenstate();
    draw(20.0, 35.0);
    // The snapshot has to come before ctl 13, while the band and the tool's buttons are still
    // showing.
    const Result r = run("drag 230 330 330 60 5\nsnap zoomtool_open\nctl 13\n");
    EXPECT_EQ(r.status, 3);
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/zoomtool_open.png", shot));
    const platform::Imagediff d =
        platform::compareimage(shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/zoomtool_open.png", ".", "zoomtool_open");
    EXPECT_TRUE(d.same) << d.text;
}

// Zoom In from the stage wait: a drag and OK, and the plot the wait shows
// next spans the dragged columns with the axis steps of that span.
TEST(ZoomController, ZoomInThroughTheWaitShowsTheChosenWindow)
{
    guiharness::openmain();
    plotfixture::goldenstate();
    guisvc = guiservices();
    // Static, so that the lambda can use it without a capture. It keeps the transform from the
    // moment the tool opens, since the redraw for the new window replaces plotxform.
    static Plotxform atopen{};
    guisvc.zoomtool = [](double& a, double& b, double& c, int& st) {
        atopen = plotxform;
        zoomtool(a, b, c, st);
    };
    menusaved.fill(0);
    platform::loadscript("menu \"Zoom\" \"Zoom In\"\ndrag 200 150 400 250 6\nctl 12\nsnap zoom_controller\n"
                         "menu \"Continue\"\n");
    int plotmode = 0, waitflag = 1, action = -1;
    try {
        stagewait(5, plotmode, waitflag, 5, action);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    // Puts the regular services back, so that later tests do not go through the wrapper.
    guisvc = guiservices();
    EXPECT_EQ(action, 0);
    // Columns 200 and 400 are converted with the saved transform, the one in force during the
    // drag.
    const double lo = 200 / atopen.xscale - atopen.xoffset, hi = 400 / atopen.xscale - atopen.xoffset;
    EXPECT_NEAR(plotwin.tthmin, lo, 1e-4);
    EXPECT_NEAR(plotwin.tthmax, hi, 1e-4);
    EXPECT_LT(plotwin.tthmax - plotwin.tthmin, 40.0);
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/zoom_controller.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/zoom_controller.png", ".", "zoom_controller");
    EXPECT_TRUE(d.same) << d.text;
    windowhelp::closewindow();
}

TEST(ZoomClosed, ReturnsAtOnceWithoutTheWindow)
{
    winmode = 0;
    double a = 1, b = 2, c = 3;
    int status = -1;
    zoomtool(a, b, c, status);
    EXPECT_EQ(status, 0);
    // winmode is global, so it is set back for whatever runs next.
    winmode = 1;
}

} // namespace
