// The plot-options and distance-limits dialogs as the workflow controller
// opens them from its menu items: what reaches the plot and the report
// after "OK" and "Cancel", and the limits kept between the rounds of the
// distances report.

#include "guiharness.hpp"
#include "starthelp.hpp"

#include "base/listing.hpp"
#include "app/workflow.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "rietveld/rietrefine.hpp"
#include "gui/browser.hpp"
#include "gui/winstart.hpp"
#include "rietveld/distang.hpp"
#include "records/results.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Flow : starthelp::Started {
    static inline std::vector<std::string> calls;
    void SetUp() override
    {
        starthelp::Started::SetUp();
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        calls.clear();
        guisvc = guiservices();
        obspattern.npts = 201;
        obspattern.first = 1;
        obspattern.last = 201;
        for (int i = 1; i <= 201; ++i) obspattern.at(i, 7) = 20.0 + 0.2 * (i - 1);
        tthrange = Tthrange{20.0, 60.0, 0.2};
        plotswitch = Plotswitch{};
        plotswitch.xunit = 1;
        plotwin = Plotwin{};
        runflags = Runflags{};
        menustage = 0;
        phasefiles = Phasefiles{};
        phasefiles.count = 2;
        phasefiles.name[1] = "quartz.pha";
        phasefiles.name[2] = "corundum.pha";
        refinedone = 1;
        // The plot as the switches have it when it is drawn (the controller
    // starts it with its own eight switches).
        guisvc.patplot = [](int, int&, int&, double, double, double& ymax, int) {
            const Plotswitch& s = plotswitch;
            calls.push_back("plot " + std::to_string(s.observed) + std::to_string(s.calculated) +
                            std::to_string(s.background) + std::to_string(s.difference) + std::to_string(s.xaxis) +
                            std::to_string(s.reflmarks) + std::to_string(s.bkgmarks) + std::to_string(s.intervals) +
                            " unit " + std::to_string(s.xunit));
            ymax = 1000;
        };
    }
    void TearDown() override
    {
        refinedone = 0;
        phasefiles = Phasefiles{};
        distlimits = Distlimits{};
        starthelp::Started::TearDown();
    }
};

void waitfor(int stage, int step, const std::string& script)
{
    platform::loadscript(script);
    int plotmode = 7, action = -5, waitflag = 1;
    try {
        stagewait(stage, plotmode, waitflag, step, action);
    } catch (const recio::Stop& s) {
        std::string log;
        for (const auto& l : platform::eventlog()) log += l + "\n";
        ADD_FAILURE() << s.text << "\n" << log;
    }
}

// Plot-options controls: 2 "OK", 3 "Cancel"; 5 to 12 the switches, 14 "d".
const std::string kPlotOptions = "menu \"Tools\" \"Plot Options\"\n", kContinue = "menu \"Continue\"\n";

} // namespace

TEST_F(Flow, PlotOptionsOkRedrawsWithTheSwitchesAndCancelLeavesThePlot)
{
    struct Case {
        std::string name, dialog;
        std::vector<std::string> plots;
    };
    const Case cases[] = {
        {"ok", "ctl 7\nctl 8\nctl 5\nctl 2\n", {"plot 11111100 unit 1", "plot 01001100 unit 1"}},
        {"cancel after toggles and the unit", "ctl 7\nctl 14\nctl 3\n", {"plot 11111100 unit 1"}},
        {"ctrl-l, then ok", "ctl 7\nkey <Ctrl-L>\nctl 14\nctl 2\n", {"plot 11111100 unit 1", "plot 11011100 unit 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        plotswitch.xunit = 1;
        waitfor(5, 5, kPlotOptions + c.dialog + kContinue);
        EXPECT_EQ(calls, c.plots);
        EXPECT_EQ(winlevel, 1);
    }
}

TEST_F(Flow, DistancesRoundsKeepTheLimitsAndSwitches)
{
    guisvc.distangreport = [](int phase, int d, int a) {
        calls.push_back("report " + std::to_string(phase) + " " + std::to_string(d) + " " + std::to_string(a) + " limits" +
                        fmtf(distlimits.dmin, 6, 2) + fmtf(distlimits.dmax, 6, 2));
    };
    guisvc.Browser = [](int&, std::string_view title) { calls.push_back("browser" + std::string(title)); };
    resultflags = Resultflags{1, 1, 1};
    // Distance controls: 2 the phase, 9 "Distances Table", 11 and 12 the
    // distance limits, 15 "OK", 16 "Cancel"; the phase list opens under the
    // field at y 135.
    const double ch = fontcell.height;
    const std::string phase2 = "ctl 2\nclick 250 " + std::to_string(static_cast<int>(156 + 0.2 * ch + 1.5 * 1.4 * ch)) + "\n";
    auto type = [](int ctl, const std::string& t) {
        std::string s = "ctl " + std::to_string(ctl) + "\nkey <End>\n";
        for (int i = 0; i < 20; ++i) s += "key <BS>\n";
        return s + "key \"" + t + "\"\n";
    };
    // Round 1: distances on, limits 1.0 and 1.9, phase 2. Round 2: OK as it
    // opens (the switch still on, phase 1). Round 3: the switch off.
    const std::string rounds = phase2 + "ctl 9\n" + type(11, "1.0") + type(12, "1.9") + "ctl 15\n" + "ctl 15\n" +
                               "ctl 9\nctl 15\n";
    waitfor(5, 5, "menu \"Results\" \"Dist. & Angles\"\n" + rounds + kContinue);
    const std::vector<std::string> want = {"plot 11111100 unit 1", "report 2 1 0 limits  1.00  1.90", "browser Dist. & Angles ",
                                           "report 1 1 0 limits  1.00  1.90", "browser Dist. & Angles ",
                                           "plot 11111100 unit 1"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(distlimits.dmax, 1.9);
    // Chosen again: the limits start from 1.0, 3.0, 70.0 and 170.0; Cancel
    // after an edit keeps them.
    calls.clear();
    waitfor(5, 5, "menu \"Results\" \"Dist. & Angles\"\n" + type(12, "2.5") + "ctl 16\n" + kContinue);
    EXPECT_EQ(distlimits.dmin, 1.0);
    EXPECT_EQ(distlimits.dmax, 3.0);
    EXPECT_EQ(distlimits.angmin, 70.0);
    EXPECT_EQ(distlimits.angmax, 170.0);
    EXPECT_EQ(calls.size(), 2u) << "no report after Cancel";
}
