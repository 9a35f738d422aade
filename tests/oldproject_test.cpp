// Old Project from the stage-0 prompt: the structure file of an unattended
// run of the bundled example is reopened as it is and the rietveld command
// runs alone; a file that is no structure file ends the run untouched.

#include "runhelp.hpp"

#include "control/dispatch.hpp"
#include "control/runctl.hpp"
#include "gui/guisvc.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

std::string g_bin; // the file the Old Project dialog double chooses

void oldprojdouble(int, int, std::string& a, std::string& b, std::string& c, int& st)
{
    a = g_bin;
    b = g_bin;
    c = "old.out";
    st = 1;
}

void rietdouble(int& status)
{
    std::printf("rietveld step\n");
    status = 1111;
}

Outcome oldproject(const Sandbox& box, const std::string& bin, const std::string& end = "click 300 300\n")
{
    g_bin = bin;
    runhelp::writefile(box.root / "script.txt", "wait 300\nmenu \"File\" \"Old Project\"\n" + end);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            guisvc.oldprojdlg = oldprojdouble;
            steptable.rietveld = rietdouble;
            mainprog({"vardel"});
        },
        box.home);
}

std::string bytes(const fs::path& p) { return runhelp::slurp(p); }

TEST(OldProject, ReopensTheStructureFileOfAnUnattendedRun)
{
    Sandbox box;
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz"))
        fs::copy_file(e.path(), box.work / e.path().filename());
    ASSERT_EQ(box.run({"cfz"}).exitcode, 0);
    const fs::path bin = box.work / "cfz.bin";
    const std::string before = bytes(bin);

    const Outcome o = oldproject(box, bin.string());
    EXPECT_EQ(o.exitcode, 0) << o.out;
    size_t runs = 0;
    for (const auto& l : o.outlines) runs += l == "rietveld step";
    EXPECT_EQ(runs, 1u);
    const auto lst = box.listing("old.out");
    ASSERT_GE(lst.size(), 10u);
    EXPECT_EQ(lst[0], " " + std::string(78, '*'));
    EXPECT_EQ(runhelp::indexof(lst, "      Direct access file actually contains:") > 0, true);
    bool runson = false, counts = false, range = false;
    int phases = 0;
    for (const auto& l : lst) {
        runson = runson || l.find(" Vardel runs on:   " + (box.work / "cfz").string()) != std::string::npos;
        counts = counts || l.rfind("           Counts: ", 0) == 0;
        range = range || l.rfind("           Range:  ", 0) == 0;
        phases += l.rfind("                     1 ", 0) == 0 || l.rfind("                     2 ", 0) == 0 ||
                  l.rfind("                     3 ", 0) == 0;
    }
    EXPECT_TRUE(runson);
    EXPECT_TRUE(counts);
    EXPECT_TRUE(range);
    EXPECT_EQ(phases, 3);
    const auto cfg = runhelp::linesof(box.userfile("BelvoroV.cfg"));
    ASSERT_GE(cfg.size(), 3u);
    EXPECT_EQ(cfg[2], bin.string());
    EXPECT_EQ(bytes(bin), before) << "the structure file is read, not written";
}

TEST(OldProject, ATextFileIsRefusedAndLeftAsItWas)
{
    Sandbox box;
    const fs::path text = box.work / "notes.bin";
    runhelp::writefile(text, "a few lines\nof text\n");
    const std::string before = bytes(text);
    // The error box continues by itself, the end panel waits for the click.
    const Outcome o = oldproject(box, text.string(), "wait 300\nclick 300 300\n");
    EXPECT_EQ(o.exitcode, 1) << o.out;
    EXPECT_NE(o.out.find("The binary structure file"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("been corrupted"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("rietveld step"), std::string::npos);
    EXPECT_EQ(bytes(text), before);
}

} // namespace
