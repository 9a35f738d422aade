// The reflection-list copies: the file names, the entries and their modes
// in the dialog, what a copy writes (overwrite, append, rejected, long
// lines) and the failures (no list to copy, a target that cannot be
// written), and the golden of the dialog.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "runhelp.hpp"

#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "dialogs/reflistdlg.hpp"
#include "gui/browser.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// Controls: 2 the phase rows, 8 the chosen entries, 14 "Overwrite",
// 15 "Append", 16 "OK", 17 "Cancel". The dialog, 460 x 260, is centred on
// the main window's inner area (0, 0)-(720, 459): its lists start at y 149.
const std::string kOK = "ctl 16\n", kCancel = "ctl 17\n", kAppend = "ctl 15\n";

std::string rowat(int x, int r)
{
    const double ch = fontcell.height;
    return "click " + std::to_string(x) + " " + std::to_string(static_cast<int>(149 + 0.2 * ch + (r - 0.5) * 1.4 * ch)) +
           "\n";
}
std::string mark(int r) { return rowat(200, r); }
std::string entry(int r) { return rowat(450, r); }

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void spill(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A job directory with quartz.pha and corundum.pha; the test runs in it.
struct Reflcopy : ::testing::Test {
    fs::path dir, home;
    static inline int answer = 1; // what the browser returns
    static inline int shown = 0;  // browsers shown
    static inline std::string title;
    void SetUp() override
    {
        std::string t = (fs::temp_directory_path() / "reflcopyXXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        home = fs::current_path();
        fs::current_path(dir);
        phasefiles = Phasefiles{};
        phasefiles.count = 2;
        phasefiles.name[1] = (dir / "quartz.pha").string();
        phasefiles.name[2] = (dir / "corundum.pha").string();
        answer = 1;
        shown = 0;
        guisvc.Browser = [](int& st, std::string_view t) {
            ++shown;
            title = std::string(t);
            st = answer;
        };
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        platform::clearlog();
    }
    void TearDown() override
    {
        unsetenv("VARDEL_LOG_TEXT");
        windowhelp::closewindow();
        guisvc = guiservices();
        fs::current_path(home);
        fs::remove_all(dir);
        phasefiles = Phasefiles{};
        brwstore.clear();
    }
    int dialog(int kind, const std::string& script)
    {
        platform::loadscript(script);
        int status = 0;
        reflistdlg(kind, " Reflections List : Intensities ", status);
        return status;
    }
};

} // namespace

TEST_F(Reflcopy, Names)
{
    struct Case {
        std::string phase;
        int kind;
        std::string source, target;
    };
    const Case cases[] = {
        {"/job/quartz.pha", 81, "quartz.f81", "quartz.int"},
        {"quartz.pha", 80, "quartz.f80", "quartz.fo"},
        {"/job/Al2O3.b.pha", 82, "Al2O3.f82", "Al2O3.cor"},
        {"/job/rutile", 81, "rutilef81", "rutileint"},
    };
    for (const Case& c : cases) {
        phasefiles.name[1] = c.phase;
        const Reflcopynames n = reflcopynames(1, c.kind);
        EXPECT_EQ(n.source, c.source) << c.phase;
        EXPECT_EQ(n.target, c.target) << c.phase;
    }
}

TEST_F(Reflcopy, EntriesKeepTheirModes)
{
    struct Case {
        std::string name, script;
        std::string quartz, corundum; // the targets after OK
        int boxes;                    // success boxes to answer
    };
    // Sources "q" and "c"; existing targets "old q" and "old c".
    const Case cases[] = {
        {"first stays OVR, second APP", mark(1) + kAppend + mark(2) + kOK, "q\n", "old c\nc\n", 2},
        {"a click on an entry takes the mode", mark(1) + kAppend + mark(2) + entry(1) + kOK, "old q\nq\n", "old c\nc\n", 2},
        {"unmarked and marked again", mark(1) + kAppend + mark(1) + mark(1) + kOK, "old q\nq\n", "old c\n", 1},
        {"overwrite both", mark(2) + mark(1) + kOK, "q\n", "c\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spill("quartz.f81", "q\n");
        spill("corundum.f81", "c\n");
        spill("quartz.int", "old q\n");
        spill("corundum.int", "old c\n");
        platform::clearlog();
        std::string answers;
        for (int i = 0; i < c.boxes; ++i) answers += "key <Enter>\n";
        EXPECT_EQ(dialog(81, c.script + answers), 1);
        EXPECT_EQ(slurp("quartz.int"), c.quartz);
        EXPECT_EQ(slurp("corundum.int"), c.corundum);
        if (&c == &cases[0]) {
            // The right-hand entries as drawn (from their second character).
            EXPECT_TRUE(logged("\" OVR :  quartz.pha\""));
            EXPECT_TRUE(logged("\" APP :  corundum.pha\""));
        }
    }
}

TEST_F(Reflcopy, DialogStatus)
{
    spill("quartz.f81", "q\n");
    EXPECT_EQ(dialog(81, kOK), 1) << "nothing chosen";
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(fs::exists("quartz.int"));
    EXPECT_EQ(dialog(81, mark(1) + kCancel), 2);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(fs::exists("quartz.int"));
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Reflcopy, WhatACopyWrites)
{
    const std::string longline(95, 'x');
    struct Case {
        std::string name;
        int mode, answer;
        std::string target; // before ("-" none)
        std::string source;
        std::string after, box;
    };
    const Case cases[] = {
        {"overwrite accepted", 1, 1, "old\n", "h k l\n1 0 4\n", "h k l\n1 0 4\n", " The file quartz.int has been created"},
        {"overwrite, no target", 1, 1, "-", "h k l\n", "h k l\n", " The file quartz.int has been created"},
        {"append", 2, 1, "old 1\nold 2\n", "new\n", "old 1\nold 2\nnew\n", " The file quartz.int has been created"},
        {"append rejected", 2, 2, "old 1\r\nold 2", "new\n", "old 1\r\nold 2", ""},
        {"long lines cut to 80", 1, 1, "-", longline + "\nshort\n", std::string(80, 'x') + "\nshort\n",
         " The file quartz.int has been created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("quartz.int");
        if (c.target != "-") spill("quartz.int", c.target);
        spill("quartz.f81", c.source);
        answer = c.answer;
        platform::clearlog();
        platform::loadscript("key <Enter>\n");
        EXPECT_EQ(reflcopy(1, 81, c.mode, " Reflections List : Intensities      "), c.answer == 1 ? 1 : 0);
        EXPECT_EQ(title, " Reflections List : Intensities for  quartz.pha");
        EXPECT_EQ(slurp("quartz.int"), c.after);
        if (c.box.empty()) {
            EXPECT_FALSE(logged("msgbox"));
        } else {
            EXPECT_TRUE(loggedbox(c.box));
            EXPECT_TRUE(logged("\" ...\""));
        }
    }
}

// Names that differ only in case are found: the list and an existing copy
// keep their own names.
TEST_F(Reflcopy, NamesDifferingInCase)
{
    spill("QUARTZ.F81", "q\n");
    spill("Quartz.Int", "old\n");
    platform::loadscript("key <Enter>\n");
    EXPECT_EQ(reflcopy(1, 81, 2, " Reflections List : Intensities"), 1);
    EXPECT_EQ(slurp("Quartz.Int"), "old\nq\n");
    EXPECT_FALSE(fs::exists("quartz.int"));
}

TEST_F(Reflcopy, FailuresTouchNothing)
{
    // No list (print level below 2), or an empty one: no browser, a box,
    // the target untouched, no list created.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty list" : "no list");
        fs::remove("quartz.f81");
        if (empty) spill("quartz.f81", "");
        spill("quartz.int", "kept 1\nkept 2\n");
        platform::clearlog();
        platform::loadscript("key <Enter>\n");
        EXPECT_EQ(reflcopy(1, 81, 1, " Reflections List : Intensities"), -1);
        EXPECT_EQ(shown, 0);
        EXPECT_TRUE(loggedbox(" The file quartz.f81 does not exist: run the refinement with print level 2"));
        EXPECT_EQ(slurp("quartz.int"), "kept 1\nkept 2\n");
        EXPECT_EQ(fs::exists("quartz.f81"), empty);
    }
    // A directory in the target's place.
    fs::remove("quartz.int");
    fs::create_directory("quartz.int");
    spill("quartz.f81", "h k l\n");
    platform::clearlog();
    platform::loadscript("key <Enter>\n");
    EXPECT_EQ(reflcopy(1, 81, 1, " Reflections List : Intensities"), -1);
    EXPECT_TRUE(loggedbox(" The file quartz.int could not be written"));
    EXPECT_FALSE(loggedbox("has been created"));
}

TEST_F(Reflcopy, Golden)
{
    dialog(81, mark(2) + kAppend + mark(1) + "snap dialog_reflist\n" + kCancel);
    expectdlgsnap("dialog_reflist");
}

// A copy outlives the run: the end of the run removes the lists the
// refinement wrote (reflwritten), not the copies made of them. The copy is
// made before the program's start-up, then the program ends from its first
// prompt.
TEST(ReflcopyRun, TheCopyStaysAndTheListGoes)
{
    runhelp::Sandbox box;
    runhelp::writefile(box.root / "script.txt", "wait 300\nmenu \"File\" \"Exit\"\nctl 2\nclick 300 300\n");
    const runhelp::Outcome o = box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            runhelp::writefile(box.work / "quartz.f81", "   1)  1  0  0  123.4\n");
            reflwritten = {"quartz.f81"};
            phasefiles.count = 1;
            phasefiles.name[1] = (box.work / "quartz.pha").string();
            guisvc.Browser = [](int& st, std::string_view) { st = 1; };
            if (reflcopy(1, 81, 1, " Reflections List : Intensities") != 1) _exit(90);
            mainprog({"vardel"});
        },
        box.home);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(runhelp::slurp(box.work / "quartz.int"), "   1)  1  0  0  123.4\n");
    EXPECT_FALSE(fs::exists(box.work / "quartz.f81"));
}
