// Tab frames: the tab controls, the captions and the open tab.

#include "guiharness.hpp"

#include "gui/tabs.hpp"
#include "platform/images.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// The qualified name is needed: inside this namespace a plain opendialog would find this function,
// which takes no arguments. The result is the number of the last control so far.
int opendialog() { return guiharness::opendialog(500, 400, "Pages"); }

// Gives the drawn texts in order, each from its opening quote to the end of the log line, so the
// expected strings carry their quotes.
std::vector<std::string> texts()
{
    std::vector<std::string> t;
    for (const std::string& l : platform::eventlog())
        if (l.rfind("text ", 0) == 0) t.push_back(l.substr(l.find('"')));
    return t;
}

} // namespace

TEST(Tabs, ControlsCaptionsAndOpenTab)
{
    struct Case {
        std::string name;
        std::vector<std::string> captions;
        // tw is the width of one tab in pixels, k the number of the open tab, counted from 1.
        int tw, k;
        std::vector<std::string> shown;
    };
    // The width limits the caption: 60 pixels leave 8 characters, "Pref.Ori", and 10 pixels still
    // leave one. Leading blanks are dropped before the cut, so "  Cell" shows as "Cell".
    const Case cases[] = {
        {"first selected", {"Profile", "Cell", "Struct. Par."}, 80, 1, {"\"Profile\"", "\"Cell\"", "\"Struct. Par\""}},
        {"cut captions", {"Pref.Orient.", "  Cell", "Anis. Peaks"}, 60, 3, {"\"Pref.Ori\"", "\"Cell\"", "\"Anis. Pe\""}},
        {"never below one character", {"Cell", "Profile"}, 10, 2, {"\"C\"", "\"P\""}},
        {"blank caption", {"Cell", "     ", "Profile"}, 80, 2, {"\"Cell\"", "\"Profile\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int last = opendialog();
        const int l0 = last;
        const int n = static_cast<int>(c.captions.size());
        tabframe(100, 100, 450, 350, n, c.captions, c.tw, c.k, last);
        // A blank caption draws no text but still takes a control entry, so last grows by the full
        // n.
        EXPECT_EQ(last, l0 + n);
        for (int i = 1; i <= n; ++i) {
            const Ctrlentry& e = ctrltable[l0 + i];
            EXPECT_EQ(e.x1, 100 + (i - 1) * c.tw) << i;
            EXPECT_EQ(e.x2, 100 + i * c.tw) << i;
            EXPECT_EQ(e.y1, 100);
            EXPECT_EQ(e.y2, 120);
            EXPECT_EQ(e.active, 1);
        }
        EXPECT_EQ(texts(), c.shown);
        // The open tab has no line under it; the page's top edge left of it
        // is lit only when there is a tab to its left.
        const platform::Canvas& cv = platform::canvas();
        const int tx = 100 + (c.k - 1) * c.tw;
        // In a tab 10 pixels wide the middle is just 5 pixels from the edge, too close for a clear
        // reading.
        if (c.tw > 20) {
            EXPECT_EQ(cv.pixel(tx + c.tw / 2, 121), wincolour(kNormal));
        }
        // With k = 3 and tw = 60 the open tab starts at x = 220, so the pixel at 215 lies below
        // the second tab.
        if (c.k > 1) {
            EXPECT_EQ(cv.pixel(tx - 5, 121), wincolour(kHighLight));
        }
    }
    // Three tabs, the second selected.
    int last = opendialog();
    tabframe(100, 100, 450, 350, 3, {"Profile", "Cell", "Struct. Par."}, 90, 2, last);
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/widgets_tabs.png";
    const platform::Imagediff d =
        platform::compareimage(platform::canvas().snapshot(), golden, fs::temp_directory_path().string(), "widgets_tabs");
    EXPECT_TRUE(d.same) << d.text;
}
