// The interactive workflow: the stage-0 prompt of a start without a project
// (the program headless on a script), the action codes of the wait and the
// menu items with doubles in the entry table.

#include "guiharness.hpp"
#include "starthelp.hpp"
#include "runhelp.hpp"

#include "base/cmdfile.hpp"
#include "app/sibplot.hpp"
#include "base/sysdir.hpp"
#include "base/listing.hpp"
#include "app/workflow.hpp"
#include "gui/browser.hpp"
#include "gui/crosshair.hpp"
#include "gui/winstart.hpp"
#include "plot/patplot.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "gui/menutree.hpp"
#include "gui/scrollbar.hpp"
#include "records/results.hpp"
#include "rietveld/rietrefine.hpp"
#include "rietveld/distang.hpp"
#include "gui/files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

// In the child: headless display and cell font, the script of the sandbox,
// the event log and the snapshots to the sandbox.
void headlessenv(const Sandbox& box)
{
    ::setenv("VARDEL_DISPLAY", "headless", 1);
    ::setenv("VARDEL_FONT", "cell", 1);
    ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
    ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
    ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
}

// The program headless on a script in the sandbox; goldens are those of the
// source tree.
Outcome runheadless(const Sandbox& box, const std::vector<std::string>& args, const std::string& script)
{
    // The script is written before the fork, since the child reads it from the path that
    // headlessenv names.
    runhelp::writefile(box.root / "script.txt", script);
    // The environment is set inside the child and before execprogram, so the program starts with
    // it while the test process keeps its own variables and the next test begins with them
    // unchanged.
    return box.fork(
        [&] {
            headlessenv(box);
            ::setenv("VARDEL_GOLDEN", (fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden").c_str(), 1);
            Sandbox::execprogram(args);
        },
        box.home);
}

// Looks for the text anywhere within a line, so a test can name just the part of a logged event
// that matters to it. An empty log gives false.
bool haslog(const std::vector<std::string>& log, const std::string& text)
{
    for (const auto& l : log)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Exit is chosen twice. Control 3 of the question gives result 2 and the prompt stays, so the menu
// can be used again; control 2 gives result 1 and leads to the closing message. The last click
// ends that message, and the exit code is 0. No project was named, so the working directory must
// not hold a listing with an empty stem either.
TEST(WorkflowStart, ExitFromTheStageZeroPromptEndsOkAfterTheClick)
{
    Sandbox box;
    const std::string script =
        "wait 300\n"
        "expect workflow_stage0\n"
        "menu \"File\" \"Exit\"\n"
        "ctl 3\n"
        "expect-log \"msgbox \\\"Message Window: EXIT ...\\\" \\\"Do you really want to stop the program?\\\" kind 4 default 1 result 2\"\n"
        "menu \"File\" \"Exit\"\n"
        "ctl 2\n"
        "expect-log \"result 1\"\n"
        "expect-log \"clickfinish \\\"At 10: 0: 3  Vardel ends ok\\\"\"\n"
        "expect workflow_clickfinish\n"
        "click 300 300\n";
    const Outcome o = runheadless(box, {}, script);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(o.out.find("brimo.plt"), std::string::npos) << o.out; // the optional plot file is absent
    EXPECT_EQ(o.outlines.back(), "OK");
    const auto log = runhelp::linesof(box.root / "events.log");
    EXPECT_TRUE(haslog(log, "aboutbox closed"));
    EXPECT_TRUE(haslog(log, "status1 Please wait ...."));
    EXPECT_TRUE(haslog(log, "status1  Click to finish !"));
    EXPECT_FALSE(fs::exists(box.work / ".out"));
}

// The same way out with the last click left off. The program is then still waiting when the script
// has no more steps, which ends it with exit code 1 and the message searched for here. This shows
// that the click in the test before is really awaited, and why scripts that leave by Exit need it.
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
    // The doubles are lambdas without captures, so whatever they record or answer has to live in
    // static members. These outlast a single test, which is why SetUp empties them.
    static inline std::vector<std::string> calls;
    static inline std::map<std::string, int> answer; // status a double returns
    // The order matters: the base fixture comes first, then the main window is opened, then the
    // entry table is assigned as a whole, which drops doubles left by an earlier test. The doubles
    // go in last, as the table assignment would overwrite them. A derived fixture calls this SetUp
    // before it installs its own.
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
        // Column 7 holds the angle of each point: point 1 lies at 20.0, point 201 at 20.0 + 0.2 *
        // 200 = 60.0. The range set below has to agree with this, since tests compare point
        // numbers as well as angles.
        for (int i = 1; i <= 201; ++i) obspattern.at(i, 7) = 20.0 + 0.2 * (i - 1);
        tthrange = Tthrange{20.0, 60.0, 0.2};
        // These are globals that the wait itself changes, so each test starts from their default
        // values and not from what the previous wait left.
        plotswitch = Plotswitch{};
        plotwin = Plotwin{};
        runflags = Runflags{};
        steprun = Steprun{};
        menustage = 0;
        phasefiles.count = 0;
        // Records the mode, the window in points and the window in angles. The angles are six wide
        // with one decimal, so the whole range reads "patplot 1 1 201  20.0  60.0" with two blanks
        // before each angle. The height of 1000 handed back is what later tests find again in the
        // fixed scale and in the image saver's data.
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
    // Gives the status stored for a name, or the caller's fallback when there is none. Looking it
    // up with find keeps the map free of entries that were merely asked for.
    static int ans(const std::string& name, int fallback)
    {
        const auto it = answer.find(name);
        return it == answer.end() ? fallback : it->second;
    }
};

struct Waitresult {
    int action, waitflag, plotmode;
};

// Runs one wait of a stage on a script and returns what the wait left in its arguments. The action
// starts at -5 and the plot mode at 7, values that no test here expects, so a result that was
// never written shows up as a mismatch. A Stop thrown during the wait becomes a test failure with
// the whole event log attached, and the values reached so far are still returned.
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

// The codes do not simply add up. Refinement alone gives 10, and choosing it twice still gives 10;
// together with a parameter dialog it gives 12, in either order and however often the dialog is
// opened. The doubles answer with fixed statuses, so the differences between the cases come from
// the items and their order.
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
    guisvc.phasepardlg = [](int, int, int& st) { st = 9; };
    guisvc.modeldialog = [](int, int, int& st) { st = 2; };
    // Both the status and the change marker are set here; the case "single changed" expects the
    // action 100 from this pair.
    guisvc.singlepkdlg = [](double&, double&, double&, std::array<int, 8>&, int& st, int& changed) {
        st = 1;
        changed = 1;
    };
    // The flags are given in the order restart, save, restore; the fourth value is not compared.
    // So {0, 1, 0, 0} stands for save, and {2, 0, 0, 0} for a restart with the value 2.
    struct Case {
        const char* name;
        std::string items; // menu steps
        int step;
        int action;
        Runflags flags;
    };
    // Save, Restore and the two Restart items end the wait by themselves, so their scripts have no
    // Continue. The others merely note what was chosen and need Continue to return with the code.
    const std::vector<Case> cases = {
        {"global, refinement, continue", "menu \"Parameters\" \"Global\"\nmenu \"Refinement\"\nmenu \"Continue\"\n", 5, 12, {}},
        {"refinement, global, continue", "menu \"Refinement\"\nmenu \"Parameters\" \"Global\"\nmenu \"Continue\"\n", 5, 12, {}},
        {"refinement, phase dependent, continue",
         "menu \"Refinement\"\nmenu \"Parameters\" \"Phase Dependent\"\nmenu \"Continue\"\n", 5, 12, {}},
        {"refinement, global, phase dependent",
         "menu \"Refinement\"\nmenu \"Parameters\" \"Global\"\nmenu \"Parameters\" \"Phase Dependent\"\nmenu "
         "\"Continue\"\n",
         5, 12, {}},
        {"refinement, global twice",
         "menu \"Refinement\"\nmenu \"Parameters\" \"Global\"\nmenu \"Parameters\" \"Global\"\nmenu \"Continue\"\n", 5,
         12, {}},
        {"global, refinement twice", "menu \"Parameters\" \"Global\"\nmenu \"Refinement\"\nmenu \"Refinement\"\nmenu \"Continue\"\n",
         5, 12, {}},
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
        // The flags stay set after a wait returns, so without this a save from one case would
        // still be seen in the next.
        runflags = Runflags{};
        const Waitresult r = waitfor(5, 1, c.step, c.items);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.waitflag, 1);
        EXPECT_EQ(runflags.restart, c.flags.restart);
        EXPECT_EQ(runflags.save, c.flags.save);
        EXPECT_EQ(runflags.restore, c.flags.restore);
    }
}

// The double empties the log while the dialog is open, so the prompt found afterwards was written
// after the dialog closed and cannot be the one with which the stage began. With the flag at 0 the
// prompt offers Continue, with 1 it offers Exit; the menu stage is 5 in both cases.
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

// With the wait flag at 0 the stage needs no input, hence the empty script. It draws the plot
// once, switches on the calculated and difference curves, which a redraw of stage 5 shows, and
// returns with action 0 and the plot mode changed from 7 to 1.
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

// The first wait at step 6 brings menu stage 6 and its prompt. The second runs at step 4 with an
// empty step counter and must leave both as they are. The log is cleared in between, so the prompt
// for single peaks has to come from the second wait.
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

// Adds the directory of golden images to the main window fixture, because the script below
// compares snapshots inside the test process and not in a child. The variable is removed again in
// TearDown, or later tests in the same process would inherit it.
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
    // The same golden image is expected before About opens and after it closes, which proves that
    // the covered area is put back. The click at 200, 288 misses the button, so it beeps and the
    // box stays; control 2 then closes it. Continue at the end must return action 0, as About
    // leaves no code behind.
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

namespace {

// Every leaf item of the menus at a stage where it is enabled: the entry it
// calls with its arguments and the way the wait goes on (redraw: the plot
// then the prompt; re-prompt: the prompt alone; wait: neither; return).
struct Menutable : Wait {
    // The calls go to the platform's event log and not to the calls vector, so that they stand in
    // one sequence with the prompts, the plots and the message boxes. The test reads the way of an
    // item from that sequence.
    static void log(const std::string& s) { platform::logevent("call " + s); }
    // Formats with one decimal in a field of eight and cuts the leading blanks, so 20.0 comes out
    // as "20.0" in the expected call texts.
    static std::string f1(double v)
    {
        const std::string s = fmtf(v, 8, 1);
        return s.substr(s.find_first_not_of(' '));
    }
    // Replaces the entries with doubles that log their name and arguments and return a status with
    // which the wait goes on. No double may give a status that ends the wait, since the test needs
    // the Exit at the end of each script to be reached.
    void SetUp() override
    {
        Wait::SetUp();
        winflag = 1;
        resultflags = Resultflags{1, 1, 1};
        GuiServices& g = guisvc;
        // The plot is logged without the "call " prefix, so a redraw can be told from an entry
        // called by a menu item. It takes the place of the double from the base fixture, which
        // writes to the calls vector.
        g.patplot = [](int mode, int&, int&, double, double, double& ymax, int) {
            platform::logevent("patplot " + std::to_string(mode));
            ymax = 1000;
        };
        g.newproject = [](int mode, std::string&, int& st) { log("newproject " + std::to_string(mode)), st = 2; };
        g.loaddlg = [](int x, int y, std::string&, std::string&, std::string&, int& st) {
            log("loaddlg " + std::to_string(x) + " " + std::to_string(y)), st = 2;
        };
        g.oldprojdlg = [](int x, int y, std::string&, std::string&, std::string&, int& st) {
            log("oldprojdlg " + std::to_string(x) + " " + std::to_string(y)), st = 2;
        };
        g.addphase = [](int x, int y, int& st) { log("addphase " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.delphase = [](int x, int y, int& st) { log("delphase " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.editphase = [](int x, int y, int& st) { log("editphase " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.icsdimport = [](int x, int y, int& st) { log("icsdimport " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.csdimport = [](int x, int y, int& st) { log("csdimport " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.saveimage = [](int& st) { log("saveimage"), st = 0; };
        g.zoomtool = [](double& a, double& b, double&, int& st) { log("zoomtool " + f1(a) + " " + f1(b)), st = 3; };
        g.plotoptdlg = [](int x, int y, const std::vector<std::string>& l, int c, std::array<int, 8>&,
                          const std::array<int, 8>&, int& st) {
            log("plotoptdlg " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(c) + " " +
                std::to_string(l.size())),
                st = 2;
        };
        g.hklpick = [](int m) { log("hklpick " + std::to_string(m)); };
        g.fwhmplot = [](int k) { log("fwhmplot " + std::to_string(k)); };
        g.plotscale = [](double, double y0, double, double, int&) { log("plotscale " + fmtf(y0, 3, 1)); };
        // The status -27 closes the dialog for good. Other values act differently: with -12 the
        // wait opens it again, as the test of the drawing colors shows.
        g.drawcoldlg = [](int a, int b, int c, int d, const std::vector<std::string>& names, int& st) {
            log("drawcoldlg " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                std::to_string(d) + " " + std::to_string(names.size())),
                st = -27;
        };
        g.palettedlg = [](int& st) { log("palettedlg"), st = -27; };
        g.wincoldlg = [](int& st) { log("wincoldlg"), st = 27; };
        g.fontdlg = [](int a, int b, int c, int d) {
            log("fontdlg " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
        };
        g.prefordlg = [](int w, int h, int& st) { log("prefordlg " + std::to_string(w) + " " + std::to_string(h)), st = 2; };
        g.modeldialog = [](int x, int y, int& st) { log("modeldialog " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.globalpardlg = [](int x, int y, int& st) { log("globalpardlg " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.phasepardlg = [](int x, int y, int& st) { log("phasepardlg " + std::to_string(x) + " " + std::to_string(y)), st = 10; };
        g.restrictdlg = [](int x, int y, int& st) { log("restrictdlg " + std::to_string(x) + " " + std::to_string(y)), st = 2; };
        g.refineflagdlg = [](int& st) { log("refineflagdlg"), st = -27; };
        g.rangedlg = [](double& a, double& b, double&, std::array<int, 8>&, int& st) {
            log("rangedlg " + f1(a) + " " + f1(b)), st = 5;
        };
        g.singlepkdlg = [](double& a, double& b, double&, std::array<int, 8>&, int& st, int& ch) {
            log("singlepkdlg " + f1(a) + " " + f1(b)), st = 2, ch = 0;
        };
        g.bkgeditor = [](double& a, double& b, double&, int pick) {
            log("bkgeditor " + f1(a) + " " + f1(b) + " " + std::to_string(pick));
        };
        // The mode and the help flag are globals read at the moment of the call. The test sets the
        // help flag to 1 before each item, and the rows expect "help 0", so the item must have
        // cleared it before it opens the browser.
        g.Browser = [](int& unit, std::string_view title) {
            log("Browser " + std::to_string(brwmode) + " " + std::to_string(unit) + " \"" + std::string(title) + "\" help " +
                std::to_string(helpon));
        };
        g.distlimdlg = [](int x, int y, int& d, int& a, int&, int& st) {
            log("distlimdlg " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(d) + " " + std::to_string(a)),
                st = 2;
        };
        // The title arrives padded with blanks. It is logged without them but with its full length
        // after it, so the rows check the text and the width of 80 separately.
        g.reflistdlg = [](int kind, const std::string& title, int& st) {
            log("reflistdlg " + std::to_string(kind) + " \"" + std::string(rtrim(title)) + "\" " + std::to_string(title.size())),
                st = 2;
        };
    }
};

// Each row runs its own wait: one menu item, then Exit with its question answered by control 2.
// What stands in the log between the item's call and the Exit box tells how the wait went on. A
// plot and a prompt make "redraw", a prompt alone "re-prompt", and neither of them "wait".
TEST_F(Menutable, EveryItemCallsItsEntryAndGoesOnItsWay)
{
    struct Row {
        int stage, step;
        std::string path; // the menu step's words
        std::string call; // "" for an item that calls no entry
        const char* way;
    };
    // The stage and step of a row are chosen so that its item is enabled: the data bank items at
    // stage -1 before any project, the range, single peak and background items at stages 2 and 3,
    // and the rest at stage 5.
    const std::vector<Row> rows = {
        {5, 5, "\"File\" \"New\"", "newproject 0", "wait"},
        {5, 5, "\"File\" \"Load\"", "loaddlg 160 60", "wait"},
        {5, 5, "\"File\" \"Old Project\"", "oldprojdlg 160 60", "wait"},
        {-1, 0, "\"File\" \"Data Bank\" \"Add Phase\"", "addphase 90 50", "re-prompt"},
        {-1, 0, "\"File\" \"Data Bank\" \"Delete Phase\"", "delphase 90 50", "re-prompt"},
        {-1, 0, "\"File\" \"Data Bank\" \"Edit\"", "editphase 90 50", "re-prompt"},
        {-1, 0, "\"File\" \"Data Bank\" \"Icsd\"", "icsdimport 90 50", "re-prompt"},
        {-1, 0, "\"File\" \"Data Bank\" \"Cambridge\"", "csdimport 90 50", "re-prompt"},
        {5, 5, "\"File\" \"HardCopy\"", "saveimage", "re-prompt"},
        {5, 5, "\"Zoom\" \"Zoom In\"", "zoomtool 20.0 60.0", "redraw"},
        {5, 5, "\"Zoom\" \"Zoom Out\"", "", "redraw"},
        {5, 5, "\"Tools\" \"Plot Options\"", "plotoptdlg 40 70 8 8", "re-prompt"},
        {5, 5, "\"Tools\" \"Info\" \"HKL\"", "hklpick 1", "re-prompt"},
        {5, 5, "\"Tools\" \"Info\" \"FWHM\"", "fwhmplot 2", "re-prompt"},
        {5, 5, "\"Tools\" \"Info\" \"Mixing Par.\"", "fwhmplot 1", "re-prompt"},
        {5, 5, "\"Tools\" \"Presentation\" \"Drawing Colors\"", "drawcoldlg 240 140 600 380 20", "re-prompt"},
        {5, 5, "\"Tools\" \"Presentation\" \"Color Palette\"", "palettedlg", "re-prompt"},
        {5, 5, "\"Tools\" \"Presentation\" \"Windows Colors\"", "wincoldlg", "re-prompt"},
        {5, 5, "\"Tools\" \"Presentation\" \"Fonts\"", "fontdlg 160 40 652 270", "redraw"},
        {5, 5, "\"Tools\" \"Find P.O.\"", "prefordlg 350 280", "re-prompt"},
        {5, 5, "\"Tools\" \"Le Bail\"", "modeldialog 100 100", "re-prompt"},
        {2, 1, "\"Pattern\" \"2-Theta Range\"", "rangedlg 20.0 60.0", "redraw"},
        {2, 6, "\"Pattern\" \"Single\"", "singlepkdlg 20.0 60.0", "redraw"},
        {3, 3, "\"Pattern\" \"Background\"", "bkgeditor 20.0 60.0 5", "re-prompt"},
        {5, 5, "\"Parameters\" \"Global\"", "globalpardlg 150 150", "re-prompt"},
        {5, 5, "\"Parameters\" \"Phase Dependent\"", "phasepardlg 80 50", "re-prompt"},
        {5, 5, "\"Parameters\" \"Restrictions\"", "restrictdlg 90 50", "re-prompt"},
        {5, 5, "\"Refinement\"", "refineflagdlg", "wait"},
        {5, 5, "\"Results\" \"Output File\"", "Browser 5 0 \" \" help 0", "redraw"},
        {5, 5, "\"Results\" \"Short Results\"", "Browser 8 70 \" Short Results \" help 0", "redraw"},
        {5, 5, "\"Results\" \"Correlation Matrix\"", "Browser 8 99 \" Correlation Matrix \" help 0", "redraw"},
        {5, 5, "\"Results\" \"Reflections List\" \"|F|\"", "reflistdlg 80 \" Reflections List : Structure Factors\" 80", "redraw"},
        {5, 5, "\"Results\" \"Reflections List\" \"Intensities\"", "reflistdlg 81 \" Reflections List : Intensities\" 80", "redraw"},
        {5, 5, "\"Results\" \"Reflections List\" \"Corrections\"", "reflistdlg 82 \" Reflections List : Corrections\" 80", "redraw"},
        {5, 5, "\"Results\" \"Dist. & Angles\"", "distlimdlg 120 70 0 0", "redraw"},
        {5, 5, "\"Help\" \"Contents\"", "", "re-prompt"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // Set to 1 for each row so that the browser rows can show that the item itself sets it
        // back to 0.
        helpon = 1;
        menustage = 0;
        menuenable(41); // as after the start: File and Help
        platform::clearlog();
        const std::string exit = "menu \"File\" \"Exit\"\nctl 2\n";
        const Waitresult res = waitfor(r.stage, 1, r.step, "menu " + r.path + "\n" + exit);
        // Confirming Exit turns the wait flag from 1 into -1. This also shows that the item before
        // it did not end the wait.
        EXPECT_EQ(res.waitflag, -1);
        const auto& log = platform::eventlog();
        std::size_t from = 0;
        // The search wants the whole logged line, so a wrong argument counts as a missing call.
        // The position found is also the start of the count below, which leaves out the plot and
        // the prompt that the stage wrote before the item was chosen.
        if (!r.call.empty()) {
            while (from < log.size() && log[from] != "call " + r.call) ++from;
            ASSERT_LT(from, log.size()) << "no call " << r.call;
        } else {
            // After the prompt of the stage: the item's own effects.
            while (from < log.size() && log[from].rfind("status1", 0) != 0) ++from;
        }
        bool plot = false, prompt = false;
        // A call of rfind with position 0 tests whether the line begins with the text. Counting
        // stops at the Exit box, since what follows belongs to Exit and not to the item.
        for (std::size_t k = from + 1; k < log.size() && log[k].rfind("msgbox \"Message Window: EXIT", 0) != 0; ++k) {
            plot = plot || log[k].rfind("patplot", 0) == 0;
            prompt = prompt || log[k].rfind("status1", 0) == 0;
        }
        // The plot is asked for first, because a redraw is followed by a prompt and then both
        // marks are set.
        const std::string way = plot ? "redraw" : prompt ? "re-prompt" : "wait";
        EXPECT_EQ(way, r.way);
    }
}

// Presses that choose no action: a separator closes the menus and prompts
// again; a press outside every menu beeps and waits on.
TEST_F(Menutable, PressesOutsideTheItems)
{
    struct Row {
        const char* what;
        std::string script;
        const char* way;
        int beeps;
    };
    // The row with Exit alone must stay first: it measures the beeps that Exit itself causes, and
    // the later rows are counted against it.
    const std::vector<Row> rows = {
        {"Exit alone", "", "wait", 0},
        {"a separator", "click 18 13\nclick 40 188\n", "re-prompt", 0},
        {"outside every item", "click 400 300\n", "wait", 1},
        {"outside, with a pull-down open", "click 18 13\nclick 400 300\n", "wait", 1},
    };
    // Exit itself: the release of the click on Exit reaches its box.
    int exitbeeps = -1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        platform::clearlog();
        const Waitresult res = waitfor(5, 1, 5, r.script + "menu \"File\" \"Exit\"\nctl 2\n");
        EXPECT_EQ(res.waitflag, -1);
        const auto& log = platform::eventlog();
        // From the stage's own prompt to the Exit box.
        std::size_t from = 0;
        while (from < log.size() && log[from].rfind("status1", 0) != 0) ++from;
        ASSERT_LT(from, log.size());
        bool plot = false, prompt = false;
        int beeps = 0;
        for (std::size_t k = from + 1; k < log.size() && log[k].rfind("msgbox \"Message Window: EXIT", 0) != 0; ++k) {
            plot = plot || log[k].rfind("patplot", 0) == 0;
            prompt = prompt || log[k].rfind("status1", 0) == 0;
            // The comparison gives 0 or 1, so each matching beep line adds one.
            beeps += log[k] == "beep 100 100";
        }
        // Kept from the first row and then left alone, as the count can no longer be negative. If
        // Exit alone beeps once and a row with a press outside beeps twice, the difference is the
        // 1 that the row expects.
        if (exitbeeps < 0) exitbeeps = beeps;
        EXPECT_EQ(plot ? "redraw" : prompt ? "re-prompt" : "wait", std::string(r.way));
        EXPECT_EQ(beeps - exitbeeps, r.beeps);
    }
}

} // namespace

namespace {

// The plot's position bar, registered by the plot as entries 596 to 600
// under the drawing area with the window start as its value.
struct Scroll : Wait {
    static inline double zmin = 0, zmax = 0;
    // The plot double does what the tests need of a real plot: it registers the position bar anew
    // on each redraw and sets its value to the start of the window just drawn. Without that the
    // arrows would have no entries to hit, and after a zoom the bar would still stand at the old
    // start. The zoom double returns the window that the test has put into the two static values.
    void SetUp() override
    {
        Wait::SetUp();
        guisvc.patplot = [](int, int& first, int& last, double tmin, double, double& ymax, int) {
            calls.push_back("patplot " + std::to_string(first) + " " + std::to_string(last));
            ymax = 1000;
            int lastctl = 595;
            hscrolldraw(0, graphwin.height - statusgeom.stripheight - 14, graphwin.width, 12, lastctl, 0.0, 0.25);
            Scrollslot& s = scrollstate.slot[1];
            // The bar runs in degrees, as its value is the start angle. An arrow therefore moves
            // the window by the step of 1.0 degree.
            s.minimum = 0;
            s.maximum = 100;
            s.step = 1.0;
            s.page = 5.0;
            s.value = tmin;
            scrollstate.hslot = 1;
            slider(1, 0, 595, 0, "", 0, 0.25);
        };
        guisvc.zoomtool = [](double& a, double& b, double&, int& st) {
            a = zmin;
            b = zmax;
            st = 2;
        };
    }
};

TEST_F(Scroll, TheArrowsMoveTheZoomedWindowAndClampAtTheEnds)
{
    struct Case {
        double zmin, zmax;
        int entry;
        int first, last;
        double tmin, tmax;
    };
    // Entry 600 moves up and 596 down by one degree. From 30 to 40 the window goes to 31 to 41,
    // which is points (31 - 20) / 0.2 + 1 = 56 to 106. From 20.5 to 30.5 the start would be 19.5
    // and is held at 20.0, while the end still moves to 29.5. From 49.5 to 59.5 the end would be
    // 60.5 and is held at 60.0. A clamped window thus gets narrower, and angles midway between two
    // points, 29.5 and 50.5, give points 49 and 154.
    const std::vector<Case> cases = {
        {30.0, 40.0, 600, 56, 106, 31.0, 41.0},
        {20.5, 30.5, 596, 1, 49, 20.0, 29.5},
        {49.5, 59.5, 600, 154, 201, 50.5, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Scroll::zmin = c.zmin;
        Scroll::zmax = c.zmax;
        plotswitch = Plotswitch{};
        // Restart follows directly on the arrow and ends the wait, so the window is compared as
        // the arrow left it.
        waitfor(5, 1, 5,
                "menu \"Zoom\" \"Zoom In\"\n"
                "entry " + std::to_string(c.entry) + "\n"
                "menu \"Restart\" \"Rietveld\"\n");
        EXPECT_EQ(plotwin.first, c.first);
        EXPECT_EQ(plotwin.last, c.last);
        EXPECT_NEAR(plotwin.tthmin, c.tmin, 1e-5);
        EXPECT_NEAR(plotwin.tthmax, c.tmax, 1e-5);
        // The zoomed window keeps a fixed height, namely the 1000 returned by the plot double, and
        // automatic scaling is off.
        EXPECT_FLOAT_EQ(plotswitch.ymaxfixed, 1000.0f);
        EXPECT_EQ(plotswitch.autoscale, 0);
    }
}

// No zoom comes before the arrow here, so the window already covers points 1 to 201 and has
// nowhere to go. The arrow beeps, and both the window and automatic scaling stay as they were.
TEST_F(Scroll, TheWholeRangeShownOnlyBeeps)
{
    platform::clearlog();
    waitfor(5, 1, 5, "entry 600\nexpect-log \"beep 100 100\"\nmenu \"Restart\" \"Rietveld\"\n");
    EXPECT_EQ(plotwin.first, 1);
    EXPECT_EQ(plotwin.last, 201);
    EXPECT_EQ(plotswitch.autoscale, 1);
}

} // namespace

namespace {

// A queue of answers for the load dialog: each opening takes the next set of three names, and the
// index tells afterwards how often the dialog was opened. One opening too many makes the checked
// access throw.
struct Project : Wait {
    static inline std::vector<std::array<std::string, 3>> replies; // names of each Load reply
    static inline int next = 0;
};

// The first reply has a blank first name although the other two are filled in. It must beep and
// bring the dialog back, so two replies are used up. The second case has a directory of 241
// characters, which makes a project path of 249, and both paths have to arrive uncut. A good load
// ends the wait with action 2, so the script needs no Exit.
TEST_F(Project, LoadInsistsOnANameAndTakesTheFilesWhole)
{
    guisvc.loaddlg = [](int, int, std::string& a, std::string& b, std::string& c, int& st) {
        const auto& r = replies.at(static_cast<std::size_t>(next++));
        a = r[0];
        b = r[1];
        c = r[2];
        st = 1;
    };
    const std::string longdir = "/" + std::string(240, 'd');
    struct Case {
        std::array<std::string, 3> names;
        std::string project, listing;
    };
    const std::vector<Case> cases = {
        {{"job", "job.vdl", "job.out"}, "job.vdl", "job.out"},
        {{"job", longdir + "/job.vdl", longdir + "/job.out"}, longdir + "/job.vdl", longdir + "/job.out"},
    };
    for (const Case& c : cases) {
        replies = {{"   ", "x", "y"}, c.names};
        next = 0;
        platform::clearlog();
        const Waitresult r = waitfor(-1, 0, 0, "menu \"File\" \"Load\"\n");
        EXPECT_EQ(next, 2) << "a blank name opens the dialog again";
        EXPECT_TRUE(guiharness::logged("beep 100 100"));
        EXPECT_EQ(r.action, 2);
        EXPECT_EQ(jobfiles[14], c.project);
        EXPECT_EQ(jobfiles[15], c.listing);
        EXPECT_EQ(plotswitch.autoscale, 1);
    }
}

// The cancelled dialogs return action 1, a new project action 2 and an old one action 3. The old
// project puts its second name into entry 1 of the job files and its third into entry 15, where an
// empty name stays empty.
TEST_F(Project, CancelledAtStageZeroPromptsAgainAndNewRunsTheWrittenFile)
{
    // Cancelled in each dialog (Load and Old Project by their "Cancel",
    // control 7): action 1 at the stage-0 prompt.
    for (const char* item : {"Load", "Old Project", "New"}) {
        SCOPED_TRACE(item);
        // New opens the project dialog, whose "Cancel" is its control 3.
        const std::string cancel = std::string(item) == "New" ? "ctl 3\n" : "ctl 7\n";
        const Waitresult r = waitfor(-1, 0, 0, std::string("menu \"File\" \"") + item + "\"\n" + cancel);
        EXPECT_EQ(r.action, 1);
    }
    // The doubles are installed after the loop above, because the loop drives the dialogs of the
    // entry table through their own Cancel controls. The status -2 is given for mode 0, the mode
    // that File > New passes.
    guisvc.newproject = [](int mode, std::string&, int& st) { st = mode == 0 ? -2 : 0; };
    EXPECT_EQ(waitfor(-1, 0, 0, "menu \"File\" \"New\"\n").action, 2);
    guisvc.oldprojdlg = [](int, int, std::string& a, std::string& b, std::string& c, int& st) {
        a = "old";
        b = "/work/old.bin";
        c = "";
        st = 1;
    };
    EXPECT_EQ(waitfor(-1, 0, 0, "menu \"File\" \"Old Project\"\n").action, 3);
    EXPECT_EQ(jobfiles[1], "/work/old.bin");
    EXPECT_EQ(jobfiles[15], "");
}

} // namespace

namespace {

std::string g_loadname; // the project the Load double returns

// Calls the main program inside the forked child instead of executing a new one. An exec would
// replace the process and lose the doubles that setup puts into the entry table. Setup runs after
// the environment is set and before the program starts. No golden directory is set here, so the
// scripts for this function check the log and take no snapshot comparisons.
Outcome runinprocess(const Sandbox& box, const std::string& script, const std::function<void()>& setup)
{
    runhelp::writefile(box.root / "script.txt", script);
    return box.fork(
        [&] {
            headlessenv(box);
            setup();
            mainprog({"vardel"});
        },
        box.home);
}

// The way out for scripts that end at the prompt: Exit, the confirmation, and the click that the
// closing message waits for.
const char* kExit = "menu \"File\" \"Exit\"\nctl 2\nclick 300 300\n";

// Control 2 closes the message about the command. The Exit steps that follow can work only if the
// program has gone back to its prompt, so the exit code of 0 covers that as well.
TEST(Refused, AnUnknownCommandOnTheCommandLineWaitsForAClickThenPrompts)
{
    Sandbox box;
    box.project("job.vdl", {"%window", "%foo", "%end"});
    const Outcome o = runheadless(box, {"job"},
                                  std::string("wait 300\n"
                                              "expect-log \"aboutbox closed\"\n"
                                              "wait 1000\n"
                                              "ctl 2\n"
                                              "expect-log \"Wrong command: %foo\"\n") +
                                      kExit);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const auto log = runhelp::linesof(box.root / "events.log");
    EXPECT_TRUE(haslog(log, "\"Wrong command: %foo\" kind 0 default 1 result 1"));
}

// The file stops after a phase line without an end command. The reader's text must appear both in
// the message box and in the listing. The dialog returns an empty listing name, and the listing is
// then found under the stem of the project, noend.out.
TEST(Refused, AProjectWithoutItsEndShowsTheReadersText)
{
    Sandbox box;
    box.project("noend.vdl", {"%window", "%job no end", "%mixture noend", "%data", "phase a.pha"});
    // Set before the fork, so the child starts with the name in its own copy of the variable.
    g_loadname = (box.work / "noend.vdl").string();
    const Outcome o = runinprocess(box,
                                   std::string("wait 300\n"
                                               "menu \"File\" \"Load\"\n"
                                               "wait 1000\n"
                                               "ctl 2\n"
                                               "expect-log \"%continue\"\n") +
                                       kExit,
                                   [] {
                                       guisvc.loaddlg = [](int, int, std::string& a, std::string& b, std::string& c, int& st) {
                                           a = b = g_loadname;
                                           c = "";
                                           st = 1;
                                       };
                                   });
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const auto lst = box.listing("noend.out");
    EXPECT_TRUE(runhelp::contains(lst, " no   %end or %continue   command specified"));
}

} // namespace

namespace {

// Time stamps and run times differ between two runs.
std::vector<std::string> masked(const std::vector<std::string>& lines)
{
    const std::regex clock(R"(\d+: ?\d+: ?\d+|\d+/ ?\d+/ ?\d+|CPU time)");
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(std::regex_search(l, clock) ? "<masked>" : l);
    return out;
}

// Gives a sandbox its own copy of the example, so that the two runs compared below do not write
// into the same directory.
void copyexample(const fs::path& to)
{
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz"))
        fs::copy_file(e.path(), to / e.path().filename());
}

// The reference is a plain run from the command line in a sandbox of its own; it must succeed, or
// there is nothing to compare with. The second run loads the same project from the prompt, shows
// the panel while it works and ends with a message box that control 2 closes, so the final click
// is not asked for. Apart from the masked lines both listings must be equal.
TEST(Background, AProjectWithoutWindowLoadedFromThePromptRunsBehindAPanel)
{
    Sandbox cmdline;
    copyexample(cmdline.work);
    ASSERT_EQ(cmdline.run({"cfz"}).exitcode, 0);

    Sandbox box;
    copyexample(box.work);
    g_loadname = (box.work / "cfz.vdl").string();
    const Outcome o = runinprocess(box,
                                   "wait 300\n"
                                   "menu \"File\" \"Load\"\n"
                                   "expect-log \"msgpanel \\\"Vardel is running in background, please wait\\\"\"\n"
                                   "ctl 2\n",
                                   [] {
                                       guisvc.loaddlg = [](int, int, std::string& a, std::string& b, std::string& c, int& st) {
                                           a = b = g_loadname;
                                           c = "";
                                           st = 1;
                                       };
                                   });
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const auto log = runhelp::linesof(box.root / "events.log");
    EXPECT_TRUE(haslog(log, "msgbox \"VARDEL \" \" Vardel ends ok\""));
    EXPECT_FALSE(haslog(log, "clickfinish"));
    EXPECT_EQ(masked(box.listing("cfz.out")), masked(cmdline.listing("cfz.out")));
}

} // namespace

namespace {

struct Tools : Wait {
    static inline std::vector<std::string> names;
    static inline int opened = 0;
};

// The dialog gets 20 names of 17 characters each: eight curves at 0 to 7, then the phases from 8
// on, and "~" for the places left. With three phases the names 8 to 10 are phases and 11 to 19 are
// fillers. The double first answers -12, which opens the dialog again, and then -13, which ends
// it.
TEST_F(Tools, DrawingColorsNamesTheCurvesAndThePhases)
{
    phasefiles.count = 3;
    opened = 0;
    guisvc.drawcoldlg = [](int, int, int, int, const std::vector<std::string>& n, int& st) {
        names = n;
        st = ++opened == 1 ? -12 : -13;
    };
    waitfor(5, 1, 5, "menu \"Tools\" \"Presentation\" \"Drawing Colors\"\nmenu \"Continue\"\n");
    EXPECT_EQ(opened, 2) << "-12 opens the dialog again";
    ASSERT_EQ(names.size(), 20u);
    for (const auto& n : names) EXPECT_EQ(n.size(), 17u);
    EXPECT_EQ(names[0], padto("Observed Prof.", 17));
    EXPECT_EQ(names[7], padto(" Mark Intervals", 17));
    EXPECT_EQ(names[8], padto("Phase #  1", 17));
    EXPECT_EQ(names[10], padto("Phase #  3", 17));
    for (std::size_t i = 11; i < 20; ++i) EXPECT_EQ(names[i], padto("~", 17));
}

TEST_F(Tools, PlotOptionsAvailabilityCancelAndOk)
{
    static std::array<int, 8> seen{};
    static int reply = 2;
    // The double changes the switches and the unit whatever it will answer. With the reply 2 the
    // test can thus see that the unit is put back, and with 1 that the same changes are taken
    // over.
    guisvc.plotoptdlg = [](int, int, const std::vector<std::string>&, int, std::array<int, 8>& sw,
                           const std::array<int, 8>& avail, int& st) {
        seen = avail;
        sw = {1, 0, 0, 0, 1, 0, 1, 0}; // background off, marks off, background points on
        plotswitch.xunit = 0;
        st = reply;
    };
    struct Case {
        int stage, step;
        std::array<int, 8> avail;
    };
    // At step 2 the entries 1, 2, 3 and 6 are not available; at step 3 the entries 2 and 6 have
    // joined, and only 1 and 3 are still off. At step 6, even with stage 2, all eight are
    // available, so the step decides and not the stage.
    const std::vector<Case> cases = {
        {2, 6, {1, 1, 1, 1, 1, 1, 1, 1}},
        {2, 2, {1, 0, 0, 0, 1, 1, 0, 1}},
        {3, 3, {1, 0, 1, 0, 1, 1, 1, 1}},
        {5, 5, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // The items are enabled from stage 2 on (Plot Options once refined).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        refinedone = 1;
        reply = 2;
        plotswitch.xunit = 1;
        waitfor(c.stage, 1, c.step, "menu \"Tools\" \"Plot Options\"\nmenu \"Continue\"\n");
        EXPECT_EQ(seen, c.avail);
        EXPECT_EQ(plotswitch.xunit, 1) << "Cancel puts the unit back";
    }
    // OK: the eight switches go to their words and the plot is redrawn.
    reply = 1;
    // Drops the plots recorded by the cancelled waits above, so that the count of two belongs to
    // the wait with OK alone.
    calls.clear();
    waitfor(5, 1, 5, "menu \"Tools\" \"Plot Options\"\nmenu \"Continue\"\n");
    const Plotswitch& s = plotswitch;
    EXPECT_EQ((std::array<int, 8>{s.observed, s.calculated, s.background, s.difference, s.xaxis, s.reflmarks,
                                  s.bkgmarks, s.intervals}),
              (std::array<int, 8>{1, 0, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(s.xunit, 0);
    EXPECT_EQ(calls.size(), 2u) << "the stage's plot and the redraw after OK";
    // Wait::SetUp does not reset this global itself, so the test puts it back for those that
    // follow.
    refinedone = 0;
}

// The dialog edits the kept copies of the per-phase switches; OK makes them
// live and redraws when one changed, Cancel leaves the live ones.
TEST_F(Tools, PlotOptionsPerPhaseSwitches)
{
    struct Case {
        const char* what;
        int reply;
        bool change;
        int sticks2, plots;
    };
    static Case now{};
    static Phaseswitch atcall{};
    static int column = -1;
    // The state is copied before the double changes anything, so the comparison further down sees
    // the kept switches as the item prepared them: equal to the live ones at the moment the dialog
    // opens.
    guisvc.plotoptdlg = [](int, int, const std::vector<std::string>&, int, std::array<int, 8>&,
                           const std::array<int, 8>&, int& st) {
        atcall = phaseswitch;
        column = profilecolumn;
        if (now.change) phaseswitch.keptsticks[2] = 0;
        st = now.reply;
    };
    // Phase 2 starts with its sticks on. OK after a change makes the 0 live and adds a redraw, two
    // plots in all. OK without a change and Cancel after one both leave the 1 and the single plot
    // of the stage.
    const Case cases[] = {
        {"OK with a phase changed", 1, true, 0, 2},
        {"OK with nothing changed", 1, false, 1, 1},
        {"Cancel after a change", 2, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = c;
        phaseswitch = Phaseswitch{};
        phaseswitch.profile[1] = phaseswitch.sticks[2] = 1;
        calls.clear();
        waitfor(5, 1, 5, "menu \"Tools\" \"Plot Options\"\nmenu \"Continue\"\n");
        EXPECT_EQ(atcall.keptprofile, atcall.profile);
        EXPECT_EQ(atcall.keptsticks, atcall.sticks);
        EXPECT_EQ(phaseswitch.sticks[2], c.sticks2);
        EXPECT_EQ(phaseswitch.profile[1], 1);
        EXPECT_EQ(static_cast<int>(calls.size()), c.plots) << "the stage's plot, and a redraw after a change";
    }
    phaseswitch = Phaseswitch{};

    // Phase profiles can be switched on after a refinement or past step 2.
    struct Step {
        int stage, step, refined, column;
    };
    // From here on the dialog is cancelled without a change, as only the column flag is of
    // interest.
    now = Case{"", 2, false, 0, 0};
    // Step 0 keeps the menu stage of the calls before (5).
    for (const Step& c : {Step{5, 0, 0, 0}, Step{2, 2, 1, 1}, Step{3, 3, 0, 1}}) {
        // The trace number joins step and refinement flag: 21 is step 2 after a refinement, 30 is
        // step 3 without one.
        SCOPED_TRACE(c.step * 10 + c.refined);
        refinedone = c.refined;
        // The dialog should overwrite the -1 with 0 or 1, so a dialog that never opened cannot
        // pass.
        column = -1;
        waitfor(c.stage, 1, c.step, "menu \"Tools\" \"Plot Options\"\nmenu \"Continue\"\n");
        EXPECT_EQ(column, c.column);
    }
    refinedone = 0;
}

// The reflection pick starts with the point information's one-shot skip set,
// so the release that chose the item is no pick.
TEST_F(Tools, HklSetsTheOneShotSkipBeforeThePick)
{
    guisvc.hklpick = [](int mode) { say("hklpick " + std::to_string(mode) + " skip " + std::to_string(plotcursor.pinfoflag)); };
    // Cleared first, so the 1 that the double reports must have been set by the menu item before
    // the call. The first recorded call is the plot of the stage, the second the pick.
    plotcursor.pinfoflag = 0;
    waitfor(5, 1, 5, "menu \"Tools\" \"Info\" \"HKL\"\nmenu \"Continue\"\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "hklpick 1 skip 1");
    plotcursor = Plotcursor{};
}

// The saver gets the window and the height through a shared record, which has to be filled before
// it is called. The 1000.0 is the height returned by the plot double. Two calls in all mean that
// the plot is not drawn again afterwards.
TEST_F(Tools, HardCopyHandsThePlotWindowToTheImageSaver)
{
    guisvc.saveimage = [](int& st) {
        say("saveimage " + std::to_string(imgredraw.first) + " " + std::to_string(imgredraw.last) + fmtf(imgredraw.tthmin, 6, 1) +
            fmtf(imgredraw.tthmax, 6, 1) + fmtf(imgredraw.ymax, 7, 1));
        st = 0;
    };
    winflag = 1;
    menustage = 0;
    menuenable(41);
    waitfor(5, 1, 5, "menu \"File\" \"HardCopy\"\nmenu \"Continue\"\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "saveimage 1 201  20.0  60.0 1000.0");
}

// The first round asks for the distance table, so the report is made for phase 2, shown in the
// browser, and the dialog opens again. The second round asks for neither table, and this ends the
// loop although the status is still 1. One redraw then closes the item, after both rounds and not
// after each.
TEST_F(Tools, DistancesAndAnglesRepeatWhileATableIsChosen)
{
    static int round = 0;
    // The initializer of a static runs once per process, so the counter is set again here for a
    // repeated run of the test.
    round = 0;
    guisvc.distlimdlg = [](int, int, int& d, int& a, int& phase, int& st) {
        EXPECT_DOUBLE_EQ(distlimits.dmax, 3.0);
        ++round;
        d = round == 1 ? 1 : 0;
        a = 0;
        phase = 2;
        st = 1;
    };
    guisvc.distangreport = [](int phase, int d, int a) {
        say("report " + std::to_string(phase) + " " + std::to_string(d) + " " + std::to_string(a));
    };
    guisvc.Browser = [](int& unit, std::string_view title) {
        say("browser " + std::to_string(brwmode) + " " + std::to_string(unit) + " " + std::string(title));
    };
    resultflags = Resultflags{1, 1, 1};
    waitfor(5, 1, 5, "menu \"Results\" \"Dist. & Angles\"\nmenu \"Continue\"\n");
    EXPECT_EQ(round, 2);
    const std::vector<std::string> want = {"patplot 1 1 201  20.0  60.0", "report 2 1 0", "browser 8 90  Dist. & Angles ",
                                           "patplot 1 1 201  20.0  60.0"};
    EXPECT_EQ(calls, want);
}

} // namespace
