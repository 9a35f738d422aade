// Old Project from the stage-0 prompt: the structure file of an unattended
// run of the bundled example is reopened as it is and the rietveld command
// runs alone; a file that is no structure file ends the run untouched.

#include "runhelp.hpp"

#include "app/dispatch.hpp"
#include "base/runctl.hpp"
#include "gui/guisvc.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

std::string g_bin;                // the file the Old Project dialog double chooses
std::string g_listing = "old.out"; // and the listing it accepts

void oldprojdouble(int, int, std::string& a, std::string& b, std::string& c, int& st)
{
    a = g_bin;
    b = g_bin;
    c = g_listing;
    st = 1;
}

void rietdouble(int& status)
{
    std::printf("rietveld step\n");
    status = 1111;
}

Outcome oldproject(const Sandbox& box, const std::string& bin, const std::string& end = "click 300 300\n",
                   const std::string& denied = "")
{
    g_bin = bin;
    runhelp::writefile(box.root / "script.txt", "wait 300\nmenu \"File\" \"Old Project\"\n" + end);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            recio::denywrite(denied);
            guisvc.oldprojdlg = oldprojdouble;
            steptable.rietveld = rietdouble;
            mainprog({"vardel"});
        },
        box.home);
}

std::string bytes(const fs::path& p) { return runhelp::slurp(p); }

// The bundled example run unattended in the sandbox: cfz.bin and cfz.out.
void runexample(const Sandbox& box)
{
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz"))
        fs::copy_file(e.path(), box.work / e.path().filename());
    ASSERT_EQ(box.run({"cfz"}).exitcode, 0);
}

// The event log holds text, with the line breaks of message boxes removed.
bool logged(const Sandbox& box, const std::string& text)
{
    std::string log = runhelp::slurp(box.root / "events.log");
    std::erase(log, '|');
    return log.find(text) != std::string::npos;
}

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

// The listing of the run that made the structure file holds its final
// results: a continued run writes after them, never over them.
TEST(OldProject, ContinuesTheListingOfTheRunBefore)
{
    Sandbox box;
    runexample(box);
    const std::string before = bytes(box.work / "cfz.out");
    ASSERT_NE(before.find("VARDEL FINAL RESULTS"), std::string::npos);

    g_listing = "cfz.out";
    const Outcome o = oldproject(box, (box.work / "cfz.bin").string());
    g_listing = "old.out";
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const std::string after = bytes(box.work / "cfz.out");
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::string added = after.substr(before.size());
    const std::string mark = " ==================== continued    1/ 1/2001 at 10: 0:";
    EXPECT_EQ(added.substr(0, mark.size()), mark) << added.substr(0, 200);
    EXPECT_NE(added.find("\n " + std::string(78, '*') + "\n"), std::string::npos);
}

// A structure file the user may not write: Old Project would lose the
// refinement at its first write. The user reads which file and why, the
// stage-0 prompt comes back, and Exit there ends the run ok.
TEST(OldProject, AStructureFileThatCannotBeWrittenBringsBackThePrompt)
{
    Sandbox box;
    runexample(box);
    const fs::path bin = box.work / "cfz.bin";
    const std::string before = bytes(bin);
    const Outcome o = oldproject(box, bin.string(), "ctl 2\nmenu \"File\" \"Exit\"\nctl 2\nclick 300 300\n", bin.string());
    EXPECT_EQ(o.exitcode, 0) << o.out << runhelp::slurp(box.root / "events.log");
    EXPECT_TRUE(logged(box, "Cannot open the structure file " + bin.string() + ": Permission denied"));
    EXPECT_EQ(o.out.find("rietveld step"), std::string::npos);
    EXPECT_FALSE(fs::exists(box.work / "old.out"));
    EXPECT_EQ(bytes(bin), before);
}

} // namespace
