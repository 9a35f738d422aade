// The value dialog: the thumb's share of the track, where the value stops,
// what the value box shows and the results of its buttons.

#include "guiharness.hpp"

#include "gui/scrollbar.hpp"
#include "gui/valuedlg.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

TEST(Valuedialog, RangesDragsAndButtons)
{
    struct Case {
        std::string name;
        double maximum;
        std::string script;
        int thumbwidth; // trunc(track 307 x FRAC)
        int result;
        double value;
        std::string shown; // the value box after the drag
        bool beep;
    };
    // Dialog (100, 100)-(500, 300): the thumb starts at (148, 235)-(.., 255);
    // "  OK" at x 188-258 and "Cancel" at 341-411, y 265-285.
    const std::string drag = "press 160 245\nmove 300 245\nmove 700 245\nrelease 700 245\n";
    const Case cases[] = {
        {"range 0..1, Enter", 1.0, drag + "click 150 110\nkey <Enter>", 30, 1, 1.0, "\"     1.000\"", true},
        {"range 0..10, Cancel", 10.0, drag + "click 376 275", 168, 2, 5.0, "\"     5.000\"", false},
        {"-12", 10.0, "key <Ctrl-L>", 168, 7, 0.0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        unsetenv("VARDEL_LOG_TEXT");
        scrollstate.hslot = 9;
        scrollstate.slot[9] = Scrollslot{0.0, c.maximum, 0.0, 0.0, 0.1, 1.0, 0.0};
        const platform::Rgb before = snap();
        platform::clearlog();
        platform::loadscript(c.script);
        int result = 7;
        valuedialog(100, 100, 500, 300, "Bond length", "Length", result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(scrollstate.slot[9].value, c.value);
        EXPECT_EQ(ctrltable[4].x1, c.value == 0.0 ? 148 : ctrltable[6].x1 - 2 - c.thumbwidth);
        EXPECT_EQ(ctrltable[4].x2 - ctrltable[4].x1, c.thumbwidth);
        EXPECT_TRUE(logged("text 306 208 " + std::to_string(wincolour(2, kBodyFore)) + " \"     0.000\""));
        if (!c.shown.empty()) {
            EXPECT_TRUE(logged(c.shown));
        }
        EXPECT_EQ(logged("beep 100 100"), c.beep);
        EXPECT_EQ(winlevel, 1);
        EXPECT_TRUE(snap().px == before.px);
    }
}
