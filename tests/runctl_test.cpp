// Run-control services inside the test process: the message box of the
// listing, the clock texts, the sine table, the "%window" sizes and the
// dispatcher driving replaced job steps.

#include "runhelp.hpp"

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/door.hpp"
#include "app/dispatch.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "gui/gwin.hpp"
#include "platform/recio.hpp"

#include <cmath>
#include <cstdio>
#include <tuple>

using namespace runhelp;

namespace {

// The listing lines msgreport writes for text, with unit 6 on a file.
std::vector<std::string> boxof(const Sandbox& box, const std::string& text, int code, int severity)
{
    // The counter runs on over all calls, so each message gets a listing file of its own
    // (box1.lst, box2.lst and so on) even when several share one sandbox, and the lines returned
    // belong to that message alone.
    static int calls = 0;
    const fs::path file = box.work / ("box" + std::to_string(++calls) + ".lst");
    EXPECT_TRUE(recio::openunit(6, file.string(), recio::Status::unknown, recio::Form::formatted).ok());
    // Both are globals that earlier tests may have changed; setting them before each message makes
    // the result depend on the arguments alone.
    winmode = 0;
    cmdlist.dispos = 0;
    msgreport(code, text, severity);
    // The unit must be closed before the file is read, as lines still held in its buffer would be
    // missing from the result.
    recio::closeunit(6);
    return linesof(file);
}

// The fields run year, month, day, hour, minute, second and hundredths, as the 3.42 seconds in the
// clock test show. Day and month differ, so swapping them would show in the text.
clockreading march7() { return clockreading{2025, 3, 7, 9, 5, 3, 42}; }

} // namespace

TEST(Msgreport, BoxLayoutBySeverity)
{
    Sandbox box;
    // The box is 50 characters wide between its side stars, and each banner below fills that
    // exactly: 15 + 21 + 14 for ERROR and WARNING, 21 + 8 + 21 for INFO.
    const std::string rule = "  *" + std::string(50, '*') + "*";
    struct Case {
        int severity;
        std::string banner;
    };
    const std::vector<Case> cases = {
        {1, "  *" + std::string(15, ' ') + ">>>>>>> ERROR <<<<<<<" + std::string(14, ' ') + "*"},
        {9, "  *" + std::string(21, ' ') + "INFO...." + std::string(21, ' ') + "*"},
        {2, "  *" + std::string(15, ' ') + ">>>>>> WARNING <<<<<<" + std::string(14, ' ') + "*"},
    };
    for (const auto& c : cases) {
        // The text comes out with both percent signs, so it is taken literally and not as a
        // format. With the module prefix it has 41 characters; the 9 spare blanks are split 4
        // before and 5 after.
        const auto lines = boxof(box, "Wrong command: %%foo", 0, c.severity);
        const std::vector<std::string> expected = {
            "", rule, c.banner, "  *    Main program module: Wrong command: %%foo     *", rule};
        EXPECT_EQ(lines, expected) << c.severity;
    }
    EXPECT_TRUE(boxof(box, "nothing to the listing", 2222, 1).empty());
}

TEST(Msgreport, LongMessagesBreakAtBlanksOrAtFiftyCharacters)
{
    // 120 characters in words of at most 10 letters.
    std::string text;
    while (text.size() < 99) text += "abcdefghi ";
    // The loop stops at 100 characters, ten words each with a blank behind it. Cutting to 99 drops
    // the last blank, and the 21 characters of the prefix then make 120.
    text.resize(99);
    const std::string full = "Main program module: " + text;
    ASSERT_EQ(full.size(), 120u);
    const auto parts = msgwrap(full);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1][0], ' ');
    EXPECT_EQ(parts[2][0], ' ');
    std::string joined;
    for (const auto& p : parts) {
        EXPECT_LE(p.size(), 50u);
        joined += p;
    }
    // A break loses nothing: the blank it falls on opens the next part instead of being dropped,
    // so the joined parts give back the text.
    EXPECT_EQ(joined, full);

    Sandbox box;
    const auto lines = boxof(box, text, 0, 1);
    EXPECT_EQ(lines.size(), 7u); // empty line, rule, banner, three lines, rule

    const std::string word(70, 'x');
    const auto split = msgwrap("Main program module: " + word);
    // The only usable blank is the one before the long word, so the first part has 20 characters.
    // The second takes that blank and 49 letters, which makes 50, and the 21 letters left form the
    // third.
    const std::vector<std::string> expected = {"Main program module:", " " + word.substr(0, 49),
                                               word.substr(49)};
    EXPECT_EQ(split, expected);
}

TEST(Msgreport, FatalCodeEndsTheRunInError)
{
    // The fatal code ends the process, so the message has to be sent from a child. Its relative
    // file name lands in work/, where listing() looks for it.
    Sandbox box;
    const Outcome o = box.fork(
        [&] {
            recio::openunit(6, "fatal.lst", recio::Status::unknown, recio::Form::formatted);
            winmode = 0;
            msgreport(1111, "no way on", 1);
        },
        box.home);
    EXPECT_EQ(o.exitcode, 1);
    ASSERT_FALSE(o.outlines.empty());
    EXPECT_EQ(o.outlines.back(), " Error");
    const auto lst = box.listing("fatal.lst");
    // The size is unsigned, so without this check a shorter listing would make the index below
    // wrap round.
    ASSERT_GE(lst.size(), 3u);
    EXPECT_EQ(lst[lst.size() - 3], "");
    EXPECT_EQ(lst[lst.size() - 2], "");
    EXPECT_EQ(lst.back(), "  VARDEL  ends in error");
}

// The box of a message leaves through the door: the banner, the text the
// user reads (without the listing's "Main program" word), information or
// not, and whether it waits for a click.
TEST(Msgreport, TheBoxGoesThroughTheDoor)
{
    struct Box {
        std::string head, text;
        int kind = -1;
        bool click = false;
    };
    // The replacement handler captures nothing and can only reach storage that is static. The list
    // therefore outlives the test body and is cleared before use, in case the test is repeated in
    // one process.
    static std::vector<Box> boxes;
    const Door saved = door;
    door.message = [](std::string_view head, std::string_view text, int kind, bool click, std::string_view) {
        boxes.push_back({std::string(head), std::string(text), kind, click});
    };
    Sandbox box;
    boxes.clear();
    boxof(box, " no phases", 0, 1);
    boxof(box, "done", kMsgBoxOnly, 9);
    {
        // The click flag is set only while this object lives: the message inside the block reports
        // true, the one after it false again.
        const ClickWait wait;
        boxof(box, "read on", 0, 2);
    }
    boxof(box, "after the wait", 0, 2);
    // The door is put back before the first assertion, because a failing ASSERT leaves the test at
    // once and later tests would still see the replacement.
    door = saved;
    const std::vector<std::tuple<std::string, std::string, int, bool>> expected = {
        {" >>>>>>> ERROR <<<<<<< ", "no phases", 0, false},
        {" INFO....", "done", 9, false},
        {" >>>>>> WARNING <<<<<< ", "read on", 0, true},
        {" >>>>>> WARNING <<<<<< ", "after the wait", 0, false},
    };
    ASSERT_EQ(boxes.size(), expected.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(std::tie(boxes[i].head, boxes[i].text, boxes[i].kind, boxes[i].click), expected[i]) << i;
}

// Nobody at an unattended run: a question takes its answer without anybody
// (YES only after a time-out) and a stage prompt is passed at once.
TEST(Door, UnattendedNeverWaits)
{
    const Door d = unattendeddoor();
    EXPECT_EQ(d.ask({"t", "q", 20}), 1);
    EXPECT_EQ(d.ask({"t", "q"}), 0);
    // The starting values differ from the expected ones, so the checks prove that the stage call
    // sets both plotmode and action.
    int plotmode = 200, waitflag = 1, action = wa_save;
    d.stage(2, plotmode, waitflag, 1, action);
    EXPECT_EQ(plotmode, 1);
    EXPECT_EQ(action, wa_goon);
}

// Every prompt hands the listing to the system: a run killed while it
// waits leaves on disc what it did so far.
TEST(Listing, EveryPromptFlushesIt)
{
    Sandbox box;
    const fs::path file = box.work / "flush.lst";
    ASSERT_TRUE(recio::openunit(6, file.string(), recio::Status::unknown, recio::Form::formatted).ok());
    listline(" before the prompt");
    winmode = 0;
    int plotmode = 1, waitflag = 1, action = 1;
    stagewait(2, plotmode, waitflag, 1, action);
    // The file is read while the unit is still open, so the line can only be there because the
    // prompt flushed it, not because of the close.
    EXPECT_EQ(slurp(file), " before the prompt\n");
    recio::closeunit(6);
    winmode = 1;
}

TEST(Clock, TextsOfAnInjectedClock)
{
    setclocksource(march7);
    std::string stamp, tod;
    datestamp(stamp);
    timeofday(tod);
    EXPECT_EQ(stamp, "    7/ 3/2025 at  9: 5: 3");
    EXPECT_EQ(tod, "At  9: 5: 3 ");
    EXPECT_DOUBLE_EQ(todseconds, 9 * 3600 + 5 * 60 + 3.42);
    setclocksource(nullptr);
    // Without the injected reading the text is not known beforehand, so only its length is
    // checked, the same 25 characters as above.
    datestamp(stamp);
    EXPECT_EQ(stamp.size(), 25u);
}

TEST(Sintable, EntriesAndConstants)
{
    fillsintable();
    // Entry n holds the sine of n - 1 degrees, so 31 stands for 30 degrees and 91 for 90. The
    // tolerance is one float step, taken above 0.5 here and below 1 in the next check.
    EXPECT_LE(std::fabs(sintable.entry(31) - 0.5f), std::nextafter(0.5f, 1.0f) - 0.5f);
    EXPECT_LE(std::fabs(sintable.entry(91) - 1.0f), 1.0f - std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(sintable.entry(1), 0.0f);
    EXPECT_EQ(sintable.pi, 3.1415927f);
    EXPECT_EQ(sintable.twopi, 6.2831855f);
    EXPECT_EQ(sintable.deg2rad, 0.017453294f);
    EXPECT_EQ(sintable.rad2deg, 57.295776f);
}

TEST(Rdcommands, WindowSizeOnlyGrows)
{
    struct Case {
        std::string line;
        int width, height, mode;
    };
    // The size stays at 720 by 490 when the values are smaller or when the height is missing, even
    // though 900 is wider. The mode is 1 in each case, although %nowindow comes earlier in the
    // project.
    const std::vector<Case> cases = {
        {"%window 800 600", 800, 600, 1},
        {"%window 600 400", 720, 490, 1},
        {"%window 900", 720, 490, 1},
        {"%window", 720, 490, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Sandbox box;
        box.project("w.vdl", {"%nowindow", "%mixture w", c.line, "%end"});
        const Outcome o = box.fork(
            [&] {
                reclenprobe();
                recio::openunit(5, "w.vdl", recio::Status::old, recio::Form::formatted);
                recio::openunit(6, "w.out", recio::Status::unknown, recio::Form::formatted);
                int init = 0, status = 0;
                std::string line;
                rdcommands(line, init, status);
                std::printf("%d %d %d %d\n", graphwin.width, graphwin.height, winmode, status);
                // _exit does not flush the stdio buffers, so the printed line would be lost
                // without this. It also keeps the child from running the exit handlers it
                // inherited from the test process.
                std::fflush(stdout);
                _exit(0);
            },
            box.home);
        EXPECT_EQ(o.exitcode, 0);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%d %d %d 0\n", c.width, c.height, c.mode);
        EXPECT_EQ(o.out, expected);
    }
}

namespace {

// Replaced job steps: each logs its name and returns the status set for it.
int g_ret[3] = {0, 0, 0};
// The name goes out at once, so the order of the steps is on file however the run ends afterwards.
void logstep(int which, const char* name, int& status)
{
    std::printf("%s\n", name);
    std::fflush(stdout);
    status = g_ret[which];
}
void fakedata(int& s) { logstep(0, "data", s); }
void fakeprelim(int& s) { logstep(1, "prelim", s); }
void fakeriet(int& s) { logstep(2, "rietveld", s); }

} // namespace

TEST(Dispatchcmd, RunsTheStepsInOrderUntilOneStops)
{
    struct Case {
        int data, prelim, riet;
        std::string called;
        int exitcode;
        std::string endline;
    };
    // Status 0 lets the next step run; any other value ends the run there, a positive one as OK
    // with exit code 0, a negative one as an error with exit code 1. In the last case all steps
    // return 0, so the run goes on to %continue, which is refused and ends it in error.
    const std::vector<Case> cases = {
        {0, 0, 1111, "data\nprelim\nrietveld\nOK\n", 0, "  Vardel ends ok"},
        {0, 1111, 0, "data\nprelim\nOK\n", 0, "  Vardel ends ok"},
        {0, 1, 0, "data\nprelim\nOK\n", 0, "  Vardel ends ok"},
        {-1, 0, 0, "data\nERROR\n", 1, "  Vardel ends in error"},
        {0, -3, 0, "data\nprelim\nERROR\n", 1, "  Vardel ends in error"},
        {0, 0, 0, "data\nprelim\nrietveld\nERROR\n", 1, "  Vardel ends in error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.called);
        Sandbox box;
        box.project("t1.vdl", {"%nowindow", "%mixture t1", "%data", "phase a.pha", "%continue"});
        // The child sees these values as they stand at the fork, so they must be set before it.
        g_ret[0] = c.data;
        g_ret[1] = c.prelim;
        g_ret[2] = c.riet;
        const Outcome o = box.fork(
            [] {
                // The table is replaced in the child's memory only, so the test process keeps its
                // real steps.
                steptable = Steptable{fakedata, fakeprelim, fakeriet};
                mainprog({"vardel", "t1"});
            },
            box.home);
        EXPECT_EQ(o.exitcode, c.exitcode);
        EXPECT_EQ(o.out, c.called);
        const auto lst = box.listing("t1.out");
        ASSERT_FALSE(lst.empty());
        EXPECT_EQ(lst.back(), c.endline);
        if (c.riet == 0 && c.data == 0 && c.prelim == 0) {
            EXPECT_TRUE(contains(lst, " wrong command code =     8 for continue       command"));
        }
    }
}
