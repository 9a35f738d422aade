// The viewer's plot-type and options dialogs, driven by scripts: the
// switches, sub-styles and probability slider of the plot type, Cancel and
// refresh, what plotstyle applies (colour set, ellipsoid size, the
// triad-only type 7), and the Options command's follow-up through the
// command loop (cell box, base atoms, zoom, view distance).

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "gui/colours.hpp"
#include "gui/guisvc.hpp"
#include "gui/menutree.hpp"
#include "gui/statusline.hpp"
#include "gui/palette.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/plottype.hpp"
#include "viewer/viewloop.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace viewhelp;

// Plot-type dialog with seven types, controls within the level: 1 title,
// 2-8 the types, 9 Restraints, 10 Black Background, 11-13 thin, normal,
// thick sticks, 14-18 the slider (left arrow, left track, thumb, right
// track, right arrow), 19 OK, 20 Cancel.
constexpr int kType1 = 2, kRestr = 9, kBlack = 10, kThin = 11, kLeft = 14, kRight = 18, kOK = 19, kCancel = 20;
int typectl(int t) { return kType1 + t - 1; }

std::string repeat(const std::string& step, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += step + "\n";
    return s;
}

bool beeped() { return guiharness::logged("beep 100 100"); }

// The dialogs alone over the main window, with their captions in the menu
// tree.
class ViewStyleDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewhelp::resetviewer();
        guiharness::openmain();
        tree = menutree;
        styledlgmenus();
        savedset = colset;
        savedschemes = colschemes;
        platform::clearlog();
    }
    void TearDown() override
    {
        menutree = tree;
        colset = savedset;
        colschemes = savedschemes;
        windowhelp::closewindow();
        viewhelp::resetviewer();
    }
    // The plot-type dialog at the place plotstyle opens it.
    int plottype(const std::string& script, int& type, int& sub)
    {
        platform::loadscript(script);
        curmenu = kPlotTypeMenu;
        int status = 0;
        plottypedlg(120, 60, 540, 13 * lineheight + 20 + 10 + 112, 7, type, sub, status);
        return status;
    }
    int options(const std::string& script, int (&values)[10], const int (&enabled)[10])
    {
        platform::loadscript(script);
        curmenu = kViewOptsMenu;
        int status = 0;
        viewoptsdlg(140, 60, 360, 2 * 5 + 20 + 12 * lineheight + 108, 7, values, enabled, status);
        return status;
    }
    Menutree tree;
    int savedset = 1;
    Colschemes savedschemes;
};

TEST_F(ViewStyleDialog, SliderFollowsTypeSix)
{
    // The slider moves p only while type 6 is chosen; the snapshot shows
    // type 6 with the slider enabled and the sub-styles greyed.
    viewstate.ellprob = 0.5;
    int type = 2, sub = 2;
    const std::string script = repeat("ctl 18", 3) + "ctl " + std::to_string(typectl(6)) + "\n" + repeat("ctl 18", 3) +
                               "snap viewer_plottype_dlg\nctl " + std::to_string(typectl(3)) + "\n" +
                               repeat("ctl 18", 3) + "ctl 19\n";
    EXPECT_EQ(plottype(script, type, sub), kOK - 1);
    EXPECT_EQ(type, 3);
    EXPECT_NEAR(viewstate.ellprob, 0.53, 1e-9);
    expectdlgsnap("viewer_plottype_dlg");
}

TEST_F(ViewStyleDialog, ProbabilityLimitsAndFineSteps)
{
    struct Case {
        const char* name;
        double start;
        std::string steps;
        double expect;
    };
    const Case cases[] = {
        {"up to 1.0 and no further", 0.5, repeat("ctl 18", 80), 1.0},
        {"0.98 then one coarse step", 0.97, repeat("ctl 18", 2), 0.99},
        {"above 0.98 in thousandths", 0.99, repeat("ctl 18", 3), 0.993},
        {"back down in thousandths", 1.0, repeat("ctl 14", 5), 0.995},
        {"below 0.98 coarse again", 0.981, repeat("ctl 14", 2), 0.97},
        {"down to 0.1 and no further", 0.5, repeat("ctl 14", 80), 0.1},
        {"track pages of 0.1", 0.5, repeat("ctl 15", 2), 0.3},
    };
    for (const Case& c : cases) {
        viewstate.ellprob = c.start;
        int type = 6, sub = 2;
        plottype(c.steps + "ctl 19\n", type, sub);
        EXPECT_NEAR(viewstate.ellprob, c.expect, 1e-9) << c.name;
    }
}

TEST_F(ViewStyleDialog, CancelRestoresAllFiveOKStoresSwitches)
{
    // Type 6, thin sticks refused there, p up, both switches toggled.
    const std::string edits = "ctl " + std::to_string(typectl(4)) + "\nctl 11\nctl " + std::to_string(typectl(6)) +
                              "\nctl 13\n" + repeat("ctl 18", 4) + "ctl 9\nctl 10\n";
    struct Case {
        int button, type, sub, restraints, black;
        double p;
    };
    const Case cases[] = {{kCancel, 2, 2, 1, 0, 0.5}, {kOK, 6, 1, 0, 1, 0.54}};
    for (const Case& c : cases) {
        viewstate.restraints = 1;
        viewstate.blackback = 0;
        viewstate.ellprob = 0.5;
        int type = 2, sub = 2;
        platform::clearlog();
        const int status = plottype(edits + "ctl " + std::to_string(c.button) + "\n", type, sub);
        EXPECT_EQ(status, c.button - 1);
        EXPECT_EQ(type, c.type) << c.button;
        EXPECT_EQ(sub, c.sub) << c.button;
        EXPECT_EQ(viewstate.restraints, c.restraints) << c.button;
        EXPECT_EQ(viewstate.blackback, c.black) << c.button;
        EXPECT_NEAR(viewstate.ellprob, c.p, 1e-9) << c.button;
        // The thick-stick click under type 6 beeped.
        EXPECT_TRUE(beeped());
    }
}

TEST_F(ViewStyleDialog, SwitchesLockedInTypeSevenAndRefresh)
{
    viewstate.restraints = 1;
    viewstate.blackback = 0;
    int type = 7, sub = 2;
    EXPECT_EQ(plottype("ctl 9\nctl 10\nctl 19\n", type, sub), kOK - 1);
    EXPECT_EQ(viewstate.restraints, 1);
    EXPECT_EQ(viewstate.blackback, 0);
    EXPECT_TRUE(beeped());
    // A refresh request closes at once with -12, the switches not stored.
    type = 2;
    EXPECT_EQ(plottype("ctl 9\nkey <Ctrl-L>\n", type, sub), -12);
    EXPECT_EQ(viewstate.restraints, 1);
}

TEST_F(ViewStyleDialog, BlackBackgroundColourSets)
{
    // On selects set 3 and its colours; off goes back to the set in use
    // before, or to set 1 from sets 3 and 4.
    struct Case {
        int before, after;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{4, 1}}) {
        colset = c.before;
        backgroundset(1);
        EXPECT_EQ(colset, 3);
        const Colschemes::Set& s3 = colschemes.set[3];
        EXPECT_EQ(plotcolours[1], s3.curdraw[1]);
        EXPECT_EQ(winscheme[1][4], s3.curmain[4]);
        EXPECT_EQ(winscheme[2][5], s3.curdialog[5]);
        int r = 0, g = 0, b = 0;
        rgbunpack(s3.curpal[std::size_t(winscheme[1][4])], r, g, b);
        EXPECT_LT(std::max({r, g, b}), 25) << "the drawing's background is dark";
        backgroundset(0);
        EXPECT_EQ(colset, c.after) << c.before;
        const Colschemes::Set& s = colschemes.set[std::size_t(c.after)];
        for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) EXPECT_EQ(plotcolours[i], s.curdraw[i]) << i;
        EXPECT_EQ(winscheme[1][4], s.curmain[4]);
        EXPECT_EQ(platform::canvas().paletteEntry(1), std::uint32_t(s.curpal[1])) << c.before;
    }
}

TEST_F(ViewStyleDialog, StickRadiusOfSubStyles)
{
    struct Case {
        int style, sub;
        double factor;
    };
    const Case cases[] = {{3, 1, 0.5}, {4, 2, 1.0}, {5, 3, 1.5}, {2, 3, 1.0}, {6, 1, 1.0}};
    for (const Case& c : cases) {
        viewstate.style = c.style;
        viewstate.substyle = c.sub;
        EXPECT_DOUBLE_EQ(stickfactor(), c.factor) << c.style << " " << c.sub;
    }
}

TEST(ViewStyleSticks, SubStyleSetsStickWidth)
{
    // Two bonded atoms 2 A apart in ball-and-stick: the stick's width at
    // the bond's middle is half, once and one and a half times that of
    // normal sticks.
    resetviewer();
    viewstate.labels = 0;
    windowhelp::openwindow();
    for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = i + 1;
    winstack.inner[1][0] = 100;
    winstack.inner[1][1] = 20;
    winstack.inner[1][2] = 700;
    winstack.inner[1][3] = 420;
    for (int k = 0; k < 2; ++k) {
        Viewentry& e = viewatoms.at(++viewatoms.ndisp);
        e.pos = {2.0 * k, 0, 0};
        e.radius = 0.3;
        e.colour = 12;
        e.base = e.order = viewatoms.ndisp;
        e.label = "C" + std::to_string(viewatoms.ndisp) + "      ";
    }
    bondtab.nbond = 1;
    bondtab.h(1) = 1;
    bondtab.m(1) = 2;
    resetextent();
    posturn(kUnit3, 1);
    viewfit();
    auto width = [](int sub) {
        viewstate.style = 3;
        viewstate.substyle = sub;
        int status = 0;
        viewredraw(2, status);
        const Viewentry& a = viewatoms.at(1);
        const Viewentry& b = viewatoms.at(2);
        const int x = (a.px + b.px) / 2, bg = winscheme[1][4];
        int n = 0;
        for (int y = a.py - 100; y <= a.py + 100; ++y) n += windowhelp::px(x, y) != bg;
        return n;
    };
    const int normal = width(2);
    ASSERT_GT(normal, 10);
    struct Case {
        int sub;
        double factor;
    };
    for (const Case c : {Case{1, 0.5}, Case{3, 1.5}}) EXPECT_NEAR(width(c.sub), c.factor * normal, 2) << c.sub;
    windowhelp::closewindow();
    resetviewer();
}

TEST_F(ViewStyleDialog, OptionsEdgeCases)
{
    // Controls: 1 title, 2-8 the options, 9 OK, 10 Cancel.
    const int all[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    {
        // A locked option beeps and keeps its state.
        int values[10] = {1, 0, 1, 1, 1, 0, 0};
        int locked[10] = {1, 0, 1, 1, 0, 1, 1, 1, 1, 1};
        EXPECT_EQ(options("ctl 3\nctl 6\nctl 9\n", values, locked), 8);
        EXPECT_EQ(values[1], 0);
        EXPECT_EQ(values[4], 1);
        EXPECT_TRUE(beeped());
    }
    {
        // The second button undoes every toggle.
        int values[10] = {1, 0, 1, 1, 1, 0, 0};
        const int before[10] = {1, 0, 1, 1, 1, 0, 0};
        viewstate.distance = 9.0e33;
        EXPECT_EQ(options("ctl 2\nctl 3\nctl 4\nctl 7\nctl 8\nctl 2\nctl 10\n", values, all), 9);
        for (int k = 0; k < 10; ++k) EXPECT_EQ(values[k], before[k]) << k;
        EXPECT_EQ(viewstate.distance, 9.0e33);
    }
    // The first button stores the view distance of option 7.
    struct Case {
        int option7;
        const char* steps;
        double distance, expect;
    };
    const Case cases[] = {
        {0, "ctl 9\n", 200, 9.0e33},       // off: no perspective
        {0, "ctl 8\nctl 9\n", 9.0e33, 200}, // turned on: the slider's 200
        {1, "ctl 8\nctl 9\n", 200, 9.0e33}, // turned off
        {1, "ctl 9\n", 150, 150},           // on and kept
    };
    for (const Case& c : cases) {
        int values[10] = {1, 0, 1, 1, 1, 0, c.option7};
        viewstate.distance = c.distance;
        EXPECT_EQ(options(c.steps, values, all), 8);
        EXPECT_EQ(viewstate.distance, c.expect) << c.steps << " from " << c.distance;
    }
    {
        // A refresh request returns -12 and keeps the toggles.
        int values[10] = {1, 0, 1, 1, 1, 0, 0};
        EXPECT_EQ(options("ctl 2\nkey <Ctrl-L>\n", values, all), -12);
        EXPECT_EQ(values[0], 0);
    }
}

TEST_F(ViewStyleDialog, OptionsSnapshot)
{
    int values[10] = {1, 1, 1, 1, 0, 0, 1};
    const int all[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    options("snap viewer_options_dlg\nctl 9\n", values, all);
    expectdlgsnap("viewer_options_dlg");
}

// ------------------------------------------------- through the command loop

std::function<void()> probe;
int probes = 0;

void probeslot(int& status)
{
    status = 0;
    ++probes;
    if (probe) probe();
}

// Column commands: Plot Type control 7, Options 8, Polygon 11, Geometry
// 14, Edit 15; Exit 5 with NO 3.
const std::string kExitNo = "ctl 5\nctl 3\n";

class ViewStyleLoop : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain(720, 463);
        const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
        for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
        plotxform.leftmargin = 88;
        plotxform.bottommargin = 0;
        guisvc.saveimage = probeslot;
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
        celldraw = Celldraw{};
        probe = nullptr;
        probes = 0;
        savedset = colset;
        platform::clearlog();
        // C(1) bonded to O(2), O(3) and N(4), well inside the cell.
        load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
             {{"c", 0.5, 0.5, 0.5, 1, 1, 1},
              {"o", 0.62, 0.5, 0.5, 1, 1, 1},
              {"o", 0.45, 0.61, 0.5, 1, 1, 1},
              {"n", 0.45, 0.45, 0.62, 1, 1, 1}});
        blanklabels();
    }
    void TearDown() override
    {
        guisvc = guiservices();
        viewhooks = Viewhooks{};
        celldraw = Celldraw{};
        probe = nullptr;
        colset = savedset;
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
    void run(const std::string& script)
    {
        platform::loadscript(script);
        asmain([&] { viewstart(2); });
    }
    int savedset = 1;
};

TEST_F(ViewStyleLoop, BlackBackgroundThroughPlotType)
{
    // A refresh request drops the toggle and opens the dialog again; then
    // Black Background on (set 3) and off again (back to set 2).
    colset = 2;
    std::vector<int> sets;
    probe = [&] { sets.push_back(colset * 10 + viewstate.blackback); };
    run("ctl 7\nctl 10\nkey <Ctrl-L>\nkey <Ctrl-P>\nctl 10\nctl 19\nkey <Ctrl-P>\nctl 7\nctl 10\nctl 19\nkey <Ctrl-P>\n" +
        kExitNo);
    EXPECT_EQ(sets, (std::vector<int>{20, 31, 20}));
    const Colschemes::Set& s2 = colschemes.set[2];
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) EXPECT_EQ(plotcolours[i], s2.curdraw[i]) << i;
}

TEST_F(ViewStyleLoop, OptionsRefreshReopensAndKeepsToggles)
{
    // Labels off, a refresh request, the dialog again: OK.
    run("ctl 8\nctl 2\nkey <Ctrl-L>\nkey <Ctrl-P>\nctl 9\n" + kExitNo);
    EXPECT_EQ(viewstate.labels, 0);
    EXPECT_EQ(viewloopstate.options[1], 0);
    // The probe ran inside the reopened dialog: Ctrl-P reached the window.
    EXPECT_EQ(probes, 1);
}

TEST_F(ViewStyleLoop, CellOptionOpensCellDialog)
{
    // Cell on, the cell dialog: Esc puts the option back.
    int step = 0;
    probe = [&] {
        ++step;
        EXPECT_EQ(viewstate.celldraw, 0);
        EXPECT_EQ(viewloopstate.options[2], 0);
        EXPECT_EQ(viewatoms.ndisp, 4);
    };
    run("ctl 8\nctl 3\nctl 9\nkey <Esc>\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 1);

    // Cell on, two cells along a (the dialog's first up arrow), OK: the
    // displayed set spans both cells; then Cell off: the base atoms again.
    step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            EXPECT_EQ(viewstate.celldraw, 1);
            EXPECT_EQ(viewbox.cellmode[0], 2);
            EXPECT_EQ(viewatoms.ndisp, 8);
            int shifted = 0;
            for (int i = 5; i <= 8; ++i)
                if (viewatoms.at(i).frac[0] > 1) ++shifted;
            EXPECT_EQ(shifted, 4);
        } else {
            EXPECT_EQ(viewstate.celldraw, 0);
            EXPECT_EQ(viewatoms.ndisp, 4);
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(viewatoms.at(i).base, i);
        }
    };
    run("ctl 8\nctl 3\nctl 9\nctl 2\nctl 20\nkey <Ctrl-P>\nctl 8\nctl 3\nctl 9\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 2);
}

TEST_F(ViewStyleLoop, AutoFitOnZoomsToContent)
{
    // The view shifted by hand (auto-fit off), then Auto Fit on: the
    // picture is centred in the drawing area again.
    int step = 0;
    auto centre = [] {
        int lo = 99999, hi = -99999;
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            lo = std::min(lo, viewatoms.at(i).px);
            hi = std::max(hi, viewatoms.at(i).px);
        }
        return (lo + hi) / 2;
    };
    int mid = 0;
    probe = [&] {
        ++step;
        const int* in = winstack.inner[1];
        mid = (in[0] + in[2]) / 2;
        if (step == 1) {
            viewstate.autofit = 0;
            viewloopstate.options[3] = 0;
            const double w = viewstate.window[2] - viewstate.window[0];
            viewstate.window[0] += w / 3;
            viewstate.window[2] += w / 3;
            int st = 0;
            viewredraw(0, st);
            EXPECT_GT(std::abs(centre() - mid), 50);
        } else {
            EXPECT_EQ(viewstate.autofit, 1);
            EXPECT_LE(std::abs(centre() - mid), 2);
        }
    };
    run("key <Ctrl-P>\nctl 8\nctl 4\nctl 9\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 2);
}

TEST_F(ViewStyleLoop, PerspectiveGivesDistance200)
{
    run("ctl 8\nctl 8\nctl 9\n" + kExitNo);
    EXPECT_EQ(viewstate.distance, 200);
    EXPECT_EQ(viewloopstate.options[7], 1);
}

TEST_F(ViewStyleLoop, ProbabilityRescalesEllipsoids)
{
    // Type 6, p from 0.5 to 0.9 in 40 steps: the radius of an ellipsoid
    // becomes c(0.9) sqrt(U).
    int step = 0;
    probe = [&] {
        ++step;
        EXPECT_EQ(viewstate.style, 6);
        EXPECT_NEAR(viewstate.ellprob, 0.9, 1e-9);
        // Atom 1 with B 1: U = 1 / (8 pi^2) on the diagonal.
        const double u = 1.0 / 78.95684;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(1 / std::sqrt(ellmat.m(1)[k][k]), 2.5003 * std::sqrt(u), 1e-5) << k;
    };
    run("ctl 7\nctl " + std::to_string(typectl(6)) + "\n" + repeat("ctl 18", 40) + "ctl 19\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 1);
}

TEST_F(ViewStyleLoop, TypeSevenDrawsTriadAndRefusesTools)
{
    // Type 7, then Polygon, Geometry and Edit: each refused with the
    // warning (its OK is control 2); the cell box is on.
    const std::string refuse = "ctl 2\n";
    run("ctl 7\nctl " + std::to_string(typectl(7)) + "\nctl 19\nctl 11\n" + refuse + "ctl 14\n" + refuse + "ctl 15\n" +
        refuse + kExitNo);
    EXPECT_EQ(viewstate.style, 7);
    EXPECT_EQ(viewstate.celldraw, 1);
    int refusals = 0;
    for (const std::string& l : platform::eventlog())
        if (l.rfind("msgbox ", 0) == 0 && l.find("When polyhedra are on") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 3);
}

} // namespace
