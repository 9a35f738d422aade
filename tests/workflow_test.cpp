// The interactive workflow: the stage-0 prompt of a start without a project
// (the program headless on a script), the action codes of the wait and the
// menu items with doubles in the entry table.

#include "guiharness.hpp"
#include "starthelp.hpp"
#include "runhelp.hpp"

#include "control/cmdfile.hpp"
#include "control/sibplot.hpp"
#include "control/sysdir.hpp"
#include "control/listing.hpp"
#include "control/workflow.hpp"
#include "gui/winstart.hpp"
#include "datain/pattern.hpp"
#include "datain/phasenames.hpp"
#include "gui/guistandins.hpp"
#include "gui/menutree.hpp"
#include "gui/scrollbar.hpp"
#include "rietveld/results.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

// The program headless on a script in the sandbox; the event log and the
// snapshots go to the sandbox, goldens are those of the source tree.
Outcome runheadless(const Sandbox& box, const std::vector<std::string>& args, const std::string& script)
{
    runhelp::writefile(box.root / "script.txt", script);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::setenv("VARDEL_GOLDEN", (fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden").c_str(), 1);
            std::vector<std::string> full{VARDEL_BINARY};
            full.insert(full.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : full) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(VARDEL_BINARY, argv.data());
            _exit(99);
        },
        box.home);
}

int countwith(const std::vector<std::string>& lines, const std::string& head, const std::string& tail)
{
    int n = 0;
    for (const auto& l : lines)
        n += l.rfind(head, 0) == 0 && l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    return n;
}

bool haslog(const std::vector<std::string>& log, const std::string& text)
{
    for (const auto& l : log)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(WorkflowStart, ExitFromTheStageZeroPromptEndsOkAfterTheClick)
{
    Sandbox box;
    const std::string script =
        "wait 300\n"
        "expect workflow_stage0\n"
        "menu \"File\" \"Exit\"\n"
        "ctl 3\n"
        "expect-log \"msgbox \\\"Message Window: EXIT ...\\\" \\\"Do you want really stop the program?\\\" kind 4 default 1 result 2\"\n"
        "menu \"File\" \"Exit\"\n"
        "ctl 2\n"
        "expect-log \"result 1\"\n"
        "expect-log \"clickfinish \\\"At 10: 0: 3  Vardel ends ok\\\"\"\n"
        "click 300 300\n";
    const Outcome o = runheadless(box, {}, script);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(countwith(o.outlines, " *** error ***  open error, code =", (box.home / "brimo.plt").string()), 1) << o.out;
    EXPECT_EQ(o.outlines.back(), "OK");
    const auto log = runhelp::linesof(box.root / "events.log");
    EXPECT_TRUE(haslog(log, "aboutbox closed"));
    EXPECT_TRUE(haslog(log, "status1 Please wait ...."));
    EXPECT_TRUE(haslog(log, "status1  Click to finish !"));
    EXPECT_FALSE(fs::exists(box.work / ".out"));
}

TEST(WorkflowStart, WithoutTheFinalClickTheScriptRunsOut)
{
    Sandbox box;
    const Outcome o = runheadless(box, {}, "wait 300\nmenu \"File\" \"Exit\"\nctl 2\n");
    EXPECT_EQ(o.exitcode, 1);
    EXPECT_NE(o.out.find("HEADLESS SCRIPT EXHAUSTED"), std::string::npos) << o.out;
}

} // namespace

namespace {

// The main window of the headless harness with the plot's storage of a
// small pattern (points 1 to 201, 20 to 60 degrees) and doubles in the
// entry table that record their calls.
struct Wait : starthelp::Started {
    static inline std::vector<std::string> calls;
    static inline std::map<std::string, int> answer; // status a double returns
    void SetUp() override
    {
        starthelp::Started::SetUp();
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        calls.clear();
        answer.clear();
        guisvc = guiservices();
        obspattern.npts = 201;
        obspattern.first = 1;
        obspattern.last = 201;
        for (int i = 1; i <= 201; ++i) obspattern.at(i, 7) = 20.0 + 0.2 * (i - 1);
        tthrange = Tthrange{20.0, 60.0, 0.2};
        plotswitch = Plotswitch{};
        plotwin = Plotwin{};
        runflags = Runflags{};
        steprun = Steprun{};
        menustage = 0;
        phasefiles.count = 0;
        guisvc.patplot = [](int mode, int& first, int& last, double tmin, double tmax, double& ymax, int) {
            calls.push_back("patplot " + std::to_string(mode) + " " + std::to_string(first) + " " +
                            std::to_string(last) + fmtf(tmin, 6, 1) + fmtf(tmax, 6, 1));
            ymax = 1000;
        };
    }
    void TearDown() override
    {
        starthelp::Started::TearDown();
    }
    static void say(const std::string& s) { calls.push_back(s); }
    static int ans(const std::string& name, int fallback)
    {
        const auto it = answer.find(name);
        return it == answer.end() ? fallback : it->second;
    }
};

struct Waitresult {
    int action, waitflag, plotmode;
};

Waitresult waitfor(int stage, int waitflag, int step, const std::string& script)
{
    platform::loadscript(script);
    int plotmode = 7, action = -5;
    try {
        stagewait(stage, plotmode, waitflag, step, action);
    } catch (const recio::Stop& s) {
        std::string log;
        for (const auto& l : platform::eventlog()) log += l + "\n";
        ADD_FAILURE() << s.text << "\n" << log;
    }
    return {action, waitflag, plotmode};
}

TEST_F(Wait, ActionCodesAccumulateUntilContinue)
{
    guisvc.globalpardlg = [](int x, int y, int& st) {
        say("global " + std::to_string(x) + " " + std::to_string(y));
        st = ans("global", 1);
    };
    guisvc.refineflagdlg = [](int& st) {
        say("refine");
        st = ans("refine", 0);
    };
    guisvc.modeldialog = [](int, int, int& st) { st = 2; };
    guisvc.singlepkdlg = [](double&, double&, double&, std::array<int, 8>&, int& st, int& changed) {
        st = 1;
        changed = 1;
    };
    struct Case {
        const char* name;
        std::string items; // menu steps
        int step;
        int action;
        Runflags flags;
    };
    const std::vector<Case> cases = {
        {"global, refinement, continue", "menu \"Parameters\" \"Global\"\nmenu \"Refinement\"\nmenu \"Continue\"\n", 5, 12, {}},
        {"refinement twice", "menu \"Refinement\"\nmenu \"Refinement\"\nmenu \"Continue\"\n", 5, 10, {}},
        {"le bail cancelled", "menu \"Tools\" \"Le Bail\"\nmenu \"Continue\"\n", 5, 11, {}},
        {"single changed", "menu \"Pattern\" \"Single\"\nmenu \"Continue\"\n", 6, 100, {}},
        {"save", "menu \"File\" \"Save\"\n", 5, 20, {0, 1, 0, 0}},
        {"restore", "menu \"File\" \"Restore\"\n", 5, 30, {0, 0, 1, 0}},
        {"restart preliminary", "menu \"Restart\" \"Preliminary\"\n", 5, 0, {1, 0, 0, 0}},
        {"restart rietveld", "menu \"Restart\" \"Rietveld\"\n", 5, 0, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runflags = Runflags{};
        const Waitresult r = waitfor(5, 1, c.step, c.items);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.waitflag, 1);
        EXPECT_EQ(runflags.restart, c.flags.restart);
        EXPECT_EQ(runflags.save, c.flags.save);
        EXPECT_EQ(runflags.restore, c.flags.restore);
    }
}

TEST_F(Wait, RefinementShowsTheStrategyPromptOfTheNoAutomaticFlag)
{
    guisvc.refineflagdlg = [](int& st) {
        platform::clearlog(); // what follows the dialog
        st = 0;
    };
    for (int noauto : {0, 1}) {
        SCOPED_TRACE(noauto);
        runflags.noauto = noauto;
        waitfor(5, 1, 5, "menu \"Refinement\"\nmenu \"Continue\"\n");
        const std::string want = noauto == 0 ? "Press \"Refinement\" to set your own strategy, or \"Continue\" to go on"
                                             : "Press \"Refinement\" to set your own strategy, or \"Exit\" to stop";
        EXPECT_TRUE(guiharness::logged("status1 " + want));
        EXPECT_EQ(menustage, 5);
    }
}

TEST_F(Wait, StageFiveWithoutWaitingRedrawsAndReturns)
{
    const Waitresult r = waitfor(5, 0, 5, "");
    EXPECT_EQ(r.action, 0);
    EXPECT_EQ(r.plotmode, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "patplot 1 1 201  20.0  60.0");
    EXPECT_EQ(plotswitch.calculated, 1);
    EXPECT_EQ(plotswitch.difference, 1);
    EXPECT_EQ(plotwin.yaxis, 1);
}

TEST_F(Wait, StepFourOutsideTheStepsKeepsPromptAndMenu)
{
    waitfor(5, 1, 6, "menu \"Continue\"\n");
    ASSERT_EQ(menustage, 6);
    platform::clearlog();
    steprun = Steprun{0, 0};
    waitfor(5, 1, 4, "menu \"Continue\"\n");
    EXPECT_EQ(menustage, 6);
    EXPECT_TRUE(guiharness::logged("status1 Press \"Pattern > Single\" to modify Single peaks"));
}

} // namespace

namespace {

struct About : Wait {
    void SetUp() override
    {
        ::setenv("VARDEL_GOLDEN", (fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden").c_str(), 1);
        Wait::SetUp();
    }
    void TearDown() override
    {
        Wait::TearDown();
        ::unsetenv("VARDEL_GOLDEN");
    }
};

// About from the Help menu stays open through a long wait, beeps on a click
// beside its button and leaves the window as it found it.
TEST_F(About, FromTheMenuWaitsForOkAndPutsTheScreenBack)
{
    menustage = 0; // as after the start: Help enabled
    menuenable(41);
    const Waitresult r = waitfor(5, 1, 5,
                                 "expect workflow_about_before\n"
                                 "menu \"Help\" \"About\"\n"
                                 "wait 1000\n"
                                 "expect workflow_about\n"
                                 "click 200 288\n"
                                 "expect-log \"beep 100 100\"\n"
                                 "ctl 2\n"
                                 "expect-log \"aboutbox closed\"\n"
                                 "expect workflow_about_before\n"
                                 "menu \"Continue\"\n");
    EXPECT_EQ(r.action, 0);
}

} // namespace
