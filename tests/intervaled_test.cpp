// The two interval editors over the plot of the shared plot fixture, driven
// by headless scripts: the two-theta range editor (typed limits, arrows,
// handles, zoom, the statuses it returns) and the single-peak interval
// editor (selection, width rules, OK and Cancel against the kept copy).

#include "guiharness.hpp"
#include "plotfixture.hpp"

#include "gui/scrsave.hpp"
#include "platform/recio.hpp"
#include "plot/plottools.hpp"
#include "prelim/pksaved.hpp"
#include "prelim/prelimstore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace plotfixture;
using windowhelp::px;

// The screen column of a 2-theta under the current plotxform. It is right just for the plot drawn
// last, so show() must run before a script is built from it.
int colof(double t) { return static_cast<int>(std::lround((t + plotxform.xoffset) * plotxform.xscale)); }

// Five Backspaces empty a field showing a 2-theta below 100.
const std::string kEmpty = "key <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\n";

class Editors : public ::testing::Test {
protected:
    // The window, stacks and plot are globals, so each test starts from fresh ones. The log is
    // cleared last, which keeps the messages of the setup out of the tests' checks.
    void SetUp() override
    {
        // The variable is needed just while openmain() runs and goes again at once, so that it
        // does not reach other tests.
        setenv("VARDEL_LOG_TEXT", "1", 1); // the fields' texts into the event log
        guiharness::openmain();
        unsetenv("VARDEL_LOG_TEXT");
        winstack.inner[1][1] = 30; // below the menu strip
        scrstack = Scrstack{};
        fill();
        fontcell.height = 15.0;
        plotlogo(); // the handle picture into buffer 28, as the program does
        plotwin = Plotwin{};
        platform::clearlog();
    }
    void TearDown() override { windowhelp::closewindow(); }

    // The plot over tmin..tmax as the controller leaves it before a tool.
    double show(double tmin, double tmax)
    {
        int f = 0, l = 0;
        // draw() returns the height of the plot and hands back its first and last point through f
        // and l.
        const double y = draw(tmin, tmax, &f, &l);
        plotwin.first = f;
        plotwin.last = l;
        plotwin.tthmin = static_cast<float>(tmin);
        plotwin.tthmax = static_cast<float>(tmax);
        plotwin.ymax = static_cast<float>(y);
        return y;
    }

    // The limits go in and come back as the editor leaves them. status starts at -99, a value that
    // the tests do not expect, so an editor that sets none is noticed.
    struct Range {
        double tmin, tmax, ymax;
        int status;
    };
    // Draws the plot, then runs the editor until the script closes it. In these scripts ctl 1 and
    // 4 open the fields of the minimum and maximum, 2 and 3 step the minimum down and up, 5 and 6
    // the maximum, 12 is OK (status 4) and 13 Cancel (status 5).
    Range range(const std::string& script, double tmin = 10.0, double tmax = 30.0)
    {
        const double y = show(tmin, tmax);
        platform::loadscript(script);
        Range r{tmin, tmax, y, -99};
        std::array<int, 8> sw{};
        try {
            rangedlg(r.tmin, r.tmax, r.ymax, sw, r.status);
        } catch (const recio::Stop& s) {
            // A stop becomes a test failure with its text, and the caller still gets a Range to
            // check.
            ADD_FAILURE() << "stop: " << s.text;
        }
        return r;
    }
};

// ---------------------------------------------------------------------------
// Two-theta range editor

TEST_F(Editors, RangeTypedLimitsSnapAndIgnoreForeignKeys)
{
    struct Case {
        const char* name;
        std::string keys; // typed into field 1 after it opened
        double tmin;
    };
    // The points lie 0.02 apart, so 12.345 goes to 12.34, while 12.351 is past the middle at 12.35
    // and goes to 12.36. "0" lies before the pattern and gives its first point.
    const Case cases[] = {
        // "10." then three characters; a seventh is ignored, so three
        // Backspaces leave "10." again
        {"six characters at most", "key <BS>\nkey <BS>\nkey \"1237\"\nkey <BS>\nkey <BS>\nkey <BS>\n", 10.00},
        {"minus and letters ignored", "key <BS>\nkey <BS>\nkey \"-a5\"\n", 10.50},
        {"between two points to the nearer", kEmpty + "key \"12.345\"\n", 12.34},
        {"nearer the upper point", kEmpty + "key \"12.351\"\n", 12.36},
        {"zero is the first point", kEmpty + "key \"0\"\n", kFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearlog();
        const Range r = range("ctl 1\n" + c.keys + "key <Enter>\nctl 12\n");
        EXPECT_TRUE(guiharness::logged("\"10.00\"")) << "field 1 at opening";
        EXPECT_EQ(r.status, 4);
        EXPECT_NEAR(r.tmin, c.tmin, 1e-9);
        EXPECT_DOUBLE_EQ(r.tmax, 30.0);
    }
}

TEST_F(Editors, RangeRefusedValuesWarnAndTypeAgain)
{
    // 29.5 to 30 is less than the one degree an interval needs. After the refusal the first Enter
    // closes the message and the second accepts the old value, which the field shows again.
    const Range l = range("ctl 1\n" + kEmpty + "key \"29.5\"\nkey <Enter>\nexpect-log \"beep 200 200\"\n" +
                          "key <Enter>\nkey <Enter>\nctl 12\n");
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"Error on the left value of the interval!\""));
    EXPECT_EQ(l.status, 4);
    EXPECT_DOUBLE_EQ(l.tmin, 10.0) << "typed again from the old value";
    platform::clearlog();
    const Range r = range("ctl 4\n" + kEmpty + "key \"10.5\"\nkey <Enter>\nexpect-log \"beep 200 200\"\n" +
                          "key <Enter>\nkey <Enter>\nctl 12\n");
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"Error on the right value of the interval!\""));
    EXPECT_EQ(r.status, 4);
    EXPECT_DOUBLE_EQ(r.tmax, 30.0);
    // exactly one degree apart is a valid interval
    const Range one = range("ctl 1\n" + kEmpty + "key \"29\"\nkey <Enter>\nctl 12\n");
    EXPECT_EQ(one.status, 4);
    EXPECT_NEAR(one.tmin, 29.0, 1e-9);
}

TEST_F(Editors, RangeOkWithTooNarrowAnIntervalStaysOpen)
{
    // The interval is too narrow from the start, so OK brings the message. Status 5 proves that
    // the editor was still open for the Cancel that follows.
    const Range r = range("ctl 12\nkey <Enter>\nctl 13\n", 29.5, 30.0);
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \" Error on the values of the interval!\""));
    EXPECT_EQ(r.status, 5);
}

TEST_F(Editors, RangeArrowsStepAndStop)
{
    // The first step down reaches the first point and the second finds no room. One step up takes
    // 99.96 to the last point.
    const Range r = range("ctl 2\nctl 2\nctl 6\nctl 12\n", kFirst + 0.02, 99.96);
    EXPECT_EQ(r.status, 4);
    EXPECT_NEAR(r.tmin, kFirst, 1e-9) << "not below the first point";
    EXPECT_NEAR(r.tmax, tthof(kPoints), 1e-9);
    // From 28.98 one step gives 29.00. Another, or a step down of the maximum, would leave less
    // than one degree and is not made.
    const Range m = range("ctl 3\nctl 3\nctl 5\nctl 12\n", 28.98, 30.0);
    EXPECT_NEAR(m.tmin, 29.0, 1e-9) << "the minimum stops one degree below the maximum";
    EXPECT_NEAR(m.tmax, 30.0, 1e-9);
}

TEST_F(Editors, RangeStatusesAndWhatTheyRestore)
{
    // HL and HR in a script stand for the columns of the left and right handle, known only once
    // the plot is drawn.
    struct Case {
        const char* name;
        std::string script;
        int status;
        double tmin, tmax;
    };
    // A refresh during typing gives back the opening limits, so the arrow steps before it are
    // lost; its status tells the field, -7 for field 1 and -4 for field 4. In the fifth case
    // "10.00" becomes "10.05", midway between 10.04 and 10.06, and the upper point is taken.
    const Case cases[] = {
        {"refresh while field 1 is typed", "ctl 2\nctl 1\nkey \"5\"\nkey <Ctrl-L>\n", -7, 10.0, 30.0},
        {"refresh while field 4 is typed", "ctl 6\nctl 4\nkey <Ctrl-L>\n", -4, 10.0, 30.0},
        {"refresh outside typing is OK", "ctl 6\nkey <Ctrl-L>\n", 4, 10.0, 30.02},
        {"OK while typing only ends the typing", "ctl 1\nkey <BS>\nkey \"5\"\nctl 12\nctl 13\n", 5, 10.0, 30.0},
        {"a second OK closes", "ctl 1\nkey <BS>\nkey \"5\"\nctl 12\nctl 12\n", 4, 10.06, 30.0},
        {"Cancel after both handles moved", "drag HL 36 300 36 3\ndrag HR 36 250 36 3\nctl 13\n", 5, 10.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn here first because colof() needs the transform of this window; range() then draws
        // the same window again.
        show(10.0, 30.0);
        std::string s = c.script;
        auto put = [&](const std::string& key, double t) {
            const std::size_t at = s.find(key);
            if (at != std::string::npos) s.replace(at, key.size(), std::to_string(colof(t)));
        };
        put("HL", 10.0);
        put("HR", 30.0);
        const Range r = range(s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NEAR(r.tmin, c.tmin, 1e-9);
        EXPECT_NEAR(r.tmax, c.tmax, 1e-9);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(plotswitch.autoscale, 1);
    }
}

TEST_F(Editors, RangeHandlesStopAtTheOtherHandleAndTheWindowEnd)
{
    show(12.0, 20.0);
    const int l = colof(12.0), r = colof(20.0);
    // OK then refuses the interval, narrower than a degree; Cancel leaves
    // the handles' lines on the screen
    const std::string onto =
        "drag " + std::to_string(l) + " 36 " + std::to_string(r + 40) + " 36 6\nctl 12\nkey <Enter>\nctl 13\n";
    const Range a = range(onto, 12.0, 20.0);
    EXPECT_EQ(a.status, 5);
    EXPECT_TRUE(guiharness::logged(" Error on the values of the interval!"));
    std::vector<int> lines;
    // A row halfway down the plot, away from the handles at the top, where just their lines should
    // have the shadow colour.
    const int row = (winstack.inner[1][1] + 11 + plotgeom.axisrow) / 2;
    for (int x = 1; x < 719; ++x)
        if (px(x, row) == winscheme[2][kButtonShadow]) lines.push_back(x);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], r - 10);
    EXPECT_EQ(lines[1], r);

    // stepped to 10.10 first, then dragged left of the plot
    show(10.0, 30.0);
    platform::clearlog();
    // Five steps of 0.02 bring the minimum to 10.10, so the handle has to be picked up at that
    // column and not at 10.0.
    const std::string left = "ctl 3\nctl 3\nctl 3\nctl 3\nctl 3\ndrag " + std::to_string(colof(10.1)) + " 36 3 36 4\nctl 12\n";
    const Range b = range(left);
    EXPECT_EQ(b.status, 4);
    EXPECT_TRUE(guiharness::logged("beep 100 100"));
    // Compared without tolerance: at the edge the handle takes the window's own limit, not a value
    // worked back from a column.
    EXPECT_EQ(b.tmin, 10.0) << "exactly the window's 2-theta from";
}

TEST_F(Editors, RangeHandleMovesLeaveThePlotAsItWas)
{
    show(10.0, 30.0);
    const int top = winstack.inner[1][1] + 11, bottom = plotgeom.axisrow;
    // The pixels are kept row by row, and the loop after the editor must visit them in the same
    // order for k to fit.
    std::vector<int> before;
    for (int y = top; y <= bottom; ++y)
        for (int x = 1; x < 719; ++x) before.push_back(px(x, y));
    const std::string s = "drag " + std::to_string(colof(10.0)) + " 36 300 36 5\n" + "drag " +
                          std::to_string(colof(30.0)) + " 36 500 36 5\nctl 3\nctl 5\nctl 12\n";
    platform::loadscript(s);
    // Calls the editor directly, since range() would draw the plot again after the pixels were
    // kept.
    Range r{10.0, 30.0, plotwin.ymax, -1};
    std::array<int, 8> sw{};
    rangedlg(r.tmin, r.tmax, r.ymax, sw, r.status);
    ASSERT_EQ(r.status, 4);
    // The handles' lines at the final limits are the one change allowed, so these two columns are
    // left out of the count.
    const int a = colof(r.tmin), b = colof(r.tmax);
    std::size_t k = 0, changed = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 1; x < 719; ++x, ++k)
            if (x != a && x != b && px(x, y) != before[k]) ++changed;
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(px(a, (top + bottom) / 2), winscheme[2][kButtonShadow]);
}

TEST_F(Editors, RangeEnterChoosesZoomOutAndScrollingKeepsTheWidth)
{
    // Enter comes first, with nothing chosen before it, so it acts on the default control.
    const Range r = range("key <Enter>\nctl 13\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_LT(plotlimits[0], kFirst) << "the plot shows the whole processing range";
    EXPECT_GT(plotlimits[1], tthof(kPoints));

    // pages to the right past the end, then to the left past the start:
    // the window keeps its 20 degrees and stays inside the processing range
    struct Case {
        int entry, xin; // the bar's page area, and where in it to click
        double from;    // the window's first 2-theta at the end
    };
    show(10.0, 30.0);
    const Ctrlentry left = ctrltable[596], right = ctrltable[600];
    const int y = (right.y1 + right.y2) / 2;
    const Case cases[] = {{599, right.x1 - 3, tthof(kPoints) - 20.0}, {597, left.x2 + 3, kFirst}};
    for (const Case& c : cases) {
        std::string clicks;
        // Eight pages are more than the range holds, so the last clicks meet its end.
        for (int i = 0; i < 8; ++i) clicks += "click " + std::to_string(c.xin) + " " + std::to_string(y) + "\n";
        const Range q = range(clicks + "ctl 13\n", c.entry == 599 ? 10.0 : 60.0, c.entry == 599 ? 30.0 : 80.0);
        EXPECT_EQ(q.status, 5);
        // The plot adds a twentieth of the window at either side: 1 degree for 20, so the limits
        // start 1 below the first 2-theta and span 22.
        EXPECT_NEAR(plotlimits[0], c.from - 1.0, 0.03) << c.entry;
        EXPECT_NEAR(plotlimits[1] - plotlimits[0], 22.0, 0.05) << "the width is kept";
    }
}

// The window a scroll of any plot tool chooses: span points from the point
// nearest t, inside a processing range narrower than the pattern, moved back
// at its end with the width kept where the range allows.
TEST_F(Editors, ScrolledWindowStaysInsideTheProcessingRange)
{
    // Ten points are cut off at both ends, so the results show whether the processing range or the
    // whole pattern is the limit.
    obspattern.first = 11;
    obspattern.last = kPoints - 10;
    struct Case {
        double t;
        int span, first, last;
    };
    // 0.4 of a step past point 20 still counts as 20, and 0.6 as 21. A start at kPoints - 15 would
    // end 15 past the pattern, so the span moves back whole; a span wider than the range is cut to
    // it.
    const Case cases[] = {
        {tthof(20), 30, 20, 50},
        {tthof(20) + 0.4 * kStep, 30, 20, 50},
        {tthof(20) + 0.6 * kStep, 30, 21, 51},
        {tthof(1), 30, 11, 41},
        {tthof(kPoints - 15), 30, kPoints - 40, kPoints - 10},
        {tthof(20), kPoints, 11, kPoints - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Pointspan p = spanfrom(c.t, c.span);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.last, c.last);
    }
}

TEST_F(Editors, RangeClosingGivesBackTheStatusWidthAndTheSaveSlots)
{
    const int w0 = statwidth;
    const Range r = range("ctl 12\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(statwidth, w0);
    EXPECT_EQ(curmenu, 41);
    // Saving into all four stores succeeds only if the editor has released those it took.
    for (int s = 1; s <= 4; ++s) EXPECT_TRUE(scrsave(10, 10, 20, 20, 1)) << "store " << s;
}

TEST_F(Editors, GoldenOfTheRangeEditor)
{
    plotfixture::goldenstate();
    // The handle picture is drawn again after goldenstate(), in the state the golden was made for.
    plotlogo();
    show(10.0, 30.0);
    platform::loadscript("drag " + std::to_string(colof(30.0)) + " 36 " + std::to_string(colof(27.0)) +
                         " 36 4\nsnap rangedlg_open\nctl 13\n");
    Range r{10.0, 30.0, plotwin.ymax, -1};
    std::array<int, 8> sw{};
    rangedlg(r.tmin, r.tmax, r.ymax, sw, r.status);
    EXPECT_EQ(r.status, 5);
    platform::Rgb shot;
    // ASSERT, because a comparison with a picture that was not read would say nothing. The
    // script's snap wrote the file while the editor was open.
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/rangedlg_open.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/rangedlg_open.png", ".", "rangedlg_open");
    EXPECT_TRUE(d.same) << d.text;
}

// ---------------------------------------------------------------------------
// Single-peak interval editor

class Single : public Editors {
protected:
    // The base class fills the intervals first, and keep() then copies them.
    void SetUp() override
    {
        Editors::SetUp();
        nphasework.nphase = 3;
        keep();
    }
    // The kept copy as the preliminary step leaves it: the fixture's three
    // intervals.
    static void keep()
    {
        // Also sets the 2-theta words of the intervals from their points, so a test may change
        // first and last and call keep() to get a consistent start.
        pksaved = Pksaved{};
        pksaved.count = zoomlevels.current;
        for (int k = 1; k <= pksaved.count; ++k) {
            const auto u = static_cast<std::size_t>(k);
            auto& z = zoomlevels.level[u];
            z.tthmin = tthof(z.first);
            z.tthmax = tthof(z.last);
            pksaved.first[u] = z.first;
            pksaved.last[u] = z.last;
            pksaved.tthmin[u] = z.tthmin;
            pksaved.tthmax[u] = z.tthmax;
        }
        // 9 is a mark: OK overwrites it with 0 or a range number, and Cancel must leave it.
        for (int p = 1; p <= 3; ++p) prelimtable.col[static_cast<std::size_t>(p)][rangecol::range] = 9;
    }
    struct Result {
        int status, changed;
    };
    // Works as range() does, with other control numbers: 1 to 6 edit the limits as there, 8 and 9
    // select the previous and next interval, 13 zooms in, 15 is OK (status 1) and 16 Cancel
    // (status 2).
    Result single(const std::string& script, double tmin = kFirst, double tmax = tthof(kPoints))
    {
        const double y = show(tmin, tmax);
        platform::loadscript(script);
        Result r{-1, -1};
        double a = tmin, b = tmax, ymax = y;
        std::array<int, 8> sw{};
        try {
            singlepkdlg(a, b, ymax, sw, r.status, r.changed);
        } catch (const recio::Stop& s) {
            ADD_FAILURE() << "stop: " << s.text;
        }
        return r;
    }
    static int rangeof(int p) { return rangeno(p); }
    static const Zoomlevels::Level& iv(int k) { return zoomlevels.level[static_cast<std::size_t>(k)]; }
};

TEST_F(Single, ArrowsSelectTheIntervalRoundTheEnds)
{
    struct Case {
        const char* keys;
        int marked; // the phase whose interval the step arrow moved
    };
    // The editor opens on interval 1. One step back wraps to 3, and four steps forward go 2, 3, 1,
    // 2.
    const Case cases[] = {{"ctl 8\n", 3}, {"ctl 8\nctl 9\n", 1}, {"ctl 9\nctl 9\nctl 9\nctl 9\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The OK of the case before changed an interval, so each case needs the intervals and
        // their copy afresh.
        fill();
        keep();
        platform::clearlog();
        const Result r = single(std::string(c.keys) + "ctl 2\nctl 15\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.changed, 1);
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(rangeof(p), p == c.marked ? 3 : 0) << p;
        // ctl 2 moves the lower limit down by one point, which shows the interval that was
        // selected.
        EXPECT_EQ(iv(c.marked).first, pksaved.first[static_cast<std::size_t>(c.marked)] - 1);
        EXPECT_TRUE(guiharness::logged("\"    " + std::to_string(c.marked) + "\"")) << "field 7 in I5";
    }
}

TEST_F(Single, WidthRulesOfTheTypedLimits)
{
    // both intervals end at 30.00
    auto set = [] {
        fill();
        for (int k : {1, 2}) {
            // Point 1200 is at 28.98 and 1251 at 30.00, so both intervals start 1.02 degrees wide.
            zoomlevels.level[static_cast<std::size_t>(k)].first = 1200;
            zoomlevels.level[static_cast<std::size_t>(k)].last = 1251;
        }
        keep();
    };
    struct Case {
        const char* name;
        std::string select, typed;
        const char* message; // nullptr: accepted
        double tmin;
    };
    // Interval 1 needs 0.3 when its minimum is typed: 29.70 leaves just that, 29.72 only 0.28.
    // Interval 2 needs 1.0, so the same 29.70 is refused there. A refused value leaves point 1200.
    const Case cases[] = {
        {"interval 1 takes 0.3", "", "29.70", nullptr, 29.70},
        {"interval 1 below 0.3", "", "29.72", "Too small interval width!", tthof(1200)},
        {"interval 1 beyond the maximum", "", "30.10", "Error on the left limit of the interval!", tthof(1200)},
        {"interval 2 below 1.0", "ctl 9\n", "29.70", "Too small interval width!", tthof(1200)},
        {"interval 2 takes 1.0", "ctl 9\n", "29.00", nullptr, 29.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set();
        platform::clearlog();
        // a refused value is typed again from the old one; Enter then keeps it
        const std::string after = c.message ? "key <Enter>\nkey <Enter>\n" : "";
        const Result r = single(c.select + "ctl 1\n" + kEmpty + "key \"" + c.typed + "\"\nkey <Enter>\n" + after +
                                "ctl 15\n");
        EXPECT_EQ(r.status, 1);
        const int k = c.select.empty() ? 1 : 2;
        EXPECT_NEAR(tthof(iv(k).first), c.tmin, 1e-9);
        EXPECT_NEAR(iv(k).tthmin, c.tmin, 1e-9) << "the 2-theta words follow the points";
        if (c.message)
            EXPECT_TRUE(guiharness::logged(std::string("msgbox \"WARNING !\" \"") + c.message + "\""));
        else
            EXPECT_FALSE(guiharness::logged("msgbox"));
    }
    // the maximum of interval 1 needs 0.5
    set();
    // 29.5 less 28.98 is 0.52, just above the 0.5 that the maximum asks for.
    const Result m = single("ctl 4\n" + kEmpty + "key \"29.5\"\nkey <Enter>\nctl 15\n");
    EXPECT_EQ(m.status, 1);
    EXPECT_NEAR(tthof(iv(1).last), 29.5, 1e-9);
}

TEST_F(Single, OkMarksOnlyTheChangedPhasesAndWritesTheirWindows)
{
    // Two steps up take the end of interval 2 from point 1350 to 1352; its start stays at 1200.
    const Result r = single("ctl 9\nctl 6\nctl 6\nctl 15\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(rangeof(1), 0);
    EXPECT_EQ(rangeof(2), 3);
    EXPECT_EQ(rangeof(3), 0);
    EXPECT_EQ(windowfirst(2), 1200);
    EXPECT_EQ(windowlast(2), 1352);
    EXPECT_NEAR(prelimtable.extra[2][rangeextra::hightth], tthof(1352), 1e-9);
    EXPECT_NEAR(prelimtable.extra[2][rangeextra::lowtth], tthof(1200), 1e-9);
    EXPECT_EQ(windowfirst(3), 4200);

    // Makes the changed intervals the new kept copy. An OK without edits then finds no difference
    // and writes 0 for the three phases.
    keep();
    const Result none = single("ctl 15\n");
    EXPECT_EQ(none.changed, 0);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(rangeof(p), 0);

    // two changed phases: the first gets n, the next n - 1
    keep();
    // Changes intervals 1 and 3 and passes over 2. With three phases the first changed one gets 3
    // and the next 2.
    const Result two = single("ctl 2\nctl 9\nctl 9\nctl 5\nctl 15\n");
    EXPECT_EQ(two.changed, 1);
    EXPECT_EQ(rangeof(1), 3);
    EXPECT_EQ(rangeof(2), 0);
    EXPECT_EQ(rangeof(3), 2);
}

TEST_F(Single, CancelPutsTheKeptCopyBack)
{
    // Changes the start of interval 1, the end of 2 and the start or end of 3, so Cancel has three
    // intervals to put back.
    const Result r = single("ctl 2\nctl 9\nctl 6\nctl 9\nctl 5\nctl 16\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(zoomlevels.current, 3);
    for (int k = 1; k <= 3; ++k) {
        const auto u = static_cast<std::size_t>(k);
        EXPECT_EQ(iv(k).first, pksaved.first[u]);
        EXPECT_EQ(iv(k).last, pksaved.last[u]);
        EXPECT_DOUBLE_EQ(iv(k).tthmin, pksaved.tthmin[u]);
        EXPECT_EQ(rangeof(k), 9) << "Cancel writes no range number";
    }
}

TEST_F(Single, ZoomInAtThePatternStartAndADragPastTheZoomedEdge)
{
    // An interval at the very start leaves no points on its left for the zoom to add, so the
    // window must begin at point 1.
    zoomlevels.level[1].first = 1;
    zoomlevels.level[1].last = 100;
    keep();
    const Result z = single("ctl 13\nctl 16\n");
    EXPECT_EQ(z.status, 2);
    EXPECT_EQ(plotwin.first, 1);
    EXPECT_LT(plotlimits[0], kFirst);

    // interval 2 (1200..1350) zoomed: the plot shows points 950 to 1600
    fill();
    keep();
    platform::clearlog();
    const double y = show(kFirst, tthof(kPoints));
    (void)y;
    // the handle's column after the zoom is only known inside; the script
    // drags from the column the zoomed transform gives
    const int zf = 950, zl = 1600;
    double keepx[4] = {plotxform.xscale, plotxform.xoffset};
    (void)keepx;
    // Repeats the plot's transform by hand: a margin of a twentieth at either side, spread over
    // 720 columns. Points 950 to 1600 cover 13 degrees, 14.3 with the margins, or about 50 columns
    // a degree.
    const double x0 = tthof(zf) - (tthof(zl) - tthof(zf)) / 20.0, x1 = tthof(zl) + (tthof(zl) - tthof(zf)) / 20.0;
    const double xs = 720.0 / (x1 - x0), xo = 0.0 / xs - x0;
    const int hx = static_cast<int>(std::lround((tthof(1200) + xo) * xs));
    // Picks up the lower handle at its zoomed column and pulls it left of the plot. It stops with
    // a beep at the window's first point, 950, and OK writes that limit for phase 2.
    const Result d = single("ctl 9\nctl 13\ndrag " + std::to_string(hx) + " 36 3 36 4\nctl 15\n");
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(plotwin.first, zf);
    EXPECT_EQ(plotwin.last, zl);
    EXPECT_TRUE(guiharness::logged("beep 100 100"));
    EXPECT_EQ(iv(2).first, zf) << "the zoomed window's 2-theta from";
    EXPECT_NEAR(prelimtable.extra[2][rangeextra::lowtth], tthof(zf), 1e-9);
}

TEST_F(Single, GoldenOfTheSinglePeakEditor)
{
    plotfixture::goldenstate();
    // Set again, with a new kept copy, so that the editor starts from the state goldenstate()
    // leaves.
    nphasework.nphase = 3;
    keep();
    plotlogo();
    // Selects interval 2 before the picture is taken, and Cancel then closes the editor with
    // status 2.
    platform::loadscript("ctl 9\nsnap singlepk_open\nctl 16\n");
    const double y = show(20.0, 35.0);
    double a = 20.0, b = 35.0, ymax = y;
    int status = 0, changed = 0;
    std::array<int, 8> sw{};
    singlepkdlg(a, b, ymax, sw, status, changed);
    EXPECT_EQ(status, 2);
    platform::Rgb shot;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/singlepk_open.png", shot));
    const platform::Imagediff d = platform::compareimage(
        shot, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/singlepk_open.png", ".", "singlepk_open");
    EXPECT_TRUE(d.same) << d.text;
}

} // namespace
