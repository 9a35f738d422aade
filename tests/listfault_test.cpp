// A listing that cannot be written (disc full): with the window open the
// user is told at the prompt, once, in a box naming the file and the
// system's reason, and the work stays; without a window the run ends in
// error with that text. No line is written after the gap.

#include "dlgsnap.hpp"
#include "runhelp.hpp"
#include "starthelp.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/gwin.hpp"
#include "gui/winstart.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;

const std::string kFull = std::strerror(ENOSPC);

struct Listfault : starthelp::Started {
    fs::path listing;
    void SetUp() override
    {
        Started::SetUp();
        listfault = Listingfault{};
        listing = files.dir / "full.out";
        recio::fillafter(listing.string(), 20); // the first line fits, the second does not
        ASSERT_TRUE(recio::openunit(6, listing.string(), recio::Status::unknown, recio::Form::formatted).ok());
        recio::fillafter("", -1);
    }
    void TearDown() override
    {
        recio::closeall();
        listfault = Listingfault{};
        Started::TearDown();
    }
};

TEST_F(Listfault, WithWindowToldOnceAtThePromptAndTheRestDropped)
{
    filehelp::writefile(instpaths.cfgpath, "h\nw\n*.vdl \n \n  0  0*\n 16  8Courier\n");
    winflag = 1;
    gwinstart();
    ASSERT_EQ(grafopen, 1);
    platform::clearlog();
    platform::loadscript("key <Enter>\n");
    listline(" first line");
    listline(" a line longer than the disc takes");
    EXPECT_EQ(listfault.code, ENOSPC);
    EXPECT_EQ(starthelp::countlogged("msgbox"), 0); // told at the prompt, not in the middle of a step
    listflush();
    // The box breaks the long scratch path where it must.
    EXPECT_TRUE(loggedbox("\"Cannot write the listing /"));
    EXPECT_TRUE(loggedbox("/full.out: " + kFull + "."));
    listline(" x");
    listflush();
    EXPECT_EQ(starthelp::countlogged("msgbox"), 1);
    EXPECT_EQ(filehelp::slurp(listing), " first line\n");
}

TEST_F(Listfault, WithoutWindowTheRunEndsWithTheFileAndTheReason)
{
    winmode = 0;
    listline(" first line");
    try {
        listline(" a line longer than the disc takes");
        ADD_FAILURE() << "the run went on";
    } catch (const recio::Stop& stop) {
        EXPECT_EQ(stop.text, "Cannot write the listing " + listing.string() + ": " + kFull);
        EXPECT_EQ(stop.status, 1);
    }
}

// The whole program without a window, its listing on a device that is full:
// the failure shows when the first buffer of lines reaches the device.
TEST(ListfaultRun, UnattendedRunOnAFullDeviceEndsInError)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    runhelp::Sandbox box;
    for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz"))
        fs::copy_file(e.path(), box.work / e.path().filename());
    const runhelp::Outcome o = box.run({"cfz", "/dev/full"});
    EXPECT_EQ(o.exitcode, 1);
    ASSERT_FALSE(o.outlines.empty());
    EXPECT_EQ(o.outlines.back(), "Cannot write the listing /dev/full: " + kFull);
}

} // namespace
