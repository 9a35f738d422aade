// Arrow buttons, option buttons, check boxes and check marks: their
// controls, where their labels lie and what they draw.

#include "guiharness.hpp"

#include "gui/smallctl.hpp"
#include "platform/images.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// Returns the number of the last control. The tests hand it on to the buttons, and the first
// button lands in entry 2 of the control table.
int opendialog() { return guiharness::opendialog(450, 330, "Options"); }

// The x of the last logged text.
int lasttextx()
{
    // The number starts after the first five characters of the entry, and stoi stops where its
    // digits end. The log must not be empty and its last entry must be a text.
    const std::string& l = platform::eventlog().back();
    return std::stoi(l.substr(5));
}

} // namespace

TEST(Smallctl, LabelsAndControls)
{
    struct Case {
        std::string name;
        int kind; // 1 checkbox, 2 checkbox2, 3 optionbtn
        std::string label;
        int nchars;
        int wantnchars;
        int x1, x2;         // the control
        int labelx;         // -1: no label drawn
        bool labelinside;   // the label lies inside the control
    };
    // Box at (200, 150); cell font 6 pixels wide, lineheight 20.
    const Case cases[] = {
        {"blank label", 1, "     ", 5, 0, 200, 219, -1, false},
        {"label left", 1, "  Refine", 8, 6, 200 - 36 - 24, 219, 200 - 36 - 19, true},
        {"label right", 2, "Refine", 6, 6, 200, 200 + 36 + 24, 226, true},
        {"option", 3, "Black", 5, 5, 200, 219, 225, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int last = opendialog();
        // The call changes the count it is given, for instance from 8 to 6 when two leading blanks
        // are dropped, so it works on a copy.
        int n = c.nchars;
        if (c.kind == 1) checkbox(200, 150, c.label, n, 1, last);
        if (c.kind == 2) checkbox2(200, 150, c.label, n, 1, last);
        if (c.kind == 3) optionbtn(200, 150, c.label, n, 25, 1, 1, last);
        EXPECT_EQ(last, 2);
        EXPECT_EQ(n, c.wantnchars);
        // For "  Refine" the six remaining characters take 36 pixels: the control runs from 200 -
        // 36 - 24 = 140 to 219 and the label starts at 145. An option button's control ends at
        // 219, before its label at 225, so a click on that label misses it.
        EXPECT_EQ(ctrltable[2].x1, c.x1);
        EXPECT_EQ(ctrltable[2].x2, c.x2);
        EXPECT_EQ(ctrltable[2].active, 1);
        EXPECT_EQ(ctrltable[2].repeat, 0);
        // A blank label logs nothing, so there is no text position to read and the row ends here.
        if (c.labelx < 0) {
            EXPECT_TRUE(platform::eventlog().empty());
            continue;
        }
        ASSERT_FALSE(platform::eventlog().empty());
        const int x = lasttextx();
        EXPECT_EQ(x, c.labelx);
        // Only the start of the label is tested, not its end.
        const bool inside = x > ctrltable[2].x1 && x < ctrltable[2].x2;
        EXPECT_EQ(inside, c.labelinside);
    }
}

TEST(Smallctl, DotsCrossesAndArrows)
{
    int last = opendialog();
    const platform::Canvas& cv = platform::canvas();
    const int fore = wincolour(kBodyFore), back = wincolour(kBodyBack);
    optionbtn(100, 100, "On", 2, 25, 1, 1, last);
    EXPECT_EQ(cv.pixel(104, 104), fore);
    // Drawing the button again with state 0 has to paint over the dot, not just leave it out.
    optionbtn(100, 100, "On", 2, 25, 0, 1, last); // over the old dot
    EXPECT_EQ(cv.pixel(104, 104), back);

    // The cross: six lines from the corners 3 pixels in; cleared inside.
    int five = 5;
    checkbox2(100, 150, "Cross", five, 1, last);
    // The box covers 100 to 119, so 3 pixels in gives 103 and 116 across, 153 and 166 down. The
    // two neighbours of the first corner show that the diagonal is more than one pixel wide.
    for (auto [x, y] : {std::pair{103, 153}, std::pair{104, 153}, std::pair{103, 154}, std::pair{116, 166},
                        std::pair{103, 166}, std::pair{116, 153}})
        EXPECT_EQ(cv.pixel(x, y), fore) << x << "," << y;
    checkmark(100, 150, lineheight, 0);
    // The inside is 18 by 18 pixels, without the frame. ASSERT stops at the first wrong one
    // instead of reporting up to 324.
    for (int y = 151; y <= 168; ++y)
        for (int x = 101; x <= 118; ++x) ASSERT_EQ(cv.pixel(x, y), back) << x << "," << y;

    // Arrow buttons repeat while held.
    for (int kind = kArrowLeft; kind <= kArrowDown; ++kind) arrowbtn(100 + 25 * kind, 200, 120 + 25 * kind, 220, kind, last + kind);
    for (int kind = 1; kind <= 4; ++kind) {
        EXPECT_EQ(ctrltable[last + kind].repeat, 1);
        EXPECT_EQ(ctrltable[last + kind].frame, 1);
        EXPECT_EQ(ctrltable[last + kind].id, last + kind);
    }
    // arrowbtn was given its numbers as last + kind and could not raise last itself. Without this
    // step the next check box would take the number of an arrow.
    last += 4;
    int n = 6;
    checkbox(330, 150, "Refine", n, 1, last);
    n = 5;
    optionbtn(100, 250, "Black", n, 25, 0, 0, last);
    optionbtn(100, 270, "White", n, 25, 1, 1, last);
    // The picture is compared as a whole, so it also holds the cleared dot and box from above. Any
    // change to what this test draws needs a new reference picture.
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/widgets_small.png";
    const platform::Imagediff d = platform::compareimage(platform::canvas().snapshot(), golden,
                                                         fs::temp_directory_path().string(), "widgets_small");
    EXPECT_TRUE(d.same) << d.text;
}
