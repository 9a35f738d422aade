// The dialog "Set Plot Options": which switches a prompt step lets the
// user toggle (the others beep), the x-axis unit, the two columns of the
// page "Phases" and its at-most-one-switch rule, and the golden of both
// pages.

#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "app/workflow.hpp"
#include "records/phasenames.hpp"
#include "dialogs/plotoptdlg.hpp"
#include "rietveld/rietrefine.hpp"
#include "plot/patplot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace guiharness;

namespace {

// Controls: 2 "OK", 3 "Cancel", 4 the page list; General: 5 to 12 the
// switches, 13 "Two Theta", 14 "d"; Phases: 5 + 2 (p - 1) the profile of
// phase p, one more its histogram.
const std::string kOK = "ctl 2\n", kCancel = "ctl 3\n";
std::string ctl(int k) { return "ctl " + std::to_string(k) + "\n"; }

// Entry k labels switch k of the two arrays given to the dialog, which is control 5 + k: "X Axis",
// entry 4, is control 9. The lambda pads every label with blanks to 30 characters.
const std::vector<std::string> kLabels = [] {
    std::vector<std::string> l{"Observed Prof.",  " Computed Prof.",  "     Background", "Difference Prof",
                               "         X Axis", "Mark Reflections", "Mark Back. Points", " Mark Intervals"};
    for (auto& s : l) s.resize(30, ' ');
    return l;
}();

// The page list's row r, clicked (the dialog at (40, 70)).
std::string pagerow(int r)
{
    // Reads the font cell, so the window must be open before a script calls this. Below the
    // dialog's top at 70 come 40 pixels, a gap of 0.2 cells and rows 1.4 cells high; the 0.5 aims
    // at the middle of the row. With a cell height of 15, row 2 gives 70 + 40 + 3 + 31.5 = 144.5,
    // cut to 144.
    const double ch = fontcell.height;
    const int y = static_cast<int>(70 + 2 * 20 + 0.2 * ch + (r - 1 + 0.5) * 1.4 * ch);
    return "click 90 " + std::to_string(y) + "\n";
}

// n must not exceed 3, the number of names held here. They are stored from index 1.
void phases(int n)
{
    const char* names[3] = {"/data/quartz.pha", "/data/corundum.pha", "rutile.pha"};
    phasefiles = Phasefiles{};
    phasefiles.count = n;
    for (int p = 1; p <= n; ++p) phasefiles.name[static_cast<std::size_t>(p)] = names[p - 1];
}

struct Outcome {
    int status = 0;
    std::array<int, 8> sw{};
};

// The dialog over a fresh window; the script is built after the window
// opened, so that it may use the font's cell.
Outcome rundialog(std::array<int, 8> sw, std::array<int, 8> enabled, std::string (*script)())
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    // Cleared after the window opened, so that beeps() and headings() count only what the dialog
    // itself logs.
    platform::clearlog();
    platform::loadscript(script());
    Outcome r;
    plotoptdlg(40, 70, kLabels, 8, sw, enabled, r.status);
    unsetenv("VARDEL_LOG_TEXT");
    r.sw = sw;
    return r;
}

int beeps()
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l == "beep 100 100") ++n;
    return n;
}

// Counts drawings, not columns on the screen: a page drawn twice would count its headings twice.
int headings()
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.find("\"Profile  Histogram\"") != std::string::npos) ++n;
    return n;
}

} // namespace

TEST(Plotoptdlg, StepOneTogglesThreeSwitchesAndBeepsForFive)
{
    phases(2);
    plotswitch.xunit = 1;
    // Controls 5 to 12 are each pressed once. Only entries 0, 4 and 5 are enabled, so controls 5
    // and 9 turn their switches off, control 10 turns its one on, and the other five beep and keep
    // their values.
    const Outcome r = rundialog({1, 1, 1, 1, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 1, 0, 0}, [] {
        std::string s;
        for (int k = 5; k <= 12; ++k) s += ctl(k);
        return s + kOK;
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.sw, (std::array<int, 8>{0, 1, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(beeps(), 5);
    EXPECT_EQ(winlevel, 1);
}

TEST(Plotoptdlg, UnitAndCancel)
{
    phases(2);
    const std::array<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        std::string name;
        std::string (*script)();
        int status, xunit;
    };
    // Control 14 flips the unit and does not just select it: one press gives 0, two give 1 again.
    // Control 13, pressed while 2-theta is in use, also flips to 0.
    const Case cases[] = {
        {"d once", [] { return ctl(14) + kOK; }, 1, 0},
        {"d twice", [] { return ctl(14) + ctl(14) + kOK; }, 1, 1},
        {"two theta while on", [] { return ctl(13) + kOK; }, 1, 0},
        {"cancel reports 2", [] { return ctl(5) + kCancel; }, 2, 1},
        {"esc does nothing, enter is OK", [] { return ctl(14) + "key <Esc>\nkey <Enter>\n"; }, 1, 0},
        {"ctrl-l keeps the values", [] { return ctl(5) + ctl(14) + "key <Ctrl-L>\n" + kOK; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog writes the unit to this global, so each case has to start from 1 again.
        plotswitch.xunit = 1;
        const Outcome r = rundialog(all, all, c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(plotswitch.xunit, c.xunit);
    }
    // Ctrl-L draws the dialog again with the switch as toggled.
    plotswitch.xunit = 1;
    const Outcome r = rundialog({1, 1, 1, 1, 1, 1, 1, 1}, all, [] { return ctl(5) + "key <Ctrl-L>\n" + kOK; });
    EXPECT_EQ(r.sw[0], 0);
    EXPECT_EQ(plotswitch.xunit, 1);
}

TEST(Plotoptdlg, PhasesPageColumns)
{
    // The arguments are the phase and the number of phases. With three phases the first column
    // takes the extra one.
    EXPECT_EQ(plotoptcolumn(1, 3), 1);
    EXPECT_EQ(plotoptcolumn(2, 3), 1);
    EXPECT_EQ(plotoptcolumn(3, 3), 2) << "three phases: phase 3 alone in the second column";
    EXPECT_EQ(plotoptcolumn(1, 1), 1);
    EXPECT_EQ(plotoptcolumn(2, 2), 2);
    const std::array<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        phases(n);
        rundialog(all, all, [] { return pagerow(2) + kOK; });
        EXPECT_EQ(headings(), n == 1 ? 1 : 2) << "a heading over every column";
    }
}

TEST(Plotoptdlg, PhaseSwitches)
{
    const std::array<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        std::string name;
        int step, refined;
        std::string (*script)();
        std::array<int, 3> profile, sticks; // phases 1 and 2 after (index 0 unused)
    };
    // Before: phase 1 profile on, phase 2 histogram on.
    const Case cases[] = {
        {"histogram turns the profile off", 3, 0, [] { return pagerow(2) + ctl(6) + kOK; }, {0, 0, 0}, {0, 1, 1}},
        {"profile turns the histogram off", 3, 0, [] { return pagerow(2) + ctl(7) + kOK; }, {0, 1, 1}, {0, 0, 0}},
        {"a switch that is on goes off", 0, 1, [] { return pagerow(2) + ctl(5) + ctl(8) + kOK; }, {0, 0, 0}, {0, 0, 0}},
        {"no profile column before the refinement", 2, 0, [] { return pagerow(2) + ctl(5) + ctl(7) + kOK; }, {0, 1, 0},
         {0, 0, 1}},
    };
    // Controls 5 and 6 are phase 1's profile and histogram, 7 and 8 those of phase 2. In the first
    // case control 6 turns phase 1's histogram on and its profile off, while phase 2 keeps its
    // histogram. In the last case, step 2 with nothing refined, 5 and 7 change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phases(2);
        promptstep = c.step;
        refinedone = c.refined;
        phaseswitch = Phaseswitch{};
        phaseswitch.keptprofile[1] = 1;
        phaseswitch.keptsticks[2] = 1;
        const Outcome r = rundialog(all, all, c.script);
        EXPECT_EQ(r.status, 1);
        for (std::size_t p = 1; p <= 2; ++p) {
            EXPECT_EQ(phaseswitch.keptprofile[p], c.profile[p]) << p;
            EXPECT_EQ(phaseswitch.keptsticks[p], c.sticks[p]) << p;
        }
    }
    // These globals outlive the test, so they go back to their neutral values for the tests that
    // follow.
    promptstep = 0;
    refinedone = 0;
    phaseswitch = Phaseswitch{};
}

TEST(Plotoptdlg, Goldens)
{
    phases(3);
    promptstep = 3;
    plotswitch.xunit = 1;
    phaseswitch = Phaseswitch{};
    phaseswitch.keptprofile[1] = 1;
    phaseswitch.keptsticks[2] = phaseswitch.keptsticks[3] = 1;
    // The lambda builds the script late because pagerow() needs the open window. Each snap
    // precedes the action that would remove its page.
    rundialog({1, 1, 1, 0, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1},
              [] { return "snap dialog_plotopt_general\n" + pagerow(2) + "snap dialog_plotopt_phases\n" + kCancel; });
    expectdlgsnap("dialog_plotopt_general");
    expectdlgsnap("dialog_plotopt_phases");
    promptstep = 0;
    phaseswitch = Phaseswitch{};
    phasefiles = Phasefiles{};
}
