// Input of the window: the locked queue, the script player of the headless
// display and its virtual clock.

#include "base/clock.hpp"
#include "gui/gwin.hpp"
#include "platform/images.hpp"
#include "platform/platform.hpp"
#include "stophelp.hpp"
#include "windowhelp.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using platform::RawEvent;

namespace {

// Writes the kind, then just the fields that kind uses: a code for keys, a position for mouse
// events, and the button for a press or release. {Press, 0, 10, 20, 1} becomes "press 10 20 b1".
std::string show(const RawEvent& e)
{
    // Indexed by the value of e.kind, so the names must stand in the order of RawEvent's kinds.
    static const char* kinds[] = {"none", "char", "nav", "move", "press", "release", "close", "focus-lost"};
    std::string s = kinds[e.kind];
    if (e.kind == RawEvent::Char || e.kind == RawEvent::Nav) s += " " + std::to_string(e.code);
    if (e.kind == RawEvent::Move || e.kind == RawEvent::Press || e.kind == RawEvent::Release) s += " " + std::to_string(e.x) + " " + std::to_string(e.y);
    if (e.kind == RawEvent::Press || e.kind == RawEvent::Release) s += " b" + std::to_string(e.button);
    return s;
}

// Everything pending now, without letting the script take a step.
std::vector<std::string> drain()
{
    std::vector<std::string> out;
    // inputpending() is asked before poll(), because a poll that finds the queue empty moves the
    // script on and would mix the next step's events into this list.
    RawEvent e;
    while (platform::inputpending() && platform::poll(e)) out.push_back(show(e));
    return out;
}

// The queue is global, so SetUp empties it of whatever an earlier test left behind.
struct Queue : ::testing::Test {
    void SetUp() override
    {
        platform::setdisplay(platform::Display::none);
        platform::clearinput();
    }
};

struct Script : windowhelp::Window {};

// The poll may find the queue empty, run the next script step and return its first event; drain()
// then adds the rest of that step without starting another.
std::vector<std::string> pollonce()
{
    std::vector<std::string> out;
    RawEvent e;
    if (platform::poll(e)) out.push_back(show(e));
    for (auto& s : drain()) out.push_back(s);
    return out;
}

} // namespace

TEST_F(Queue, OrderMergingAndLostReleases)
{
    using V = std::vector<std::string>;
    // A click and a key pending: the key first.
    platform::pushinput({RawEvent::Press, 0, 10, 20, 1});
    platform::pushinput({RawEvent::Release, 0, 10, 20, 1});
    platform::pushinput({RawEvent::Char, 97});
    EXPECT_EQ(drain(), (V{"char 97", "press 10 20 b1", "release 10 20 b1"}));

    // Consecutive moves merge; presses and releases between polls all arrive.
    for (int k = 0; k < 1000; ++k) platform::pushinput({RawEvent::Move, 0, k, 2 * k});
    // The press ends the run of moves. The 1000 moves before it shrink to the last, k = 999 at
    // (999, 1998), and the two after it to (9, 10).
    platform::pushinput({RawEvent::Press, 0, 5, 6, 2});
    platform::pushinput({RawEvent::Move, 0, 7, 8});
    platform::pushinput({RawEvent::Move, 0, 9, 10});
    platform::pushinput({RawEvent::Release, 0, 9, 10, 2});
    EXPECT_EQ(drain(), (V{"move 999 1998", "press 5 6 b2", "move 9 10", "release 9 10 b2"}));

    // Focus lost with the button down: a release at the last position.
    platform::pushinput({RawEvent::Press, 0, 30, 40, 1});
    // This move, not the press, supplies the position of the release that the lost focus adds.
    platform::pushinput({RawEvent::Move, 0, -5, -7});
    platform::pushinput({RawEvent::FocusLost});
    // The button is already up by now, so the second loss adds no second release.
    platform::pushinput({RawEvent::FocusLost});
    EXPECT_EQ(drain(), (V{"press 30 40 b1", "move -5 -7", "release -5 -7 b1", "focus-lost", "focus-lost"}));
}

TEST_F(Queue, WaitReturnsWhenAnotherThreadPushes)
{
    // The push comes 30 ms late so that the main thread is normally waiting by then; 500 is far
    // enough above that for a slow machine.
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        platform::pushinput({RawEvent::Char, 13});
    });
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that was not joined,
    // which ends the program.
    EXPECT_TRUE(platform::waitinput(500));
    t.join();
    EXPECT_EQ(drain(), std::vector<std::string>{"char 13"});
    EXPECT_FALSE(platform::waitinput(1));
}

TEST_F(Script, StepsAreQueuedOnePerEmptyPoll)
{
    using V = std::vector<std::string>;
    // Comment and blank lines cost no poll, and steps joined by semicolons arrive together. The
    // two UTF-8 bytes c3 a9 form one character, code 233, and Ctrl-Q gives 17, as Q is the 17th
    // letter.
    platform::loadscript("# a comment\n"
                         "click 10 20; key <Enter>\n"
                         "\n"
                         "key \"a\xc3\xa9\" ; key <Ctrl-Q>; key <Del>\n"
                         "press 3 4 right\n"
                         "drag 0 0 30 60 3\n"
                         "close; focus-lost\n");
    // All four are queued at one poll; the key is taken before the mouse events.
    EXPECT_EQ(pollonce(), (V{"char 13", "move 10 20", "press 10 20 b1", "release 10 20 b1"}));
    EXPECT_EQ(pollonce(), (V{"char 97", "char 233", "char 17", "nav 1011"}));
    EXPECT_EQ(pollonce(), (V{"press 3 4 b2"}));
    // The drag's start and press share a poll. Its 3 moves then take one poll apiece, a third of
    // the way each time: (10, 20), (20, 40), (30, 60).
    EXPECT_EQ(pollonce(), (V{"move 0 0", "press 0 0 b1"}));
    EXPECT_EQ(pollonce(), (V{"move 10 20"}));
    EXPECT_EQ(pollonce(), (V{"move 20 40"}));
    EXPECT_EQ(pollonce(), (V{"move 30 60"}));
    EXPECT_EQ(pollonce(), (V{"release 30 60 b1"}));
    EXPECT_EQ(pollonce(), (V{"close", "focus-lost"}));
}

TEST_F(Script, VirtualClock)
{
    platform::loadscript("wait 300\nkey <Esc>\n");
    const long long t0 = platform::now();
    RawEvent e;
    // Each empty poll moves the virtual clock by one hundredth of a second, so the wait of 300
    // costs 300 polls. The poll that delivers Esc is not counted.
    int empty = 0;
    while (!platform::poll(e)) ++empty;
    EXPECT_EQ(empty, 300);
    EXPECT_EQ(platform::now() - t0, 300);
    EXPECT_EQ(e.code, 27);
    delayhs(300); // moves the clock at once, without sleeping
    EXPECT_EQ(platform::now() - t0, 600);
}

TEST(ScriptClock, StartsAtTheConfiguredTime)
{
    // Must be set before the window opens; it can go again right after, since the clock has taken
    // its start by then.
    setenv("VARDEL_CLOCK", "2001-01-01T10:59:59.00", 1);
    windowhelp::openwindow();
    unsetenv("VARDEL_CLOCK");
    // Hundredths since the full hour: 59 * 60 + 59 = 3599 seconds, times 100. The hour is left
    // out, so 150 more make 360050, which wraps to 50.
    EXPECT_EQ(clock100(), 359900);
    std::string t;
    timeofday(t);
    EXPECT_EQ(t, "At 10:59:59 ");
    delayhs(150);
    EXPECT_EQ(clock100(), 50); // past the full hour
    datestamp(t);
    EXPECT_EQ(t, "    1/ 1/2001 at 11: 0: 0");
    windowhelp::closewindow();
}

TEST_F(Script, ChecksPassSilently)
{
    graphx[1] = 10, graphy[1] = 10, graphx[2] = 20, graphy[2] = 20;
    Graphs(0, 17, "", 4, 2);
    Graphs(5, 15, "Ready", 0, 7);
    const std::string dir = ::testing::TempDir();
    setenv("VARDEL_SNAPDIR", dir.c_str(), 1);
    platform::setdisplay(platform::Display::headless);
    unsetenv("VARDEL_SNAPDIR");
    windowhelp::setpalette();
    platform::openwindow(40, 30);
    platform::canvas().fillRect(5, 5, 9, 9, 3);
    platform::logevent("status1 Ready");
    platform::loadscript("snap box\nexpect box mask 0 0 1 1\nexpect-pixel 5 5 3\nexpect-log \"Ready\"\nkey <Tab>\n");
    RawEvent e;
    int polls = 0;
    while (!platform::poll(e)) ++polls;
    // The snapshot and the three checks take one poll each and queue nothing; the fifth poll
    // delivers Tab.
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(e.code, 9);
    EXPECT_TRUE(std::filesystem::exists(dir + "/box.png"));
}

TEST(ScriptDeathTest, FailuresStopTheRun)
{
    struct Case {
        const char* script;
        const char* text;
    };
    const Case cases[] = {
        {"click 1 2\nwiggle 3\n", "HEADLESS SCRIPT ERROR script line 2: unknown step \"wiggle\": wiggle 3"},
        {"key <Meta>\n", "HEADLESS SCRIPT ERROR script line 1: unknown key <Meta>"},
        {"move 1\n", "HEADLESS SCRIPT ERROR script line 1: wrong number of arguments for move"},
        {"expect-pixel 1 1 9\n", "HEADLESS EXPECT-PIXEL FAILED script line 1: pixel 1 1 is 15, not 9"},
        {"expect-log \"beep\"\n", "HEADLESS EXPECT-LOG FAILED script line 1: no log line with \"beep\""},
        // "off" is the window as drawn with pixel (3, 4) changed
        {"expect off\n", "HEADLESS EXPECT FAILED script line 1: off: 1 pixels differ within (3,4)-(3,4)"},
        {"ctl 3\n", "HEADLESS SCRIPT ERROR script line 1: ctl needs the control table"},
        {"key \"x\"\n", "HEADLESS SCRIPT EXHAUSTED"},
    };
    const std::string dir = ::testing::TempDir() + "scriptdeath";
    std::filesystem::create_directories(dir);
    for (const Case& k : cases) {
        // EXPECT_EXIT matches against stderr only, so the child sends its stdout to a file that
        // the parent reads afterwards. Redirection and environment changes stay in the child.
        const std::string out = dir + "/stdout.txt";
        // A picture left by an earlier run would satisfy the check at the end.
        std::filesystem::remove(dir + "/exhausted.png");
        EXPECT_EXIT(
            asmain([&] {
                if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
                setenv("VARDEL_SNAPDIR", dir.c_str(), 1);
                setenv("VARDEL_GOLDEN", dir.c_str(), 1);
                windowhelp::openwindow();
                platform::Rgb off = platform::canvas().snapshot();
                // Flips every bit of the first byte of pixel (3, 4), so it differs whatever colour
                // the window has there.
                off.px[static_cast<std::size_t>(4 * off.w + 3) * 3] ^= 0xff;
                if (!platform::writepng(dir + "/off.png", off)) std::abort();
                platform::loadscript(k.script);
                RawEvent e;
                // The loop has no exit of its own: the failing or exhausted script has to end the
                // process with code 1.
                for (;;) platform::poll(e);
            }),
            ::testing::ExitedWithCode(1), "");
        std::ifstream f(out);
        std::string line;
        std::getline(f, line);
        // Compares just the start of the line, so text after the expected message is allowed.
        EXPECT_EQ(line.substr(0, std::string(k.text).size()), k.text);
        if (std::string(k.text) == "HEADLESS SCRIPT EXHAUSTED") {
            EXPECT_TRUE(std::filesystem::exists(dir + "/exhausted.png"));
        }
    }
}
