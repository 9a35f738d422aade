// Message boxes, the message panel and the boxes of their callers, on the
// headless 720 x 485 window: the scripted answer, the logged box, pixel
// probes while the box is open, and the screen after it closed.

#include "guiharness.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "gui/colours.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"
#include "rietveld/opprocedure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

using namespace guiharness;

namespace {

// The tests open the main window, queue a script of probes and keys, and only then call the box
// function, which returns once the script has answered the box. What the script sees while the box
// is up is checked by its own probes and snapshots; what remains afterwards is checked through the
// result, the event log, the screen pixels and globals such as winlevel and autocont. Long box
// texts are built from repeated pieces so that the expected line breaks can be counted. Where a
// test loops over cases, it reopens the window for each one, so that a case starts from the same
// screen.
std::string repeat(std::string_view piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The last log line that starts with text.
std::string lastlog(const std::string& start)
{
    const auto& log = platform::eventlog();
    // Walks from the newest line back, so earlier boxes with the same prefix do not hide the
    // latest one.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->rfind(start, 0) == 0) return *it;
    // An empty string means that no line matched; ClosedWindowReturnsAtOnce relies on this to show
    // that no box was logged.
    return "";
}

// Compares whole lines, unlike lastlog. The log also holds lines from before the step under test,
// so take the difference of two counts.
int countlog(const std::string& line)
{
    const auto& log = platform::eventlog();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// A snapshot the script took, against its golden image in tests/golden.
void expectsnap(const std::string& name)
{
    platform::Rgb img;
    // A failing ASSERT leaves only this helper, not the calling test, and is allowed here because
    // the function returns void.
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/" + name + ".png", img));
    const platform::Imagediff d =
        platform::compareimage(img, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

// One box with its arguments, its scripted answer and the outcome. In logged, the character |
// marks each line break of the displayed text.
struct Boxcase {
    const char* what;
    // Runs after the window is open and before the reference snapshot, so anything it sets up is
    // in force when the box opens.
    std::function<void()> setup;
    std::string title, text;
    int kind;
    std::string script; // pixel probes while the box is open, then the answer
    int result;
    std::string logged; // the box's log line
};

} // namespace

TEST(Msgbox, LayoutButtonsAndAnswers)
{
    const std::string abc = repeat("abcdefghi ", 20);
    // Each piece is nine letters and a blank, and lines break at a blank, which is dropped. The
    // 200 characters thus split as 69 + 1, 69 + 1 and 59 + 1. In the wider box of the next case a
    // line holds 79, so 1200 characters make 15 lines, of which ten are shown.
    const std::string l69 = abc.substr(0, 69), l59 = abc.substr(0, 59);
    // 120 digits without a blank: the box can only cut them, into 48, 48 and 24.
    const std::string word = repeat("0123456789", 12);
    const auto none = [] {};
    // One line of text: the box runs 180-540 and 171-301, its buttons from y 266.
    const Boxcase cases[] = {
        {"200 characters widen the box twice", none, "Title", abc, 0,
         "expect-pixel 100 200 8; expect-pixel 620 200 8; expect-pixel 99 200 15\nkey <Enter>\n", 1,
         "msgbox \"Title\" \"" + l69 + "|" + l69 + "|" + l59 + "\" kind 0 default 1 result 1"},
        {"more than ten lines show the first ten", none, "Long", repeat("abcdefghi ", 120), 0, "key <Enter>\n", 1,
         "msgbox \"Long\" \"" + repeat(abc.substr(0, 79) + "|", 9) + abc.substr(0, 79) + "\" kind 0 default 1 result 1"},
        {"KIND 21: Cancel is the default", none, "Q", "Proceed?", 21,
         "expect-pixel 393 276 0; expect-pixel 253 276 15\nkey <Enter>\n", 2,
         "msgbox \"Q\" \"Proceed?\" kind 21 default 2 result 2"},
        {"the armed time-out gives the default", [] { autocont.word = -300; }, "T", "Proceed?", 1, "wait 300\n", 1,
         "msgbox \"T\" \"Proceed?\" kind 1 default 1 result 1"},
        {"a word wider than a line is cut, nothing lost", none, "W", word, 0, "key <Enter>\n", 1,
         "msgbox \"W\" \"" + word.substr(0, 48) + "|" + word.substr(48, 48) + "|" + word.substr(96) +
             "\" kind 0 default 1 result 1"},
        {"a click on the second button", none, "Q", "Proceed?", 4, "ctl 3\n", 2,
         "msgbox \"Q\" \"Proceed?\" kind 4 default 1 result 2"},
        {"a click outside the buttons beeps", none, "Q", "Proceed?", 0, "click 20 20\nkey <Enter>\n", 1,
         "msgbox \"Q\" \"Proceed?\" kind 0 default 1 result 1"},
    };
    for (const Boxcase& c : cases) {
        SCOPED_TRACE(c.what);
        openmain();
        c.setup();
        // Taken before the box opens; the closed box must give back exactly these pixels.
        const platform::Rgb before = snap();
        platform::loadscript(c.script);
        // 0 is no button number, so a box that never sets its result fails the check.
        int result = 0;
        msgbox(c.title, c.text, c.kind, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(lastlog("msgbox "), c.logged);
        EXPECT_TRUE(snap().px == before.px) << "the screen under the box comes back";
        EXPECT_EQ(winlevel, 1);
        // The time-out serves one box only: the -300 set by the armed case must be back at 0 once
        // that box has closed.
        EXPECT_EQ(autocont.word, 0);
    }
}

TEST(Msgbox, EscGivesTheSafeAnswerEnterTheDefault)
{
    struct Case {
        int kind;
        const char* key;
        int raw; // rawenter of the dialog below the box
        int result;
    };
    // The Esc answer is not simply the default: kind 4 gives 2 for Esc but 1 for Enter, and kind 3
    // gives its third button.
    const Case cases[] = {
        {0, "Esc", 0, 1},   {1, "Esc", 0, 2},   {2, "Esc", 0, 1},   {3, "Esc", 0, 3},  {4, "Esc", 0, 2},
        {5, "Esc", 0, 2},   {9, "Esc", 0, 1},   {14, "Esc", 1, 2},  {4, "Enter", 1, 1}, {21, "Enter", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.key + " rawenter " + std::to_string(c.raw));
        openmain();
        rawenter = c.raw;
        platform::loadscript(std::string("key <") + c.key + ">\n");
        int result = 0;
        msgbox("Q", "Proceed?", c.kind, result);
        // rawenter is a global, so it is put back before the next case or test can see it.
        rawenter = 0;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Msgbox, IconsByKind)
{
    // The icon's centre is (210, 231) in a one-line box; its radius 20.
    struct Case {
        int kind;
        const char* probes;
    };
    // x 190 is the left end of the rim, 210 - 20, and x 196 lies inside the disc. The rows 247 and
    // 215 are 16 below and 16 above the centre, so the two marks show swapped colours there.
    const Case cases[] = {
        // "!": disc 14 with a colour-0 rim, the dot below the centre.
        {0, "expect-pixel 190 231 0; expect-pixel 196 231 14; expect-pixel 210 247 0; expect-pixel 210 215 14"},
        // "i": the dot above the centre.
        {9, "expect-pixel 190 231 0; expect-pixel 196 231 14; expect-pixel 210 215 0; expect-pixel 210 247 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        openmain();
        platform::loadscript(std::string(c.probes) + "\nkey <Enter>\n");
        int result = 0;
        msgbox("Icon", "Proceed?", c.kind, result);
        EXPECT_EQ(result, 1);
    }
    openmain();
    // The question mark: the golden image of the whole window with the box.
    platform::loadscript("snap msgbox_question\nkey <Enter>\n");
    int result = 0;
    // The snapshot is written while the box is open, so it can be compared only after this call
    // returns.
    msgbox("Question", "Do you want to refine OP parameters?", 4, result);
    EXPECT_EQ(result, 1);
    expectsnap("msgbox_question");
}

TEST(Msgbox, IconMarkStandsOutFromItsDisc)
{
    // Black on a light disc (colour 14), white on a dark one.
    struct Case {
        int disc, mark;
    };
    for (const Case& c : {Case{rgbpack(44, 32, 0), 0}, Case{rgbpack(14, 10, 0), 1}, Case{rgbpack(63, 63, 0), 0}}) {
        SCOPED_TRACE(c.disc);
        openmain();
        // The disc colour must be in the palette before the box opens, since the mark's colour is
        // chosen from it.
        palentry(14, c.disc);
        platform::loadscript("expect-pixel 210 247 " + std::to_string(c.mark) + "; expect-pixel 210 215 14\nkey <Enter>\n");
        int result = 0;
        msgbox("Icon", "Proceed?", 0, result);
        EXPECT_EQ(result, 1);
    }
}

TEST(Msgbox, MsgboxatAtTheBottom)
{
    openmain();
    // Cleared first, so that the 1 found below comes from this box.
    boxclosed = 0;
    // The box ends half a lineheight above the inner bottom (459), its
    // outline one pixel below; a redraw request only beeps.
    platform::loadscript("expect-pixel 300 450 8; expect-pixel 300 451 15\nkey <Ctrl-L>\nkey <Enter>\n");
    const int beeps = countlog("beep 100 100");
    int kind = 10, result = 0;
    msgboxat("VARDEL ", " Vardel ends ok", kind, result);
    EXPECT_EQ(result, 1);
    // kind is passed by reference and is cleared on return, while the log line still shows the 10
    // that was asked for.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(boxclosed, 1);
    EXPECT_EQ(countlog("beep 100 100") - beeps, 1) << "no beep at opening, one for Ctrl-L";
    EXPECT_EQ(lastlog("msgbox "), "msgbox \"VARDEL \" \" Vardel ends ok\" kind 10 default 1 result 1");
}

TEST(Msgbox, ClosedWindowReturnsAtOnce)
{
    openmain();
    // No script is loaded: with the window closed both calls must return without waiting for an
    // answer, and set result to 0 instead of leaving the 5.
    grafopen = 0;
    int result = 5, kind = 10;
    msgbox("T", "x", 0, result);
    EXPECT_EQ(result, 0);
    msgboxat("T", "x", kind, result);
    EXPECT_EQ(result, 0);
    // The early return leaves kind alone, whereas a box that was shown resets it to 0.
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(lastlog("msgbox "), "");
}

TEST(Msgbox, PanelStaysUntilClosed)
{
    openmain();
    const platform::Rgb before = snap();
    const std::string text = repeat("panel text ", 23) + "abc"; // 256 characters
    msgpanel(text);
    EXPECT_FALSE(snap().px == before.px);
    // The panel opens no window level of its own, and msgpanel returns while it is still on the
    // screen.
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(lastlog("msgpanel ").substr(0, 20), "msgpanel \"panel text");
    msgpanelclose();
    EXPECT_TRUE(snap().px == before.px);
    msgpanelclose(); // a second close restores nothing
    EXPECT_TRUE(snap().px == before.px);
}

TEST(Msgbox, FullSaveStackRestoresNothing)
{
    openmain();
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(scrsave(0, 0, graphwin.width, graphwin.height, 1));
    // Drawn after three saves and before the fourth, so the fourth image differs from those below
    // it.
    fillbox(50, 50, 150, 150, 0, 4);
    const platform::Rgb mine = snap();
    ASSERT_TRUE(scrsave(0, 0, graphwin.width, graphwin.height, 1));
    // Changes the screen after the fourth save; restoring that save must remove this rectangle
    // again.
    fillbox(300, 50, 400, 150, 0, 2);
    testing::internal::CaptureStdout();
    platform::loadscript("key <Enter>\n");
    int result = 0;
    msgbox("Full", "No slot is free", 0, result);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find("no more buffers to store image"), std::string::npos);
    // Had the box restored on closing without a save of its own, it would have used up slot 4.
    EXPECT_TRUE(scrstack.full[4]) << "the test's own save is still there";
    ASSERT_TRUE(scrsave(0, 0, 0, 0, 0));
    EXPECT_TRUE(snap().px == mine.px);
}

TEST(Msgbox, MsgreportShowsItsBox)
{
    openmain();
    const std::string file = testing::TempDir() + "msgreport_box.lst";
    ASSERT_TRUE(recio::openunit(6, file, recio::Status::unknown, recio::Form::formatted).ok());
    pickmode = 2;
    // No click: the box closes after the default 300 hundredths.
    platform::loadscript("wait 300\n");
    msgreport(-1, "a wrong value", 1);
    EXPECT_EQ(lastlog("msgbox "),
              "msgbox \" >>>>>>> ERROR <<<<<<< \" \"a wrong value\" kind 0 default 1 result 1");
    EXPECT_EQ(pickmode, 2);
    EXPECT_EQ(autocont.word, 0);
    recio::closeunit(6);
    // Code 2222: the box alone, nothing in the listing.
    const std::string quiet = testing::TempDir() + "msgreport_2222.lst";
    // Status unknown accepts an existing file, so a leftover from an earlier run would spoil the
    // size check.
    std::filesystem::remove(quiet);
    ASSERT_TRUE(recio::openunit(6, quiet, recio::Status::unknown, recio::Form::formatted).ok());
    platform::loadscript("key <Enter>\n");
    msgreport(2222, "box only", 9);
    // Closed before the size is read, so that any pending output would count.
    recio::closeunit(6);
    EXPECT_EQ(lastlog("msgbox "), "msgbox \" INFO....\" \"box only\" kind 9 default 1 result 1");
    EXPECT_EQ(std::filesystem::file_size(quiet), 0u);
}

TEST(Msgbox, OpprocedureQuestions)
{
    openmain();
    // -1 is neither answer: the first button must give 1 and the second 0, not the box's own 1 and
    // 2.
    int answer = -1;
    platform::loadscript("key <Enter>\n");
    askrefinepo(answer);
    EXPECT_EQ(answer, 1);
    platform::loadscript("ctl 3\n"); // "   NO "
    askrepeatpo(answer);
    EXPECT_EQ(answer, 0);
}
