// The bundled example run in the window (headless display on an event
// script) up to its first prompt: the window-size limits the main program
// sets, the frame resized by the user, and the window system going away.

#include "runhelp.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runhelp::Sandbox;

const fs::path kExample = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";

// The About box goes by itself; the range prompt of the data step follows.
const std::string kToPrompt = "wait 300\n";
const std::string kWindowSize = "menu \"Tools\" \"Presentation\" \"Window Size\"\n";

struct Examplerun {
    int exitcode = -1;
    std::vector<std::string> log, err, listing;
    std::uintmax_t bsfsize = 0;
};

// The example with the window, run on script; the event log records every
// text drawn.
Examplerun runexample(const std::string& script)
{
    Sandbox box;
    for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), box.work / e.path().filename());
    std::string text = runhelp::slurp(box.work / "cfz.vdl");
    text.erase(0, text.find('\n') + 1); // "%nowindow"
    runhelp::writefile(box.work / "cfz.vdl", text);
    runhelp::writefile(box.root / "script.txt", script);
    const runhelp::Outcome o = box.fork(
        [&] {
            const int fd = ::open((box.root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            ::close(fd);
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_LOG_TEXT", "1", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::close(0);
            ::alarm(300);
            Sandbox::execprogram({"cfz"});
        },
        box.home);
    Examplerun r;
    r.exitcode = o.exitcode;
    r.log = runhelp::linesof(box.root / "events.log");
    r.err = runhelp::linesof(box.root / "stderr.txt");
    // The listing names the files by their paths in the sandbox.
    for (std::string& l : box.listing("cfz.out")) {
        const std::string root = box.root.string();
        if (const auto k = l.find(root); k != std::string::npos) l.replace(k, root.size(), "ROOT");
        r.listing.push_back(l);
    }
    std::error_code ec;
    r.bsfsize = fs::file_size(box.work / "cfz.bin", ec);
    return r;
}

std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& head)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(head, 0) == 0) out.push_back(l);
    return out;
}

bool logged(const Examplerun& r, const std::string& text)
{
    return std::any_of(r.log.begin(), r.log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace

// Minimize, and "User defined" taken down as far as the arrows go, ask
// nothing below the start-up size: the window stays as it opened.
TEST(WindowRun, NoSizeBelowTheStartUpSize)
{
    const Examplerun r = runexample(kToPrompt + kWindowSize + "ctl 11\n" + kWindowSize +
                             "ctl 4\nctl 6\nctl 6\nctl 9\nctl 9\nctl 11\nclose\n");
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_TRUE(logged(r, "\"Width  ( 720-1280)\"")) << "the lower limits shown";
    EXPECT_TRUE(logged(r, "\"Height ( 490- 987)\""));
    EXPECT_EQ(starting(r.log, "open "), std::vector<std::string>{"open 720 490"});
}

// A frame resized by the user: the window is opened again at the frame's
// size and the prompt drawn again across it; a frame below the limits is
// put back to the smallest window; inside a dialog the frame is put back
// around the window as it is.
TEST(WindowRun, FrameResizeFollowsTheWindowSizePath)
{
    const Examplerun r = runexample(kToPrompt + "resize 900 600\nsnap frame_900\nresize 500 300\n" + kWindowSize +
                             "resize 1000 700\nctl 12\nclose\n");
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(starting(r.log, "open "), (std::vector<std::string>{"open 720 490", "open 900 600", "open 720 490"}));
    EXPECT_EQ(starting(r.log, "fit "), (std::vector<std::string>{"fit 720 490", "fit 720 490"}));
    // The range prompt shown again after each new size.
    EXPECT_GE(std::count_if(r.log.begin(), r.log.end(),
                            [](const std::string& l) { return l.rfind("status1 Press", 0) == 0; }),
              3);
}

// The window system going away at a prompt ends the run as the close button
// does: the same listing and structure file, status 1, one line saying why.
TEST(WindowRun, LosingTheDisplayEndsTheRunAsAClose)
{
    const Examplerun closed = runexample(kToPrompt + "close\n");
    const Examplerun lost = runexample(kToPrompt + "display-lost\n");
    EXPECT_EQ(lost.exitcode, 1);
    EXPECT_EQ(lost.err, std::vector<std::string>{"vardel: the window system went away; the run ends"});
    EXPECT_TRUE(logged(lost, "display lost"));
    ASSERT_FALSE(closed.listing.empty());
    EXPECT_EQ(lost.listing, closed.listing);
    EXPECT_EQ(lost.bsfsize, closed.bsfsize);
    EXPECT_EQ(lost.bsfsize % 2048, 0u);
}
