// Drop-down choice fields and the choice dialog, driven by scripts on a
// harness dialog at level 2.

#include "guiharness.hpp"

#include "gui/choicedlg.hpp"
#include "gui/choices.hpp"
#include "gui/scrollbar.hpp"
#include "platform/images.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// Returns the number of the last control in use, which choicelist counts on from.
int opendialog() { return guiharness::opendialog(500, 400, "Choices"); }

// Every item starts with a blank, the place of a mark such as '>', and has a number of two digits.
// The closed field shows the text in quotes without that blank.
Rowtexts items(int n)
{
    Rowtexts t;
    for (int i = 1; i <= n; ++i) {
        t.push_back(std::string(" item ") + (i < 10 ? "0" : "") + std::to_string(i));
    }
    return t;
}

// The pixels of a rectangle, row by row.
std::vector<int> pixels(int x1, int y1, int x2, int y2)
{
    // Both corners belong to the rectangle, so two calls with the same corners give vectors of
    // equal length that can be compared directly.
    std::vector<int> v;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) v.push_back(platform::canvas().pixel(x, y));
    return v;
}

// Compares the whole canvas with the stored picture of that name and reports the difference as
// text.
void expectgolden(const std::string& name)
{
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const platform::Imagediff d =
        platform::compareimage(platform::canvas().snapshot(), golden, fs::temp_directory_path().string(), name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

} // namespace

TEST(Choices, ClosedField)
{
    struct Case {
        int sel, shownsel;
        std::string text;
    };
    // A negative sel asks for that item to be chosen at the start, so -3 gives item 3. Both 0 and
    // a positive value such as 4 start with item 1.
    for (const Case& c : {Case{-3, 3, "\"item 03\""}, Case{0, 1, "\"item 01\""}, Case{4, 1, "\"item 01\""}}) {
        SCOPED_TRACE(c.sel);
        int last = opendialog();
        Rowtexts t = items(12);
        int n = 12, nvis = 5, sel = c.sel, krows = 0;
        // The slot must be chosen before the call: the field stores the control number of its
        // arrow under it.
        choiceslots.slot = 3;
        choicelist(100, 100, 300, n, t, nvis, last, sel, krows, 1);
        EXPECT_EQ(sel, c.shownsel);
        // The field takes seven controls, 2 to 8. The arrow is the first and the only one active;
        // the other six stay inactive while the list is closed.
        EXPECT_EQ(last, 1 + 7);
        EXPECT_EQ(choiceslots.arrow[3], 2);
        EXPECT_EQ(ctrltable[2].repeat, 0);
        EXPECT_EQ(ctrltable[2].focus, 0);
        EXPECT_EQ(ctrltable[2].active, 1);
        for (int k = 3; k <= 8; ++k) EXPECT_EQ(ctrltable[k].active, 0) << k;
        EXPECT_TRUE(logged("text 100 102 " + std::to_string(wincolour(kBodyFore)) + " " + c.text));
    }
}

TEST(Choices, OpenedList)
{
    // An empty shown means that the list was left without a choice, so no new field text is looked
    // for.
    struct Case {
        std::string name;
        std::string script; // after the click on the arrow
        int sel;
        std::string shown; // the field's text afterwards
    };
    // The list under the field (100, 100)-(300, ...): rows from y 121, its
    // bar's down arrow at (258, 203)-(278, 223).
    const Case cases[] = {
        {"row click", "click 150 150", 2, "\"item 02\""},
        {"scroll then row click", "click 268 213\nclick 150 150", 3, "\"item 03\""},
        {"click outside", "click 400 350", 4, ""},
        {"key", "key <Esc>", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int last = opendialog();
        Rowtexts t = items(12);
        int n = 12, nvis = 5, sel = -4, krows = 0;
        choiceslots.slot = 2;
        scrollstate.vslot = 6;
        choicelist(100, 100, 300, n, t, nvis, last, sel, krows, 1);
        winstack.lastentry[winlevel] = last;
        // One pixel more on each side than the list box, which reaches from (100, 121) to (280,
        // 226).
        const std::vector<int> under = pixels(99, 120, 281, 227);
        // The first click falls on the arrow and is taken by getevent below; the rest of the
        // script is left for the open list.
        platform::loadscript("click 290 110\n" + c.script);
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        ASSERT_EQ(ctl, choiceslots.arrow[2]);
        // Cleared so that the text looked for below can only come from the closing of the list.
        platform::clearlog();
        // Number of items, visible rows and position are all passed as 0, because opening with
        // mode 2 must find them again from the slot; n and nvis come back as 12 and 5.
        n = 0;
        nvis = 0;
        choicelist(0, 0, 0, n, t, nvis, last, sel, krows, 2);
        EXPECT_EQ(n, 12);
        EXPECT_EQ(nvis, 5);
        EXPECT_EQ(krows, 3);
        EXPECT_EQ(last, 2 + 6);
        // Rows are 1.4 * 15 = 21 pixels high from y 121, so y 150 falls in the second row: item 2,
        // or item 3 after one step down. Leaving without a choice keeps item 4.
        EXPECT_EQ(sel, c.sel);
        // The screen under the list must come back in every case, whether an item was chosen or
        // not.
        EXPECT_EQ(pixels(99, 120, 281, 227), under);
        if (!c.shown.empty()) {
            EXPECT_TRUE(logged("text 100 103 " + std::to_string(wincolour(kBodyFore)) + " " + c.shown));
            EXPECT_EQ(choiceslots.chosen[2], c.sel);
        }
        for (int k = 3; k <= 8; ++k) EXPECT_EQ(ctrltable[k].active, 0) << k;
    }
}

TEST(Choices, OpenedListPicture)
{
    int last = opendialog();
    Rowtexts t = items(12);
    int n = 12, nvis = 5, sel = -4, krows = 0;
    choiceslots.slot = 1;
    scrollstate.vslot = 6;
    choicelist(100, 100, 300, n, t, nvis, last, sel, krows, 1);
    // The list as the arrow opens it (the wait restores the screen before
    // returning, so the picture draws the same list box directly).
    const int top = 100 + lineheight + 1, bottom = static_cast<int>(top + 1.4 * 15 * nvis);
    int roww = 0, sb = 0, first = 1, lr = 0, k = 0;
    t[5][0] = '>';
    // The right edge stops one line height short of the field's end, at the arrow, and the height
    // is five rows of 21 pixels.
    listbox(100, top, 300 - lineheight, bottom, n, t, roww, nvis, last, sb, first, lr, k);
    expectgolden("widgets_choice");
}

TEST(Choices, ChoiceDialog)
{
    struct Case {
        std::string name;
        std::string script;
        int result, sel;
        bool beep;
    };
    // The dialog at (100, 80): options at y 80 + 5 + 20 + 12 = 117 and 141.
    const Case cases[] = {
        {"Enter", "key <Enter>", 3, 1, false},
        {"switch then OK", "click 165 146\nkey <Enter>", 3, 2, false},
        {"switch then Cancel", "click 165 146\nclick 265 181", 4, 1, false},
        {"title bar", "click 150 90\nkey <Ctrl-L>", -12, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openmain();
        // Taken before the dialog opens, to show afterwards that closing it restores every pixel.
        const platform::Rgb before = snap();
        platform::clearlog();
        platform::loadscript(c.script);
        int sel = 1, result = 0;
        choicedlg(100, 80, {"White background", "Black background"}, 2, sel, result);
        EXPECT_EQ(result, c.result);
        // The switched option comes back only on OK; after Cancel sel still has its old value.
        EXPECT_EQ(sel, c.sel);
        // A click on the title bar beeps and leaves the dialog open, so the script needs a key
        // after it to end.
        EXPECT_EQ(logged("beep 100 100"), c.beep);
        EXPECT_EQ(winlevel, 1);
        EXPECT_TRUE(snap().px == before.px);
        EXPECT_EQ(winstack.outer[2][2] - winstack.outer[2][0], 232);
    }
}
