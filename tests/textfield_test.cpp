// Edit fields on the headless window: a dialog of one field drawn by
// editfield and edited by textfield through scripted clicks and keys.

#include "guiharness.hpp"

#include "gui/textfield.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace guiharness;

namespace {

// State of one edit field. textfield takes text, first and active by name on each call, so they
// carry the edit from one event to the next.
struct Field {
    std::string text;
    int width = 120; // editfield's W
    int maxlen = 20;
    int numeric = 0;
    // Number of the first character shown, counted from 1; 4 means that three are hidden on the
    // left.
    int first = 1;
    int active = 0;
};

// Box at (200, 150): its text starts at x 210, y 152.
constexpr int kTextx = 210;

// Runs the field dialog until Esc; clicks on the field and keys go to
// textfield as the dialogs pass them.
void runfield(Field& f, const std::string& script)
{
    // The dialog has to be open and its field registered before the script is loaded, since the
    // script's clicks are matched to controls by getevent.
    openmain();
    raiselevel();
    waitflagoff();
    int last = 0;
    winopen(100, 100, 600, 300, "Field", 0, last);
    Fieldrects rects{};
    editfield(200, 150, f.width, "Name", f.text, last, rects, 1);
    // The level records its last control, so the field just added by editfield belongs to this
    // dialog.
    winstack.lastentry[winlevel] = last;
    waitflagon();
    // The text area is worked out from the rectangle editfield returned in rects[1]: the text is
    // centred in the line height, and half a character is taken off the width.
    const int x = rects[1][0];
    const int y = static_cast<int>(rects[1][1] + 1 + (lineheight - fontcell.height) * 0.5);
    const int w = static_cast<int>(rects[1][2] - rects[1][0] - 0.5 * fontcell.width);
    // The closing Esc is what ends the loop below, so a script does not have to bring its own.
    platform::loadscript(script + "key <Esc>\n");
    while (true) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == -27) break;
        // Control 2 is the edit field. A click passes key 0 and the mouse column; a key arrives as
        // a negative number and passes the start of the text instead.
        if (ctl == 2) {
            textfield(x, y, w, f.text, f.first, f.maxlen, 0, px, f.active, f.numeric);
        } else if (ctl < 0) {
            int xpos = x;
            textfield(x, y, w, f.text, f.first, f.maxlen, ctl, xpos, f.active, f.numeric);
        }
    }
    // The window level and colour scheme are shared by all tests, so they go back to the first
    // level for the next one.
    winlevel = 1;
    curscheme = winstack.scheme[1];
}

// s must not be longer than n, or the unsigned difference wraps round and the string constructor
// throws.
std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

int countlog(const std::string& line)
{
    const auto& log = platform::eventlog();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

} // namespace

TEST(Fieldedit, ClicksAndKeys)
{
    struct Case {
        const char* what;
        Field field;
        std::string script;
        std::string text;
        int first, ci, beeps;
    };
    const std::string abc = padded("abcdef", 20);
    // One pixel right of the text's start, which puts the caret before the first visible
    // character.
    const std::string start = std::to_string(kTextx + 1) + " 160";
    // With first = 4 the view starts at d and "abc" is hidden. Backspace there removes the c,
    // leaves "abdef" and shows it from character 1 with the caret after 2 characters. In the full
    // field the limit is maxlen, 6, not the 8 characters of the string.
    const Case cases[] = {
        {"a click right of the end puts the caret after it", {abc}, "click 300 160\n", abc, 1, 6, 0},
        {"backspace at the start does nothing", {abc}, "click " + start + "\nkey <BS>\n", abc, 1, 0, 0},
        {"in a scrolled view it deletes the hidden character and shows the text whole", {abc, 120, 20, 0, 4},
         "click " + start + "\nkey <BS>\n", padded("abdef", 20), 1, 2, 0},
        {"left there scrolls back", {abc, 120, 20, 0, 4}, "click " + start + "\nkey <Left>\n", abc, 1, 2, 0},
        {"a full field beeps", {padded("abcdef", 8), 120, 6}, "click 300 160\nkey \"x\"\n", padded("abcdef", 8), 1, 6,
         1},
        {"keys before the first click change nothing", {abc}, "key \"x\"\nkey <BS>\n", abc, 1, 0, 0},
        {"a letter in a numeric field", {padded("12", 10), 120, 10, 1}, "click 300 160\nkey \"x\"\n",
         padded("12", 10), 1, 2, 0},
        {"a number in a numeric field", {padded("12", 10), 120, 10, 1}, "click 300 160\nkey \"-.5\"\n",
         padded("12-.5", 10), 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f = c.field;
        runfield(f, c.script);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.first, c.first);
        // Without a click the field never becomes active, and txtedit.ci may still hold the caret
        // of an earlier case.
        if (c.script.find("click") != std::string::npos) {
            EXPECT_EQ(txtedit.ci, c.ci);
        }
        EXPECT_EQ(countlog("beep 100 100"), c.beeps);
    }
}

TEST(Fieldedit, EndScrollsTheCaretIntoView)
{
    Field f{padded(std::string(60, 'w'), 64), 120, 64}; // 360 pixels in a 127-pixel field
    runfield(f, "click 215 160\nkey <End>\n");
    EXPECT_GT(f.first, 1);
    EXPECT_LE(txtedit.ci * static_cast<int>(fontcell.width), 127);
    // ci counts from the first visible character, so the hidden characters are added: with 21 in
    // view, first would be 40 and 39 + 21 = 60.
    EXPECT_EQ(f.first - 1 + txtedit.ci, 60) << "the caret after the last character";
}

TEST(Fieldedit, KeysReachTheCharactersTypedPastTheField)
{
    // Thirty characters typed into an empty field 20 wide scroll its view;
    // every one of them must then be reachable, none left hidden.
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string clicked = "click " + std::to_string(kTextx + 1) + " 160\nkey \"" + typed + "\"\n";
    // Builds the script lines for n presses of one named key.
    auto times = [](const std::string& key, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "key <" + key + ">\n";
        return s;
    };
    struct Case {
        const char* what;
        std::string keys;
        std::string text;
        int first; // 0: wherever the caret took the view
    };
    // All 30 characters fit, as maxlen is 40. In the last case 25 steps left of the end put the
    // caret after the fifth character, so Backspace removes the e.
    const Case cases[] = {
        {"Backspace deletes them all", times("BS", 30), "", 1},
        {"End, then Backspace, deletes them all", "key <Home>\nkey <End>\n" + times("BS", 30), "", 1},
        {"Home, then Delete, deletes them all", "key <Home>\n" + times("Del", 30), "", 1},
        {"Home goes to the first character", "key <Home>\nkey \"#\"\n", "#" + typed, 1},
        {"Left past the view edits the hidden part", times("Left", 25) + "key <BS>\n", "abcd" + typed.substr(5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f{padded("", 40), 120, 40};
        runfield(f, clicked + c.keys);
        EXPECT_EQ(f.text, padded(c.text, 40));
        if (c.first > 0) {
            EXPECT_EQ(f.first, c.first);
        }
        EXPECT_LE(txtedit.ci * static_cast<int>(fontcell.width), 127) << "the caret in view";
    }
}

TEST(Fieldedit, EditfieldShowsTheEndOrTheBeginning)
{
    const std::string name = "/data/projects/quartz/mixtures/sample_17.dat";
    // A positive width shows the beginning of the text and a negative one its end. 60 pixels hold
    // 10 characters of 6, so the two texts are "/data/proj" and "ple_17.dat".
    for (int w : {60, -60}) {
        // The variable is set just for openmain and removed at once, so it does not reach later
        // tests.
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        unsetenv("VARDEL_LOG_TEXT");
        int last = 0;
        Fieldrects rects{};
        const std::string text = padded(name, 80);
        editfield(200, 150, w, "File", text, last, rects, 3);
        EXPECT_EQ(last, 1);
        EXPECT_EQ(rects[3][0], 210);
        const std::string shown = w > 0 ? name.substr(0, 10) : name.substr(name.size() - 10);
        EXPECT_TRUE(logged("\"" + shown + "\"")) << w;
        // The sign of the width does not affect the box: it ends at 280 in both rounds.
        EXPECT_EQ(ctrltable[1].x2, 200 + 20 + 60);
    }
}

TEST(Fieldedit, AFullLengthNameTakesOneMoreCharacter)
{
    std::string name;
    for (int i = 0; i < 255; ++i) name += static_cast<char>('a' + i % 26);
    // 255 letters and one blank fill the field's 256 characters. The '#' typed at the front moves
    // all letters by one, and the last of them must land in place 256 instead of being refused or
    // lost.
    Field f{name + " ", 120, 256};
    runfield(f, "click " + std::to_string(kTextx + 1) + " 160\nkey \"#\"\n");
    EXPECT_EQ(f.text, "#" + name);
}
