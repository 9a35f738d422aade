// The text browser on the headless window: layout by text length, the line
// editor's split, join and delete, view mode, the loaders and writers of its
// modes, and long lines and texts that must come back whole.

#include "dlgsnap.hpp"
#include "filehelp.hpp"
#include "guiharness.hpp"
#include "tmpdir.hpp"

#include "base/cmdfile.hpp"
#include "gui/browser.hpp"
#include "gui/scrollbar.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Geometry of the browser over level 1 of the 720 x 485 window: the first
// row's text at y 45, a row every 23 pixels, the text from x 23.
constexpr int kRow1 = 45, kStep = 23;
std::string row(int r, int x = 100) { return std::to_string(x) + " " + std::to_string(kRow1 + (r - 1) * kStep + 8); }

Lines numbered(int n, const std::string& stem = "line ")
{
    Lines out;
    for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

void writelines(const std::string& name, const Lines& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    filehelp::writefile(fs::absolute(name), text);
}

// Mode 9 (or the given mode) on the caller's lines; returns STATUS.
int browse(const Lines& text, const std::string& script, int edit, int mode = 9, int status = 0)
{
    openmain();
    brwstore = text;
    brwmode = mode;
    rawenter = edit;
    platform::loadscript(script);
    try {
        Browser(status, " Test text");
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    rawenter = 0;
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(curscheme, 1);
    return status;
}

// A message box showed text (its line breaks read as blanks).
bool boxsaid(const std::string& text)
{
    for (std::string l : platform::eventlog()) {
        if (l.rfind("msgbox ", 0) != 0) continue;
        std::replace(l.begin(), l.end(), '|', ' ');
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

struct Editcase {
    const char* what;
    Lines text;
    std::string script;
    int edit;
    int status;
    Lines after;
};

} // namespace

TEST(Browser, ControlsFollowTheTextLength)
{
    // Ten lines: no vertical bar, the horizontal bar 2-6, the buttons 7 and 8.
    EXPECT_EQ(browse(numbered(10), "ctl 7\n", 0), 1);
    EXPECT_EQ(winstack.lastentry[2], 8);
    EXPECT_EQ(browse(numbered(10), "ctl 8\n", 0), 2);
    // Thirty: the vertical bar 2-6, the horizontal bar 7-11, the buttons 12 and 13.
    EXPECT_EQ(browse(numbered(30), "ctl 12\n", 0), 1);
    EXPECT_EQ(winstack.lastentry[2], 13);
    EXPECT_EQ(browse(numbered(30), "ctl 13\n", 0), 2);
    // Page Down scrolls thirty lines by a page: the row under the caret is then line 16.
    EXPECT_EQ(browse(numbered(30), "key <PgDn>\nkey \"X\"\nctl 12\n", 1), 1);
    EXPECT_EQ(brwstore[15], "Xline 16");
}

TEST(Browser, EditingTable)
{
    const Lines two = {"abc", "def"};
    const std::string accept10 = "ctl 7\n"; // no vertical bar: the first button is 7
    const Editcase cases[] = {
        {"Enter at a line's end inserts a blank line", two, "key <End>\nkey <Enter>\n" + accept10, 1, 1,
         {"abc", "", "def"}},
        {"Enter in the middle moves the rest down", two, "key <Right>\nkey <Right>\nkey <Enter>\n" + accept10, 1, 1,
         {"ab", "c", "def"}},
        {"Enter with the view scrolled keeps the first fc - 1 characters", {"abcdefgh"},
         "ctl 6\nctl 6\nctl 6\nkey <Enter>\n" + accept10, 1, 1, {"abc", "defgh"}},
        {"Backspace below a blank line replaces it", {"", "xyz"}, "key <Down>\nkey <BS>\n" + accept10, 1, 1,
         {"xyz"}},
        {"Backspace below text joins the lines", {"ab", "cd"}, "key <Down>\nkey <BS>\nkey \"-\"\n" + accept10, 1, 1,
         {"ab-cd"}},
        {"Ctrl-Y on the last line goes to the line above", {"a", "b"},
         "key <Down>\nkey <Ctrl-Y>\nkey \"z\"\n" + accept10, 1, 1, {"za"}},
        {"Ctrl-Y on the only line leaves an empty text", {"a"}, "key <Ctrl-Y>\n" + accept10, 1, 1, {}},
        {"typing into an empty text makes it one line", {}, "key \"hi\"\n" + accept10, 1, 1, {"hi"}},
        {"view mode: typing changes nothing, Enter is the first button", two, "key \"zz\"\nkey <Enter>\n", 0, 1,
         two},
        {"view mode: Home, End and the arrows only move the caret", two,
         "key <End>\nkey <Left>\nkey <Home>\nkey <Del>\nctl 8\n", 0, 2, two},
        {"clicks in the title bar, the button strip and below the last line change nothing",
         {"a", "b", "c"}, "click 300 20\nclick 100 430\n" "click " + row(8) + "\nkey \"q\"\n" + accept10, 1, 1,
         {"qa", "b", "c"}},
        {"a click places the line under the caret", {"a", "b", "c"}, "click " + row(3, 20) + "\nkey \"q\"\n" + accept10,
         1, 1, {"a", "b", "qc"}},
        {"PgUp, PgDn and Up on the first row do nothing without a vertical bar", two,
         "key <PgDn>\nkey <PgUp>\nkey <Up>\nkey \"q\"\n" + accept10, 1, 1, {"qabc", "def"}},
        {"Tab is no character of a line", two, "key <Tab>\nkey \"q\"\n" + accept10, 1, 1, {"qabc", "def"}},
        {"Esc is Cancel", two, "key \"q\"\nkey <Esc>\n", 1, 2, {"qabc", "def"}},
        {"view mode: Esc is Cancel", two, "key <Esc>\n", 0, 2, two},
        {"Cancel", two, "key \"q\"\nctl 8\n", 1, 2, {"qabc", "def"}},
    };
    for (const Editcase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(browse(c.text, c.script, c.edit), c.status);
        EXPECT_EQ(brwstore, c.after); // mode 9 keeps the store for its caller
    }
}

// After the page is drawn anew (a scroll, a split, a deleted line) each row
// shows its new line: the field's old row must not come back over it. The
// last text drawn at a row's height is what the row shows.
TEST(Browser, RedrawnPagesShowTheirOwnLines)
{
    struct Case {
        const char* what;
        Lines text;
        std::string script;
        std::vector<std::pair<int, std::string>> rows; // row (1 = top) and the line it shows
    };
    std::string downs;
    for (int i = 0; i < 15; ++i) downs += "key <Down>\n";
    const Case cases[] = {
        {"Page Down", numbered(30), "key <PgDn>\n", {{1, "line 16"}, {2, "line 17"}}},
        {"a line scroll from the bottom row", numbered(30), downs, {{1, "line 2"}, {14, "line 15"}, {15, "line 16"}}},
        {"Enter in the middle of the top line", {"abc", "def"}, "key <Right>\nkey <Right>\nkey <Enter>\n",
         {{1, "ab"}, {2, "c"}, {3, "def"}}},
        {"Ctrl-Y on the top line", {"a", "b", "c"}, "key <Ctrl-Y>\n", {{1, "b"}, {2, "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("VARDEL_LOG_TEXT", "1", 1);
        platform::clearlog();
        browse(c.text, c.script + "ctl " + (c.text.size() > 15 ? "13" : "8") + "\n", 1);
        unsetenv("VARDEL_LOG_TEXT");
        for (const auto& [r, want] : c.rows) {
            const std::string at = " " + std::to_string(kRow1 + 1 + (r - 1) * kStep) + " "; // the text's top
            std::string shown;
            for (const std::string& l : platform::eventlog()) {
                const std::size_t q = l.find(" \"");
                if (l.rfind("text 23 ", 0) == 0 && q != std::string::npos && l.find(at) == 7)
                    shown = l.substr(q + 2, l.size() - q - 3);
            }
            EXPECT_EQ(shown, want) << "row " << r;
        }
    }
}

TEST(Browser, LongLinesComeBackWhole)
{
    Lines text;
    for (int i = 0; i < 5; ++i) text.push_back(std::string(1, static_cast<char>('a' + i)) + std::string(199, '0' + i));
    // Split line 1 at its 3rd character, join it back, delete line 4: lines
    // 2, 3 and 5 are untouched; line 1 is whole again.
    const std::string script = "key <Right>\nkey <Right>\nkey <Right>\nkey <Enter>\nkey <BS>\n"
                               "key <Down>\nkey <Down>\nkey <Down>\nkey <Ctrl-Y>\n"
                               "click " + row(2, 20) + "\nkey \"Z\"\nctl 7\n";
    EXPECT_EQ(browse(text, script, 1), 1);
    const Lines want = {text[0], "Z" + text[1], text[2], text[4]};
    EXPECT_EQ(brwstore, want);
}

TEST(Browser, PageShowsNinetyColumnsOnly)
{
    // Lines of 100 characters with the view scrolled right as far as the
    // bar goes (to column 48: 85 columns fit the 720-pixel window, the range
    // ends at 133): the page rows end at column 90, the current row's field
    // goes on to the line's end.
    tmpdir::Here here;
    Lines text(5, std::string(100, 'M'));
    std::string script;
    for (int i = 0; i < 60; ++i) script += "ctl 6\n";
    script += "snap browser_col48\nctl 8\n";
    EXPECT_EQ(browse(text, script, 0), 2);
    EXPECT_EQ(scrollstate.slot[3].value, 48.0);
    platform::Rgb img;
    ASSERT_TRUE(platform::readpng("browser_col48.png", img));
    auto px = [&](int x, int y) {
        const std::size_t k = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x));
        return std::array<std::uint8_t, 3>{img.px[k], img.px[k + 1], img.px[k + 2]};
    };
    const auto paper = px(22, kRow1);
    // The last inked x of row r.
    auto inkend = [&](int r) {
        int last = 0;
        for (int y = kRow1 + (r - 1) * kStep; y < kRow1 + (r - 1) * kStep + 16; ++y)
            for (int x = 23; x < 690; ++x)
                if (px(x, y) != paper) last = std::max(last, x);
        return last;
    };
    const int col90 = 23 + (90 - 48 + 1) * 8; // right of column 90
    EXPECT_GT(inkend(1), col90 + 8 * 9);
    for (int r = 2; r <= 5; ++r) {
        EXPECT_LE(inkend(r), col90 + 1) << "row " << r;
        EXPECT_GT(inkend(r), col90 - 8) << "row " << r;
    }
}

TEST(Browser, ModeEightOnAnEmptyFile)
{
    tmpdir::Here here;
    writelines("empty.txt", {});
    ASSERT_TRUE(recio::openunit(70, "empty.txt", recio::Status::old, recio::Form::formatted).ok());
    // The blank field on row 1 takes no key in view mode.
    EXPECT_EQ(browse({}, "key \"a\"\nctl 8\n", 0, 8, 70), 2);
    recio::closeunit(70);
    EXPECT_TRUE(brwstore.empty());
}

TEST(Browser, ModeSevenWritesTheFileBack)
{
    tmpdir::Here here;
    // Blank lines, also one of blanks only, stay in their places.
    writelines("job.vdl", {"  title  ", "", "   %lsq", "   ", "value 1   ", "", "\x1a", "after the end"});
    jobfiles[1] = "job.vdl";
    EXPECT_EQ(browse({}, "key <Down>\nkey <Down>\nkey <End>\nkey \" x\"\nctl 7\n", 1, 7), 1);
    EXPECT_EQ(filehelp::linesof("job.vdl"), (Lines{"title", "", "%lsq x", "", "value 1", ""}));
    EXPECT_TRUE(brwstore.empty());

    // A long project file comes back whole.
    Lines big = numbered(12000, "%cmd ");
    big[7000] = std::string(250, 'q');
    writelines("big.vdl", big);
    jobfiles[1] = "big.vdl";
    EXPECT_EQ(browse({}, "key <PgDn>\nctl 12\n", 1, 7), 1);
    EXPECT_EQ(filehelp::linesof("big.vdl"), big);
}

TEST(Browser, ModeSevenFailuresOpenNoWindow)
{
    tmpdir::Here here;
    writelines("empty.vdl", {});
    struct Case {
        const char* file;
        const char* text;
    };
    for (const Case& c : {Case{"missing.vdl", "Open error #    2 on file missing.vdl"},
                          Case{"empty.vdl", "Empty file: empty.vdl"}}) {
        SCOPED_TRACE(c.file);
        jobfiles[1] = c.file;
        platform::clearlog();
        EXPECT_EQ(browse({}, "ctl 2\n", 1, 7, 77), 77); // the box's OK (Enter is raw here)
        EXPECT_TRUE(boxsaid(c.text));
    }
}

TEST(Browser, ListingViewAndPrint)
{
    tmpdir::Here here;
    const std::string wide = "wide " + std::string(145, 'w');
    writelines("t1.out", {"listing 1", wide, "listing 3"});
    ASSERT_TRUE(recio::openunit(6, "t1.out", recio::Status::old, recio::Form::formatted).ok());
    // Position the listing at its end as the run leaves it.
    std::string l;
    while (recio::readline(6, l).ok()) {
    }
    jobfiles[15] = "t1.out";
    // Mode 5: Enter and Cancel both give 1; the listing stays as it is.
    EXPECT_EQ(browse({}, "key <Enter>\n", 0, 5), 1);
    EXPECT_EQ(browse({}, "ctl 7\n", 0, 5), 1);
    EXPECT_TRUE(brwstore.empty());
    recio::flushall();
    EXPECT_EQ(filehelp::linesof("t1.out"), (Lines{"listing 1", wide, "listing 3"}));

    // Print from mode 8: the text goes to the end of the listing, and the box says so.
    writelines("short.txt", {"result A", "result B"});
    ASSERT_TRUE(recio::openunit(70, "short.txt", recio::Status::old, recio::Form::formatted).ok());
    platform::clearlog();
    EXPECT_EQ(browse({}, "ctl 7\nkey <Enter>\n", 0, 8, 70), 1);
    recio::closeunit(70);
    EXPECT_TRUE(boxsaid("Information appended to file : t1.out"));
    recio::writeline(6, "written afterwards");
    recio::closeunit(6);
    const Lines out = filehelp::linesof("t1.out");
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ((Lines{out.begin(), out.begin() + 5}), (Lines{"listing 1", wide, "listing 3", "result A", "result B"}));
    EXPECT_EQ(out.back(), "written afterwards");
}

TEST(Browser, ModeNineSaveKeepsTheCallersLines)
{
    const Lines text = {"h k l  F", "1 0 0  12.5"};
    EXPECT_EQ(browse(text, "ctl 7\n", 0), 1);
    EXPECT_EQ(brwstore, text);
}

TEST(Browser, Golden)
{
    tmpdir::Here here;
    Lines text = numbered(30, "  Line of the listing number ");
    text[2] = "  A line wider than the page: " + std::string(80, '=') + " its end is cut at column 90";
    EXPECT_EQ(browse(text, "key <Down>\nkey <Right>\nsnap browser_edit\nctl 13\n", 1), 2);
    expectdlgsnap("browser_edit");
}

TEST(Browser, NoFreeScreenSlotOpensNothing)
{
    // Four saves held (dialogs nested to the limit): the browser could not
    // put the screen back, so it does not open; the beep says so.
    openmain();
    const platform::Rgb before = snap();
    const auto held = scrstack.full;
    for (int k = 1; k <= Scrstack::kSlots; ++k) scrstack.full[static_cast<std::size_t>(k)] = true;
    brwstore = {"a"};
    brwmode = 9;
    int status = 5;
    Browser(status, " Test text");
    scrstack.full = held;
    EXPECT_EQ(status, 5);
    EXPECT_EQ(brwstore, Lines{"a"});
    EXPECT_TRUE(snap().px == before.px);
}
