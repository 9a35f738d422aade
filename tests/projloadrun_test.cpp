// Load and Old Project through the workflow controller of the headless
// program: the bundled example loaded from the stage-0 prompt runs, the
// configuration file remembers it, the next Load offers it, and Old Project
// restarts from the structure file it left.

#include "runhelp.hpp"

#include "app/dispatch.hpp"
#include "base/runctl.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

void rietdouble(int& status)
{
    std::printf("rietveld step\n");
    status = 1111;
}

// The program on the script, in the sandbox, every drawn text logged.
Outcome headless(const Sandbox& box, const std::string& script, bool stubriet = false)
{
    runhelp::writefile(box.root / "script.txt", script);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_LOG_TEXT", "1", 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            if (stubriet) steptable.rietveld = rietdouble;
            mainprog({"vardel"});
        },
        box.home);
}

bool haslog(const Sandbox& box, const std::string& text)
{
    for (const auto& l : runhelp::linesof(box.root / "events.log"))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(ProjLoadRun, LoadRunsTheProjectAndOldProjectRestartsFromItsStructureFile)
{
    Sandbox box;
    const fs::path x = box.work / "x";
    fs::create_directories(x);
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz"))
        fs::copy_file(e.path(), x / e.path().filename());
    const fs::path shipped = box.home / "BelvoroV.cfg";
    runhelp::writefile(shipped, "/h\n" + x.string() + "\ncfz.bin\ncfz.out\n 15  6Arial\n 16  8Courier\n");
    const std::string asshipped = runhelp::slurp(shipped);
    // The home directory's file stays as it is; the user's copy is rewritten.
    const fs::path cfgpath = box.userfile("BelvoroV.cfg");

    // Load, OK: the project runs behind its panel and ends ok.
    Outcome o = headless(box, "wait 300\n"
                              "menu \"File\" \"Load\"\n"
                              "ctl 6\n"
                              "expect-log \"msgpanel \\\"Vardel is running in background,\"\n"
                              "ctl 2\n");
    ASSERT_EQ(o.exitcode, 0) << o.out << runhelp::slurp(box.root / "events.log");
    EXPECT_TRUE(haslog(box, "msgbox \"VARDEL \" \" Vardel ends ok\""));
    EXPECT_TRUE(fs::exists(x / "cfz.out"));
    EXPECT_TRUE(fs::exists(x / "cfz.bin"));
    // The dialog wrote the home field (the start-up directory); the run's
    // opening rewrote lines 2 to 4 and kept the font lines.
    EXPECT_EQ(runhelp::linesof(cfgpath), (std::vector<std::string>{box.work.string(), x.string(), "cfz.vdl", "cfz.out",
                                                                    " 15  6Arial", " 16  8Courier"}));
    EXPECT_EQ(runhelp::slurp(shipped), asshipped);

    // The next Load shows the names of that run; Cancel, then Exit.
    o = headless(box, "wait 300\n"
                      "menu \"File\" \"Load\"\n"
                      "ctl 7\n"
                      "menu \"File\" \"Exit\"\n"
                      "ctl 2\n"
                      "click 300 300\n");
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_TRUE(haslog(box, "\"" + x.string() + "\""));
    EXPECT_TRUE(haslog(box, "\"cfz.vdl\""));
    EXPECT_TRUE(haslog(box, "\"cfz.out\""));

    // Old Project offers the structure file and restarts the Rietveld step on it.
    const std::string before = runhelp::slurp(x / "cfz.bin");
    o = headless(box, "wait 300\nmenu \"File\" \"Old Project\"\nctl 6\nclick 300 300\n", true);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_NE(o.out.find("rietveld step"), std::string::npos) << o.out;
    // The listing of the Load run stays; the continued run writes after a dated line.
    const auto all = runhelp::linesof(x / "cfz.out");
    const auto mark = std::find_if(all.begin(), all.end(),
                                   [](const std::string& l) { return l.rfind(" ==================== continued ", 0) == 0; });
    ASSERT_NE(mark, all.end());
    EXPECT_NE(std::find(all.begin(), mark, "                     VARDEL FINAL RESULTS "), mark);
    const std::vector<std::string> lst(mark, all.end());
    bool runson = false, counts = false, range = false;
    int phases = 0;
    for (const auto& l : lst) {
        runson = runson || l.find(" Vardel runs on:   cfz") != std::string::npos;
        counts = counts || l.rfind("           Counts: ", 0) == 0;
        range = range || l.rfind("           Range:  ", 0) == 0;
        for (const char* p : {"                     1 ", "                     2 ", "                     3 "})
            phases += l.rfind(p, 0) == 0;
    }
    EXPECT_TRUE(runson);
    EXPECT_TRUE(counts);
    EXPECT_TRUE(range);
    EXPECT_EQ(phases, 3);
    EXPECT_EQ(runhelp::slurp(x / "cfz.bin"), before);
    const auto cfg = runhelp::linesof(cfgpath);
    ASSERT_EQ(cfg.size(), 6u);
    EXPECT_EQ(cfg[2], "cfz.bin");
    EXPECT_EQ(cfg[4], " 15  6Arial");
    EXPECT_EQ(runhelp::slurp(shipped), asshipped);
    EXPECT_EQ(runhelp::slurp(box.home / "BelvoroV.pal"), runhelp::slurp(fs::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal"))
        << "the palette of the home directory is never written";
}

} // namespace
