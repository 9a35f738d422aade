// The point information strip, the reflection pick, the background-point
// editor and the FWHM inset over the plot of the shared plot fixture,
// driven by headless scripts.

#include "guiharness.hpp"
#include "plotfixture.hpp"

#include "gui/crosshair.hpp"
#include "gui/hardcopy.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"
#include "plot/plottools.hpp"
#include "plot/pointinfo.hpp"
#include "plot/zoomtool.hpp"
#include "records/rietwords.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace plotfixture;
using windowhelp::px;

int nint(double v) { return static_cast<int>(std::lround(v)); }

// Writes the number through recio into a field of w blanks, so that the expected text has the same
// leading blanks as the drawn one.
std::string fmt(const char* f, double v, std::size_t w)
{
    std::string t(w, ' ');
    recio::writestr(t, f, {v});
    return t;
}
std::string fmti(int v)
{
    std::string t(7, ' ');
    recio::writestr(t, "(i7)", {v});
    return t;
}

// The pattern-plot column of 2-theta t and the 2-theta of a column.
int colof(double t) { return nint((t + plotxform.xoffset) * plotxform.xscale); }
// Inverts colof() only up to rounding: colof() settles on a whole column, so a 2-theta sent
// through both can come back shifted by half a column. Both hold for the transform of the last
// plot drawn.
double tthat(int x) { return (x - winstack.inner[1][0]) / plotxform.xscale + plotlimits[0]; }

// Draws the fixture's plot over 20 to 60 degrees before each test. A derived class that changes
// the tables afterwards must call show() again if the plot has to match them.
class Plottools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needed only while the window opens: the tests search the log for drawn text after the
        // variable is gone.
        setenv("VARDEL_LOG_TEXT", "1", 1);
        guiharness::openmain();
        unsetenv("VARDEL_LOG_TEXT");
        winstack.inner[1][1] = 30; // below the menu strip
        scrstack = Scrstack{};
        fill();
        fontcell.height = 15.0;
        progmode = 3;
        plotcursor = Plotcursor{};
        infoshown = 0;
        guisvc = guiservices();
        // Comes after fill() and the resets because it draws from that state. The log is cleared
        // last, so that no test finds text drawn here.
        show(20.0, 60.0);
        platform::clearlog();
    }
    void TearDown() override
    {
        // Tests put their own hooks into guisvc, and one left behind would still be there for the
        // next test.
        guisvc = guiservices();
        windowhelp::closewindow();
    }
    // Draws the window and copies its limits, its first and last point and the y maximum into
    // plotwin, where the tests and the editor's opening take them from. The limits are narrowed to
    // float, so compare them with a tolerance.
    static void show(double tmin, double tmax)
    {
        int f = 0, l = 0;
        const double y = draw(tmin, tmax, &f, &l);
        plotwin.first = f;
        plotwin.last = l;
        plotwin.tthmin = static_cast<float>(tmin);
        plotwin.tthmax = static_cast<float>(tmax);
        plotwin.ymax = static_cast<float>(y);
    }
    // The quotes belong to the search, so the whole drawn string has to match, leading blanks
    // included.
    static bool text(const std::string& t) { return guiharness::logged("\"" + t + "\""); }
    // Turns a stop of the script into a failure that prints the event log. A test that expects the
    // stop has to call the tool directly and catch it.
    static void run(const std::function<void()>& f, const std::string& script)
    {
        platform::loadscript(script);
        try {
            f();
        } catch (const recio::Stop& s) {
            std::string log;
            for (const auto& l : platform::eventlog()) log += l + "\n";
            ADD_FAILURE() << "stop: " << s.text << "\n" << log;
        }
    }
};

// ---------------------------------------------------------------------------
// Point information

TEST_F(Plottools, StripShowsTheSnappedPointItsSpacingAndTheCount)
{
    struct Case {
        const char* name;
        double from, to; // the plot's window
        double at;       // the pointer's 2-theta (-1: left of the plot's first point, -2 right of the last)
        double point;    // the abscissa shown
    };
    // Points lie 0.02 apart, so 25.305 is nearer to 25.30 than to 25.32. The other two cases put
    // the pointer one pixel inside the edges of the full plot, where the strip must show the end
    // point.
    const Case cases[] = {
        {"25.30", 24.0, 27.0, 25.305, 25.30},
        {"left of point 1", kFirst, tthof(kPoints), -1, kFirst},
        {"right of the last point", kFirst, tthof(kPoints), -2, tthof(kPoints)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.from, c.to);
        infoshown = 0;
        platform::clearlog();
        int x = c.at == -1 ? winstack.inner[1][0] + 1 : c.at == -2 ? winstack.inner[1][2] - 1 : colof(c.at);
        // The rounded column of 25.305 may lie nearer to another point, so up to three columns to
        // either side are tried. Less than 0.01, half a step, from the point makes it the nearest
        // one; the last such column is taken.
        if (c.at > 0)
            for (int dx = -3; dx <= 3; ++dx)
                if (std::fabs(tthat(colof(c.at) + dx) - c.point) < 0.01) x = colof(c.at) + dx;
        if (c.at > 0) {
            EXPECT_NE(tthat(x), c.point) << "the pointer lies between points";
        }
        const int y = 200;
        pointinfo(x, y, 333);
        // Bragg's law needs half of the 2-theta angle: dividing by 360 and not by 180 takes the
        // half and the change to radians in one step.
        const double d = wavecount.lambda1 / (2.0 * std::sin(c.point * 3.141592653589793 / 360.0));
        EXPECT_TRUE(text(fmt("(f7.2)", c.point, 7))) << [] {
            std::string l;
            for (const auto& e : platform::eventlog()) l += e + "\n";
            return l;
        }();
        EXPECT_TRUE(text(fmt("(f8.4)", d, 8))) << fmt("(f8.4)", d, 8);
        // Screen rows count downwards, hence height minus y. The cast applies to the finished
        // count and cuts off its fraction.
        EXPECT_TRUE(text(fmti(static_cast<int>((graphwin.height - y) / plotxform.yscale - plotxform.yoffset))));
        EXPECT_EQ(infoshown, 1);
    }
    // Pins the spacing to a written number, since the expected texts in the loop come from this
    // same formula.
    EXPECT_EQ(fmt("(f8.4)", wavecount.lambda1 / (2.0 * std::sin(25.30 * 3.141592653589793 / 360.0)), 8), "  3.5174");
}

// ---------------------------------------------------------------------------
// Reflection pick

class Pointpick : public Plottools {
protected:
    void SetUp() override
    {
        Plottools::SetUp();
        // Replaces the fixture's rows by two reflections, both within a degree of 35.16, where the
        // tests click. Columns 1 to 4 take the indices and the phase, column 12 the 2-theta.
        reftable.rows = 2;
        const double rows[2][5] = {{1, 0, 4, 1, 35.152}, {1, 1, 0, 2, 35.80}};
        for (int r = 1; r <= 2; ++r) {
            for (int c = 1; c <= 4; ++c) reftable(r, c) = rows[r - 1][c - 1];
            reftable(r, 12) = rows[r - 1][4];
        }
        // The base class drew the old table over another window. clickat() also takes its column
        // from this new transform.
        show(30.0, 40.0);
        platform::clearlog();
    }
    // A click whose abscissa snaps to 2-theta t.
    static std::string clickat(double t) { return "click " + std::to_string(colof(t)) + " 200\n"; }
};

TEST_F(Pointpick, ClickListsTheReflectionsRoundTheWindow)
{
    const std::string first = "  1 /  2)  (H, K, L)= (  1,  0,  4)     Two-Theta=   35.1520     Phase #  1";
    const std::string second = "  2 /  2)  (H, K, L)= (  1,  1,  0)     Two-Theta=   35.8000     Phase #  2";
    // a click in the plot while the list is shown lists again from there
    const std::string script = clickat(35.16) + "expect-log \"" + first + "\"\nctl 2\nexpect-log \"" + second +
                               "\"\nctl 2\nexpect-log \"" + first + "\"\nctl 1\nexpect-log \"" + second +
                               "\"\n" + clickat(35.16) + "expect-log \"" + first + "\"\nctl 3\n";
    run([] { hklpick(1); }, script);
    EXPECT_EQ(plotcursor.mode, 0);
    EXPECT_EQ(winlevel, 1);
    EXPECT_FALSE(guiharness::logged("beep"));
}

// The list's "Cancel" stands where the pick's own did: one click on it
// ends the pick, with one reflection listed or several.
TEST_F(Pointpick, AfterAPickOneCancelEndsThePick)
{
    struct Case {
        const char* name;
        int rows;
        const char* cancel;
    };
    // With a single reflection Cancel is control 1; with two it follows the two stepping controls
    // as number 3.
    const Case cases[] = {{"one reflection", 1, "ctl 1\n"}, {"two reflections", 2, "ctl 3\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reftable.rows = c.rows;
        platform::clearlog();
        run([] { hklpick(1); }, clickat(35.16) + c.cancel);
        EXPECT_TRUE(guiharness::logged("(H, K, L)="));
        EXPECT_EQ(plotcursor.mode, 0);
        EXPECT_EQ(winlevel, 1);
    }
}

TEST_F(Pointpick, NothingToListWarnsAndReadsNoRowOutOfRange)
{
    struct Case {
        const char* name;
        int rows;
        double at; // the one reflection
    };
    // The limit itself is excluded: 36.16 - 35.16 is one degree and is not listed. In the last
    // case row 1 is still written, but a row count of 0 puts it outside the table.
    const Case cases[] = {{"exactly one degree", 1, 36.16}, {"1.5 degree", 1, 36.66}, {"empty table", 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reftable.rows = c.rows;
        reftable(1, 12) = c.at;
        platform::clearlog();
        run([] { hklinfo(35.16); }, "key <Enter>\n");
        EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"No reflections within 1 degree ..."));
        EXPECT_EQ(winlevel, 1);
    }
}

TEST_F(Pointpick, ScrollingKeepsTheWidthInsideTheProcessingRange)
{
    // the arrows of the position bar step a degree; seventy steps run past
    // either end
    struct Case {
        int entry;
        int first, last;
    };
    // Ten degrees are 500 steps of 0.02, so the window must stop at points 4250 to 4750 or 1 to
    // 501. From 30 to 40 degrees about 60 clicks reach the upper end and 25 the lower; the
    // remaining ones push against it.
    const Case cases[] = {{600, kPoints - 500, kPoints}, {596, 1, 501}};
    for (const Case& c : cases) {
        show(30.0, 40.0);
        // The arrow's place is read before hklpick() runs, so its entry must already stand in the
        // control table after show().
        const Ctrlentry& e = ctrltable[c.entry];
        std::string clicks;
        for (int i = 0; i < 70; ++i)
            clicks += "click " + std::to_string((e.x1 + e.x2) / 2) + " " + std::to_string((e.y1 + e.y2) / 2) + "\n";
        run([] { hklpick(1); }, clicks + "ctl 1\n");
        EXPECT_EQ(plotwin.first, c.first);
        EXPECT_EQ(plotwin.last, c.last);
        EXPECT_NEAR(plotwin.tthmax - plotwin.tthmin, 10.0, 1e-4);
    }
    EXPECT_FALSE(guiharness::logged("msgbox"));
}

TEST_F(Pointpick, GoldenOfAListedReflection)
{
    // Runs fill() again, which brings the fixture's eight rows back, so the row count and both
    // 2-theta values are set anew. The indices from SetUp survive, as fill() writes only columns
    // 4, 7 and 12.
    plotfixture::goldenstate();
    reftable.rows = 2;
    reftable(1, 12) = 35.152;
    reftable(2, 12) = 35.80;
    show(30.0, 40.0);
    run([] { hklpick(1); }, "move " + std::to_string(colof(33.0)) + " 150\n" + clickat(35.16) +
                                "snap hklpick_listed\nctl 3\n");
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/hklpick_listed.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/hklpick_listed.png", ".", "hklpick_listed");
    EXPECT_TRUE(d.same) << d.text;
}

// ---------------------------------------------------------------------------
// Background-point editor

struct Calls {
    int model = 0, estimate = 0;
    int newmodel = 0, newcount = 0; // what "Function" sets
};
// Kept outside the fixture because the hooks capture nothing and reach only static data.
Calls calls;

class Bkgedit : public Plottools {
protected:
    Bkgseam kept{};
    void SetUp() override
    {
        Plottools::SetUp();
        kept = bkgseam;
        calls = Calls{};
        // A mode other than 1 adds 100, so that it cannot pass for one ordinary call.
        bkgseam.model = [](int mode, int&) { calls.model += mode == 1 ? 1 : 100; };
        bkgseam.estimate = [] { ++calls.estimate; };
        // Answers the editor's "Function" with the model and count the test has chosen.
        guisvc.globalpardlg = [](int, int, int& status) {
            bkgmode.code = calls.newmodel;
            bkgmode.nbkgterms = calls.newcount;
            status = 1;
        };
        bkgmode = Bkgmode{};
        bkgmode.code = 1;
        bkgmode.nbkgterms = 4;
    }
    void TearDown() override
    {
        // The seam is global, so the copy taken in SetUp goes back before the next test.
        bkgseam = kept;
        Plottools::TearDown();
    }
    double tmin = 20.0, tmax = 60.0, ymax = 0.0;
    // Opens the editor with the y maximum of the last show(). In the scripts control 1 is Zoom, 2
    // Function, 3 and 4 add and delete points, 5 Apply, 6 OK and 7 Cancel. While points are being
    // added or deleted, control 1 keeps the edit and 2 drops it.
    void edit(const std::string& script)
    {
        ymax = plotwin.ymax;
        run([this] { bkgeditor(tmin, tmax, ymax, 5); }, script);
    }
    // Pointer pixel of a 2-theta and count under the plot's transform.
    static std::string at(double t, double c)
    {
        // Uses the transform in force when the script is put together, so show() has to come first
        // with the window the editor will have.
        int x = 0, y = 0;
        data2pix(t, c, x, y);
        return std::to_string(x) + " " + std::to_string(y);
    }
};

TEST_F(Bkgedit, ClickAndDragAddPoints)
{
    int x = 0, y = 0;
    data2pix(30.0, 150.0, x, y);
    // The click carries whole pixels only, so the expected 2-theta and count are computed back
    // from the pixel and not taken as 30.0 and 150.
    const double t = tthat(x);
    const int c = static_cast<int>((graphwin.height - y) / plotxform.yscale - plotxform.yoffset);
    edit("ctl 3\nclick " + std::to_string(x) + " " + std::to_string(y) + "\nctl 1\nctl 6\n");
    ASSERT_EQ(bkgpoints.count, 7);
    EXPECT_NEAR(bkgpoints.tth[7], t, 1e-9);
    EXPECT_NEAR(bkgpoints.tth[7], 30.0, 0.05);
    EXPECT_EQ(bkgpoints.counts[7], c);
    // its circle on the whole pattern that OK shows
    data2pixr(bkgpoints.tth[7], bkgpoints.counts[7], plotgeom.bottomrow, x, y);
    int onmark = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) onmark += px(x + dx, y + dy) == plotcolours[7];
    EXPECT_GT(onmark, 0) << "the new point's circle";

    fill();
    show(20.0, 60.0);
    edit("ctl 3\ndrag " + at(31.0, 150.0) + " " + at(41.0, 150.0) + " 4\nctl 1\nctl 6\n");
    EXPECT_EQ(bkgpoints.count, 6 + 5) << "the press and each of the four moves";
    // The drag runs to the right, so rising values show that the points were stored in the order
    // of the moves.
    for (int k = 8; k <= 11; ++k) EXPECT_GT(bkgpoints.tth[static_cast<std::size_t>(k)], bkgpoints.tth[static_cast<std::size_t>(k - 1)]);
}

// Pixels of drawing colour 7 (the background points) within 6 pixels of
// (x, y), counted by a probe while the editor waits (Ctrl-P).
std::vector<int> marks7;
int probex = 0, probey = 0;
// Installed as the image saver, so that a Ctrl-P in the script takes a reading while the editor
// stays open. Each call appends one count for the place in probex and probey.
void countmarks(int&)
{
    int n = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) n += px(probex + dx, probey + dy) == plotcolours[7];
    marks7.push_back(n);
}

TEST_F(Bkgedit, AddDrawsTheCircleAndDeleteErasesIt)
{
    guisvc.saveimage = countmarks;
    data2pix(30.0, 150.0, probex, probey);
    marks7.clear();
    // The first reading precedes the click; the second follows it while the point edit is still
    // open, before control 2 drops it.
    edit("key <Ctrl-P>\nctl 3\nclick " + at(30.0, 150.0) + "\nkey <Ctrl-P>\nctl 2\nctl 7\n");
    ASSERT_EQ(marks7.size(), 2u);
    EXPECT_EQ(marks7[0], 0);
    EXPECT_GT(marks7[1], 0) << "a circle at the pointer";
    show(20.0, 60.0); // Cancel showed the whole pattern
    // The fixture's third point, at 40 degrees and 100 + 0.5 x 40 = 120 counts, has its circle
    // from the start.
    data2pix(40.0, background(40.0), probex, probey);
    marks7.clear();
    edit("key <Ctrl-P>\nctl 4\nclick " + at(40.0, background(40.0)) + "\nkey <Ctrl-P>\nctl 2\nctl 7\n");
    ASSERT_EQ(marks7.size(), 2u);
    EXPECT_GT(marks7[0], 0);
    EXPECT_EQ(marks7[1], 0) << "the point's circle erased";
}

TEST_F(Bkgedit, AFullStoreRefusesFurtherPoints)
{
    // One place is left and the drag offers five points: the first fills it and the others meet a
    // full store.
    bkgpoints.count = kMaxBkgPoints - 1;
    edit("ctl 3\ndrag " + at(30.0, 150.0) + " " + at(40.0, 150.0) + " 4\nctl 1\nctl 6\n");
    EXPECT_EQ(bkgpoints.count, kMaxBkgPoints);
    EXPECT_TRUE(guiharness::logged("beep 100 100"));
}

TEST_F(Bkgedit, DeleteNegatesTheHitPointOnce)
{
    // A deleted point stays in its slot with a negative 2-theta, and the count does not change.
    // The second click on the same spot must not turn the sign back.
    const std::string click = "click " + at(40.0, background(40.0)) + "\n";
    edit("ctl 4\n" + click + click + "ctl 1\nctl 6\n");
    EXPECT_EQ(bkgpoints.count, 6);
    EXPECT_DOUBLE_EQ(bkgpoints.tth[3], -40.0);
    for (int k : {1, 2, 4, 5, 6}) EXPECT_GT(bkgpoints.tth[static_cast<std::size_t>(k)], 0.0) << k;
}

TEST_F(Bkgedit, ApplyRefitsByWhatChangedSinceTheLastRefit)
{
    struct Case {
        const char* name;
        int model, count; // at opening
        bool function;    // "Function" sets newmodel, newcount
        int newmodel, newcount;
        bool add;
        int bkgmodel, bkgestimate;
    };
    // A changed number of terms calls the estimate; added points or the change to model 3 call the
    // model fit; with model 2 added points call neither. The last two numbers are the calls
    // expected.
    const Case cases[] = {
        {"nothing changed", 1, 4, false, 0, 0, false, 0, 0},
        {"count changed", 1, 4, true, 1, 6, false, 0, 1},
        {"points added", 1, 4, false, 0, 0, true, 1, 0},
        {"model 1 to 3", 1, 4, true, 3, 4, false, 1, 0},
        {"model 2, points added", 2, 4, false, 0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        show(20.0, 60.0);
        bkgmode.code = c.model;
        bkgmode.nbkgterms = c.count;
        calls = Calls{};
        calls.newmodel = c.newmodel;
        calls.newcount = c.newcount;
        std::string s = c.function ? "ctl 2\n" : "";
        if (c.add) s += "ctl 3\nclick " + at(30.0, 150.0) + "\nctl 1\n";
        // Apply followed by OK must give the counts of a single refit, so OK may not repeat what
        // Apply has already done.
        edit(s + "ctl 5\nctl 6\n");
        EXPECT_EQ(calls.model, c.bkgmodel);
        EXPECT_EQ(calls.estimate, c.bkgestimate);
        // OK alone applies the same rules
        fill();
        // The script built above is used again with its pixel positions, so the plot must have the
        // same window as before.
        show(20.0, 60.0);
        bkgmode.code = c.model;
        bkgmode.nbkgterms = c.count;
        calls = Calls{};
        calls.newmodel = c.newmodel;
        calls.newcount = c.newcount;
        edit(s + "ctl 6\n");
        EXPECT_EQ(calls.model, c.bkgmodel);
        EXPECT_EQ(calls.estimate, c.bkgestimate);
        EXPECT_EQ(plotswitch.autoscale, 1);
        EXPECT_DOUBLE_EQ(tmin, 20.0);
        EXPECT_LT(plotlimits[0], kFirst) << "the whole processing range";
    }
}

TEST_F(Bkgedit, CancelRestoresTheEntryStateAndItsFit)
{
    const std::string add = "ctl 3\nclick " + at(30.0, 150.0) + "\nctl 1\n";
    calls.newmodel = 3;
    calls.newcount = 7;
    // The new point and the new function are not applied, so Cancel has values to restore but no
    // fit to repeat.
    edit(add + "ctl 2\nctl 7\n");
    EXPECT_EQ(bkgpoints.count, 6);
    EXPECT_EQ(bkgmode.code, 1);
    EXPECT_EQ(bkgmode.nbkgterms, 4);
    EXPECT_EQ(calls.model + calls.estimate, 0) << "nothing was refitted";

    // Apply fitted the added point: Cancel fits the entry points again
    calls = Calls{};
    edit(add + "ctl 5\nctl 7\n");
    EXPECT_EQ(bkgpoints.count, 6);
    EXPECT_EQ(calls.model, 2);

    // only the count was refitted: the estimate again
    calls = Calls{};
    calls.newmodel = 1;
    calls.newcount = 8;
    edit("ctl 2\nctl 5\nctl 7\n");
    EXPECT_EQ(bkgmode.nbkgterms, 4);
    EXPECT_EQ(calls.estimate, 2);
    EXPECT_EQ(calls.model, 0);

    // the Cancel of a point edit drops only that edit
    calls = Calls{};
    // Control 1 keeps the first point edit and control 2 drops the second, so OK closes the editor
    // with seven points.
    edit(add + "ctl 3\nclick " + at(40.0, 150.0) + "\nctl 2\nctl 6\n");
    EXPECT_EQ(bkgpoints.count, 7);
    EXPECT_NEAR(bkgpoints.tth[7], 30.0, 0.05);
}

TEST_F(Bkgedit, ZoomAndRefreshKeepTheEditorOpen)
{
    plotswitch.ymaxfixed = 500.0f;
    edit("ctl 1\nctl 11\nctl 6\n");
    EXPECT_EQ(plotswitch.ymaxfixed, 0.0f) << "Zoom Out of the zoom tool";
    const auto limits = plotlimits;
    show(20.0, 60.0);
    const auto before = plotlimits;
    plotswitch.ymaxfixed = 500.0f;
    ymax = plotwin.ymax;
    platform::loadscript("ctl 1\nctl 13\nkey <Ctrl-P>\nctl 7\n");
    std::array<double, 4> during{};
    // A hook without captures cannot see the local array; the static pointer leads it there.
    static std::array<double, 4>* probe = nullptr;
    probe = &during;
    // Reads the limits after the zoom's Cancel but before the editor's own, which shows the whole
    // pattern.
    guisvc.saveimage = [](int&) { *probe = plotlimits; };
    bkgeditor(tmin, tmax, ymax, 5);
    EXPECT_EQ(during, before) << "Cancel of the zoom tool leaves the window";
    EXPECT_EQ(plotswitch.ymaxfixed, 500.0f);
    (void)limits;

    // The refresh falls between a kept point and Cancel. If it took a new entry copy, Cancel would
    // restore seven points.
    edit("ctl 3\nclick " + at(30.0, 150.0) + "\nctl 1\nkey <Ctrl-L>\nctl 7\n");
    EXPECT_EQ(bkgpoints.count, 6) << "the entry copy outlives the refresh";
}

TEST_F(Bkgedit, GoldenOfTheEditor)
{
    plotfixture::goldenstate();
    show(20.0, 60.0);
    ymax = plotwin.ymax;
    run([this] { bkgeditor(tmin, tmax, ymax, 5); },
        "ctl 3\nclick " + at(30.0, 160.0) + "\nclick " + at(33.0, 170.0) + "\nctl 1\nctl 4\nclick " +
            at(40.0, background(40.0)) + "\nctl 1\nmove " + at(50.0, 400.0) + "\nsnap bkgeditor_open\nctl 7\n");
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/bkgeditor_open.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/bkgeditor_open.png", ".", "bkgeditor_open");
    EXPECT_TRUE(d.same) << d.text;
}

// Five Backspaces empty a zoom field showing a 2-theta below 100.
const std::string kEmpty = "key <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\n";

// The editor's zoom asked for 30.0 to 30.3 degrees: the warning opens over
// the zoom's button row and the zoom goes on waiting, where the script ends.
TEST_F(Bkgedit, ATooNarrowZoomWarnsAndTheZoomWaitsOn)
{
    ymax = plotwin.ymax;
    // The first control 1 is the editor's Zoom, the second the zoom's lower field; control 4 is
    // the upper field and 12 the zoom's OK. Enter answers the warning, after which the script is
    // used up.
    platform::loadscript("ctl 1\nctl 1\n" + kEmpty + "key \"30\"\nctl 4\n" + kEmpty +
                         "key \"30.3\"\nctl 12\nctl 12\nkey <Enter>\n");
    std::string stop;
    try {
        // Called directly because the stop is the expected end here, which run() would report as a
        // failure.
        bkgeditor(tmin, tmax, ymax, 5);
    } catch (const recio::Stop& s) {
        stop = s.text;
    }
    // Only the beginning of the text is compared. Running out at level 5 shows that the zoom was
    // still waiting after the warning had closed.
    EXPECT_EQ(stop.rfind("HEADLESS SCRIPT EXHAUSTED at level 5,", 0), 0u) << stop;
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"Too small interval!\""));
    EXPECT_FALSE(guiharness::logged("too many window levels"));
}

// The deepest nesting: Ctrl-P in the hard copy's prompt over the editor's
// zoom opens a second prompt, on the last level of the stack.
int deepest = 0;
void deepsave(int& status)
{
    // The prompt is not open yet, so the level it will take is one above the current one.
    deepest = std::max(deepest, winlevel + 1);
    saveimage(status);
}

TEST_F(Bkgedit, HardCopyPromptsOverTheEditorsZoomFitTheStack)
{
    deepest = 0;
    // Stays installed inside the prompt, so the second Ctrl-P calls it again from there. The
    // script then closes the two prompts, the zoom and the editor in turn.
    guisvc.saveimage = deepsave;
    // the prompt's "Cancel" is its control 4
    edit("ctl 1\nkey <Ctrl-P>\nkey <Ctrl-P>\nctl 4\nctl 4\nctl 13\nctl 7\n");
    EXPECT_EQ(deepest, Winstack::kLevels);
    EXPECT_FALSE(guiharness::logged("too many window levels"));
    EXPECT_EQ(winlevel, 1);
}

// The tools laid over the main window give the levels they borrowed their
// dialog border and title height back, whichever way they end, so that the
// dialogs opened later on those levels keep their frames.
TEST_F(Bkgedit, ToolsOverTheMainWindowGiveTheLevelsTheirFramesBack)
{
    // Static, so that the lambdas can use them without capturing and still convert to the plain
    // function pointers of the table.
    static double a = 0.0, b = 0.0, c = 0.0;
    static int status = 0;
    static std::array<int, 8> sw{};
    struct Case {
        const char* name;
        void (*tool)();
        const char* script;
        bool stops; // the script ends while the tool waits
    };
    auto zoom = [] { zoomtool(a, b, c, status); };
    const Case cases[] = {
        {"zoom, Zoom Out", zoom, "ctl 11\n", false},
        {"zoom, OK", zoom, "ctl 12\n", false},
        {"zoom, Cancel", zoom, "ctl 13\n", false},
        {"zoom, a stop while it waits", zoom, "", true},
        {"2-theta range with its zoom", [] { rangedlg(a, b, c, sw, status); }, "ctl 10\nctl 13\nctl 13\n", false},
        {"background editor with its zoom", [] { bkgeditor(a, b, c, 5); }, "ctl 1\nctl 13\nctl 7\n", false},
        {"a stop in the editor's zoom", [] { bkgeditor(a, b, c, 5); }, "ctl 1\n", true},
    };
    // A warning box on level 2: its button where the box's frame puts it.
    auto boxbutton = [] {
        // Set by hand because a tool that was stopped may leave another level current. The button
        // is read after the box has closed, which relies on the control table keeping the entry.
        winlevel = 1;
        curscheme = 1;
        platform::loadscript("key <Enter>\n");
        int result = 0;
        msgbox("WARNING !", "Too small interval!", 0, result);
        const Ctrlentry& e = ctrltable[levelbase(2) + 2];
        return std::array<int, 4>{e.x1, e.y1, e.x2, e.y2};
    };
    const std::array<int, 4> button = boxbutton();
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        show(20.0, 60.0);
        winlevel = 1;
        curscheme = 1;
        a = 20.0;
        b = 60.0;
        c = plotwin.ymax;
        platform::loadscript(t.script);
        bool stopped = false;
        try {
            t.tool();
        } catch (const recio::Stop&) {
            stopped = true;
        }
        EXPECT_EQ(stopped, t.stops);
        for (int l = 2; l <= Winstack::kLevels; ++l) {
            EXPECT_EQ(winstack.border[l], 5) << "level " << l;
            EXPECT_EQ(winstack.titleheight[l], 20) << "level " << l;
        }
        // Checks the frames by their effect: a wrong border or title height would move the button.
        EXPECT_EQ(boxbutton(), button);
    }
}

// ---------------------------------------------------------------------------
// FWHM inset

class Fwhminset : public Plottools {
protected:
    void SetUp() override
    {
        Plottools::SetUp();
        // The four phases get three, two, one and no reflections, and the tests may replace phase
        // 1.
        phasefiles.count = 4;
        for (int p = 1; p <= 4; ++p) phasefiles.name[static_cast<std::size_t>(p)] = "phase" + std::to_string(p) + ".pha";
        nphasework.nphase = 4;
        set(1, {{20.0, 0.10}, {40.0, 0.12}, {60.0, 0.15}});
        set(2, {{30.0, 0.20}, {50.0, 0.30}});
        set(3, {{45.0, 0.25}});
        set(4, {});
    }
    // Stores from index 1 and sets the count; entries beyond it keep older values, so only the
    // count tells how many are valid. The mix values are ten times the widths, so a label taken
    // from the wrong array would not match.
    static void set(int p, const std::vector<std::pair<double, double>>& r)
    {
        const auto u = static_cast<std::size_t>(p);
        nphasework.nrefl[u] = static_cast<int>(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            reflwidths.tth[u][i + 1] = r[i].first;
            reflwidths.fwhm[u][i + 1] = r[i].second;
            reflwidths.mix[u][i + 1] = r[i].second * 10.0;
        }
    }
    // What the probe (Ctrl-P while the inset waits) saw.
    struct Seen {
        Plotxform xform;
        int segment[2] = {}; // pixels of colour 12 near the middle of each segment
        int colour12 = 0;    // pixels of colour 12 in the inset
    };
    static inline std::vector<Seen> seen;
    static int insetpx(double x, double y)
    {
        (void)y;
        return nint((x + plotxform.xoffset) * plotxform.xscale);
    }
    static int insetpy(double y)
    {
        // The inset's y grows upwards from the bottom margin, so the scaled value is subtracted
        // from the window's lower edge.
        return static_cast<int>(winstack.inner[winlevel][3] - plotxform.bottommargin -
                                nint((y + plotxform.yoffset) * plotxform.yscale));
    }
    // Has to run while the inset is the top window, since it reads the transform and the rectangle
    // in force at that moment.
    static void probe(int&)
    {
        Seen s;
        s.xform = plotxform;
        const int* r = winstack.inner[winlevel];
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x) s.colour12 += px(x, y) == 12;
        seen.push_back(s);
    }
    // Pixels of colour 12 within one pixel of world point (x, y) of the inset.
    static int near12(double x, double y)
    {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) n += px(insetpx(x, y) + dx, insetpy(y) + dy) == 12;
        return n;
    }
};

TEST_F(Fwhminset, DrawsTheChosenPhaseWithItsLabels)
{
    static std::vector<int> mids;
    mids.clear();
    seen.clear();
    guisvc.saveimage = [](int& st) {
        probe(st);
        // f = 40 / 0.05 = 800: the values are drawn as 800 v
        mids.push_back(near12(30.0, 800.0 * 0.11));
        // Middle of the second segment, from 0.12 at 40 to 0.15 at 60 degrees: 0.135 at 50. The
        // factor 800 is the 2-theta span of 40 over the width span of 0.05.
        mids.push_back(near12(50.0, 800.0 * 0.135));
    };
    run([] { fwhmplot(2); }, "key <Ctrl-P>\nctl 2\n");
    ASSERT_EQ(mids.size(), 2u);
    EXPECT_GT(mids[0], 0);
    EXPECT_GT(mids[1], 0);
    // Both ends of 2-theta, then the largest, middle and smallest width: (0.15 + 0.10) / 2 =
    // 0.125.
    for (const char* t : {"20.00", "60.00", "0.1500", "0.1250", "0.1000"}) EXPECT_TRUE(text(t)) << t;
    EXPECT_TRUE(guiharness::logged("\" FWHM Plot"));

    // phase 2 over its own 2-theta range
    platform::clearlog();
    mids.clear();
    guisvc.saveimage = [](int& st) {
        probe(st);
        // Phase 2 spans 20 degrees and 0.1 in width, a factor of 200, so its middle value 0.25 is
        // drawn at 50.
        mids.push_back(near12(40.0, 0.25 * (20.0 / 0.1)));
    };
    // the list opens under the field; its second row is 50 pixels below
    // the field's top (79 on this window)
    run([] { fwhmplot(2); }, "ctl 3\nclick 250 129\nkey <Ctrl-P>\nctl 2\n");
    for (const char* t : {"30.00", "50.00", "0.3000", "0.2500", "0.2000"}) EXPECT_TRUE(text(t)) << t;
    ASSERT_EQ(mids.size(), 1u);
    EXPECT_GT(mids[0], 0);
}

TEST_F(Fwhminset, DegeneratePhasesDrawNoCurveAndKeepTheTransformFinite)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> refl;
        const char* label; // a label of the frame (nullptr: no frame)
        bool curve;
    };
    // One reflection gives no segment, and equal widths give a span of 0, which must not end up as
    // a divisor. Two equal negative widths still draw their line, while widths of 0 draw none.
    const Case cases[] = {
        {"one reflection", {{45.0, 0.25}}, "0.2500", false},
        {"all values 0", {{30.0, 0.0}, {40.0, 0.0}, {50.0, 0.0}}, "0.0000", false},
        {"no reflections", {}, nullptr, false},
        {"all values equal and negative", {{30.0, -0.2}, {40.0, -0.2}}, "-0.2000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(1, c.refl);
        seen.clear();
        platform::clearlog();
        guisvc.saveimage = probe;
        run([] { fwhmplot(2); }, "key <Ctrl-P>\nctl 2\n");
        ASSERT_EQ(seen.size(), 1u);
        const Plotxform& f = seen[0].xform;
        for (double w : {f.xscale, f.yscale, f.xoffset, f.yoffset}) EXPECT_TRUE(std::isfinite(w));
        EXPECT_EQ(seen[0].colour12 > 0, c.curve);
        if (c.label) {
            EXPECT_TRUE(text(c.label)) << c.label;
        } else {
            EXPECT_FALSE(guiharness::logged("\"0.0000\""));
        }
    }
}

TEST_F(Fwhminset, TransformAndScreenComeBackAfterOk)
{
    const Plotxform x0 = plotxform;
    const auto l0 = plotlimits;
    // Holds the whole drawing area row by row. The comparison after the inset walks it in the same
    // order, so that k finds the matching pixel.
    std::vector<int> before;
    for (int y = 0; y < graphwin.height; ++y)
        for (int x = 0; x < graphwin.width; ++x) before.push_back(px(x, y));
    seen.clear();
    guisvc.saveimage = probe;
    run([] { fwhmplot(1); }, "key <Ctrl-P>\nctl 2\n");
    ASSERT_EQ(seen.size(), 1u);
    // Without this difference the equalities below would show nothing, as the transform might
    // never have been touched.
    EXPECT_NE(seen[0].xform.xscale, x0.xscale) << "the inset drew through its own transform";
    EXPECT_EQ(plotxform.xscale, x0.xscale);
    EXPECT_EQ(plotxform.yscale, x0.yscale);
    EXPECT_EQ(plotxform.xoffset, x0.xoffset);
    EXPECT_EQ(plotxform.yoffset, x0.yoffset);
    EXPECT_EQ(plotxform.atomradius, x0.atomradius);
    EXPECT_EQ(plotxform.leftmargin, x0.leftmargin);
    EXPECT_EQ(plotxform.bottommargin, x0.bottommargin);
    EXPECT_EQ(plotlimits, l0);
    std::size_t k = 0, changed = 0;
    for (int y = 0; y < graphwin.height; ++y)
        for (int x = 0; x < graphwin.width; ++x, ++k) changed += px(x, y) != before[k];
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Fwhminset, GoldenOfTheFwhmPlot)
{
    plotfixture::goldenstate();
    show(20.0, 60.0);
    // goldenstate() sets two phases and new reflection counts through fill(), so the four phases
    // and the values of phase 1 are set again.
    phasefiles.count = 4;
    nphasework.nphase = 4;
    set(1, {{20.0, 0.10}, {40.0, 0.12}, {60.0, 0.15}});
    run([] { fwhmplot(2); }, "snap fwhm_plot\nctl 2\n");
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/fwhm_plot.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/fwhm_plot.png", ".", "fwhm_plot");
    EXPECT_TRUE(d.same) << d.text;
}

} // namespace
