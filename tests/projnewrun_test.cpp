// New through the workflow controller of the headless program: the bundled
// example's files are entered as a new project at the stage-0 prompt, the
// controller runs the written file with the window, and its data step comes
// to the starting-values prompt with the same pattern, range and phases as
// an unattended run of the example itself.

#include "runhelp.hpp"

#include "base/runctl.hpp"
#include "base/listing.hpp"
#include "dialogs/projdlg.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

// What the chooser double puts in its list file, one call after the other:
// (directory, name) pairs.
std::deque<std::vector<std::pair<std::string, std::string>>> chosen;

void chooserdouble(Chooserreq& req, int& status)
{
    if (chosen.empty()) {
        status = 2;
        return;
    }
    std::ofstream out("belvoro.tmp");
    for (const auto& [d, n] : chosen.front()) out << padto(d, 256) << "\n" << padto(n, 254) << "\n";
    chosen.pop_front();
    req.name = "";
    status = 1;
}

std::string type(int control, const std::string& text) { return "ctl " + std::to_string(control) + "\nkey \"" + text + "\"\n"; }

// The prompts shown and the boxes answered, in order, from the event log.
std::vector<std::string> trace(const Sandbox& box)
{
    std::vector<std::string> out;
    for (const auto& l : runhelp::linesof(box.root / "events.log"))
        if (l.rfind("status1 Press", 0) == 0 || l.rfind("msgbox ", 0) == 0) out.push_back(l);
    return out;
}

// The data step's listing lines of the pattern (its range, step and count,
// and the moved start), and of the phases (cell and reflection tables).
std::vector<std::string> patternandphases(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    bool data = false;
    for (const std::string& l : lines) {
        if (l.find("Data Routine") != std::string::npos) data = true;
        if (l.find("Preliminary Routine") != std::string::npos) break;
        if (!data) continue;
        const std::string t(rtrim(l));
        const std::size_t b = t.find_first_not_of(' ');
        const std::string s = b == std::string::npos ? std::string() : t.substr(b);
        const bool pattern = s.rfind("2-Theta min", 0) == 0 || s.rfind("2-Theta max", 0) == 0 ||
                             s.rfind("Step ", 0) == 0 || s.rfind("Ncounts", 0) == 0 ||
                             s.find("minimum two-theta has been moved") != std::string::npos;
        const bool phase = s.rfind("1 corundum", 0) == 0 || s.rfind("2 fluorite", 0) == 0 || s.rfind("3 zincite", 0) == 0;
        if (pattern || phase) out.push_back(t);
    }
    return out;
}

// The example's files (its project file left out) in the sandbox's working
// directory, the pattern changed by edit.
void layexample(const Sandbox& box, const std::function<std::string(std::string)>& edit = nullptr)
{
    const fs::path ex = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
    for (const auto& e : fs::directory_iterator(ex))
        if (e.path().extension() != ".vdl") fs::copy_file(e.path(), box.work / e.path().filename());
    if (edit) runhelp::writefile(box.work / "cfz.xy", edit(runhelp::slurp(box.work / "cfz.xy")));
}

// At the stage-0 prompt: New, the pages of the example's project (the
// caption line ticked when asked), OK, and then the steps of tail. The
// chooser answers with the working directory, as the real one does.
Outcome runnew(const Sandbox& box, bool caption, const std::string& tail)
{
    const std::string w = box.work.string();
    const std::string dialog = type(12, "new") + type(13, "Corundum, fluorite and zincite") + "ctl 5\n" +
                               type(9, "cfz.xy") + type(11, "5") + type(12, "150") + type(13, "0.02") + type(14, "1") +
                               (caption ? "ctl 15\n" : "") + "ctl 18\n" + "ctl 6\n" + "ctl 12\nctl 10\nctl 12\n" +
                               "ctl 7\n" + type(12, "1.540593") + type(13, "1.544427") + type(14, "0.5") + "ctl 2\n";
    runhelp::writefile(box.root / "script.txt", "wait 300\nmenu \"File\" \"New\"\n" + dialog + tail);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::setenv("VARDEL_GOLDEN", (fs::path(VARDEL_SOURCE_DIR) / "tests/golden").c_str(), 1);
            ::close(0);
            ::alarm(600);
            chosen = {{{w, "corundum.pha"}, {w, "fluorite.pha"}, {w, "zincite.pha"}},
                      {{w, "corundum.par"}, {w, "fluorite.par"}, {w, "zincite.par"}}};
            projchooser = chooserdouble;
            mainprog({"vardel"});
        },
        box.home);
}

const std::string kExit = "menu \"File\" \"Exit\"\nctl 2\nclick 300 300\n";
const std::string kRange = "status1 Press \"Pattern > 2-Theta Range\" to modify 2-theta range or \"Continue\" to go on";

TEST(ProjNewRun, ANewProjectOfTheExampleRunsToTheStartingValuesPrompt)
{
    Sandbox plain, box;
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples/cfz"))
        fs::copy_file(e.path(), plain.work / e.path().filename());
    ASSERT_EQ(plain.run({"cfz"}).exitcode, 0);
    layexample(box);

    // The data step of the new project: Continue at the range prompt, YES to
    // the moved start, and Exit at the starting-values prompt.
    const Outcome o = runnew(box, true, "wait 300\nmenu \"Continue\"\nctl 2\n" + kExit);
    ASSERT_EQ(o.exitcode, 0) << o.out << runhelp::slurp(box.root / "events.log");

    // The file was written and run: the data step's prompts, in order, with
    // no message of a failure between them.
    ASSERT_TRUE(fs::exists(box.work / "new.vdl"));
    EXPECT_TRUE(fs::exists(box.work / "new.bin"));
    const std::string gap = "msgbox \"Message Window: DATA Routine \" \" Starting 2-theta will be moved from  5.000 to|22.780 "
                            "degrees. Do you accept?\" kind 4 default 1 result 1";
    const std::string params = "status1 Press \"Parameters\" to supply your starting values or \"Continue\" to go on";
    const std::string exit = "msgbox \"Message Window: EXIT ...\" \"Do you really want to stop the program?\" kind 4 default 1 result 1";
    EXPECT_EQ(trace(box), (std::vector<std::string>{kRange, gap, params, exit}));

    // Its listing: pattern, range and phases as the example's own run.
    const std::vector<std::string> a = patternandphases(box.listing("new.out"));
    const std::vector<std::string> b = patternandphases(plain.listing("cfz.out"));
    EXPECT_EQ(a.size(), 11u);
    EXPECT_EQ(a, b);
}

// The caption line left unticked: the pattern's text first line is named
// with the option that skips it, and after the failed data step the window
// holds nothing of the project: no running panel and no prompt.
TEST(ProjNewRun, ACaptionLineNotTickedIsNamedAndTheWindowCleared)
{
    Sandbox box;
    layexample(box);
    const Outcome o = runnew(box, false, "ctl 2\nwait 5\nexpect newrun_datafailed\n" + kExit);
    ASSERT_EQ(o.exitcode, 0) << o.out << runhelp::slurp(box.root / "events.log");
    const std::vector<std::string> t = trace(box);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("cfz.xy: line 1 \"# corundum/fluorite/zincite synthetic|pattern, Cu K-alpha1/2, 2-theta counts\" "
                        "is not numbers; if it is a|caption, tick \"Caption line\""),
              std::string::npos)
        << t[0];
}

// A header of numbers read as counts: the pattern reader's warning is shown
// in a box before the range prompt.
TEST(ProjNewRun, ThePatternReadersWarningIsShown)
{
    Sandbox box;
    layexample(box, [](std::string xy) { return "7251" + xy.substr(xy.find('\n')); });
    const Outcome o = runnew(box, false, "ctl 2\nwait 300\n" + kExit);
    ASSERT_EQ(o.exitcode, 0) << o.out << runhelp::slurp(box.root / "events.log");
    const std::vector<std::string> t = trace(box);
    ASSERT_GE(t.size(), 2u);
    EXPECT_NE(t[0].find("msgbox \" >>>>>> WARNING <<<<<< \" \"Pattern file cfz.xy: 2-theta 7251"),
              std::string::npos)
        << t[0];
    EXPECT_EQ(t[1], kRange);
}

} // namespace
