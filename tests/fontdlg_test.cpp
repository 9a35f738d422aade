// The font dialog on the cell font (faces "Arial" and "Courier"), started
// from the default configuration lines (Arial 15 x 6): stepping the face
// and the width, what OK, Cancel and Default leave in use and in the
// configuration file; and its picture.

#include "colourhelp.hpp"

#include "gui/fontdlg.hpp"
#include "gui/fonts.hpp"

#include <gtest/gtest.h>

using filehelp::linesof;
using filehelp::slurp;

namespace {

// Controls: face up 3 / down 4, width up 6 / down 7, OK 8, Cancel 9,
// Default 10. The window the controller passes for lineheight 20.
struct Fontdlg : colourhelp::Colours {
    void SetUp() override
    {
        Colours::SetUp();
        winflag = 1; // the configured fonts are read on an interactive start
    }
    void run(const std::string& script)
    {
        platform::loadscript(script);
        fontdlg(160, 40, 160 + 41 * 24 / 2, 40 + 10 * 20 + 20 + 10);
    }
};

std::string repeat(const std::string& step, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += step;
    return s;
}

TEST_F(Fontdlg, CourierOneWiderIsStoredInLineFive)
{
    openwindow();
    ASSERT_EQ(fontcell.width, 6);
    ASSERT_EQ(fontcell.height, 15);
    run("ctl 4\nexpect-log \"Courier\"\nctl 6\nexpect-log \"  7\"\nctl 8");
    EXPECT_EQ(fontcell.width, 7);
    EXPECT_EQ(fontcell.height, 17);
    EXPECT_EQ(fonttable.face[static_cast<std::size_t>(fonttable.inuse)], "Courier");
    const auto cfg = linesof(instpaths.cfgpath);
    const auto was = colourhelp::cfglines();
    ASSERT_EQ(cfg.size(), 6u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cfg[i], padto(was[i], 80)) << "line " << i + 1;
    EXPECT_EQ(cfg[4], " 17  7Courier" + std::string(25, ' '));
    EXPECT_EQ(cfg[5], "  0  0*" + std::string(31, ' '));
    EXPECT_EQ(winlevel, 1);

    // The next interactive start reads the new line 5.
    restart();
    winflag = 1;
    gwinstart();
    EXPECT_EQ(fontcell.width, 7);
    EXPECT_EQ(fontcell.height, 17);
    EXPECT_EQ(fonttable.face[static_cast<std::size_t>(fonttable.defidx)], "Courier");
}

TEST_F(Fontdlg, BoundsCancelAndLongLines)
{
    struct Case {
        const char* what;
        std::string script;
        std::string line5; // "" when the file stays as it was
        int cellw, cellh;  // the font in use afterwards
    } cases[] = {
        {"face arrows stop at both ends", repeat("ctl 3\n", 2) + repeat("ctl 4\n", 3) + "ctl 8", " 15  6Courier", 6, 15},
        {"width stops at 4", repeat("ctl 7\n", 5) + "ctl 8", " 10  4Arial", 4, 10},
        {"width stops at 39", repeat("ctl 6\n", 40) + "ctl 8", " 97 39Arial", 39, 97},
        {"Cancel", "ctl 4\nctl 6\nctl 9", "", 6, 15},
        {"a closing key", "ctl 4\nkey \"x\"", "", 6, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        winflag = 1;
        auto lines = colourhelp::cfglines();
        lines[1] = "/home/user/" + std::string(109, 'd'); // 120 characters
        colourhelp::writelines(instpaths.cfgpath, lines);
        const std::string bytes = slurp(instpaths.cfgpath);
        openwindow();
        run(c.script);
        EXPECT_EQ(fontcell.width, c.cellw);
        EXPECT_EQ(fontcell.height, c.cellh);
        EXPECT_EQ(winlevel, 1);
        if (c.line5.empty()) {
            EXPECT_EQ(slurp(instpaths.cfgpath), bytes);
            continue;
        }
        const auto cfg = linesof(instpaths.cfgpath);
        ASSERT_EQ(cfg.size(), 6u);
        EXPECT_EQ(cfg[1], lines[1]) << "a long line comes back whole";
        EXPECT_EQ(cfg[4], padto(c.line5, 38));
    }
}

TEST_F(Fontdlg, DefaultTakesTheStartFontAndLeavesTheFile)
{
    openwindow();
    run("ctl 4\nctl 6\nctl 8");
    ASSERT_EQ(fontcell.width, 7);
    const std::string bytes = slurp(instpaths.cfgpath);
    run("ctl 10");
    EXPECT_EQ(fontcell.width, 6);
    EXPECT_EQ(fontcell.height, 15);
    EXPECT_EQ(fonttable.face[static_cast<std::size_t>(fonttable.inuse)], "Arial");
    EXPECT_EQ(slurp(instpaths.cfgpath), bytes);
    normfont();
    EXPECT_EQ(fontcell.width, 6) << "the normal font is the start font again";
}

TEST_F(Fontdlg, MissingConfigurationFileAtOk)
{
    openwindow();
    std::filesystem::remove(instpaths.cfgpath);
    run("ctl 4\nctl 6\nctl 8");
    EXPECT_EQ(fontcell.width, 7);
    EXPECT_EQ(fontcell.height, 17);
    EXPECT_FALSE(std::filesystem::exists(instpaths.cfgpath));
    EXPECT_EQ(starthelp::countlogged("msgbox"), 0);
}

TEST_F(Fontdlg, Picture)
{
    // The sample in Courier 7 x 17, the dialog itself still in Arial 6 x 15.
    openwindow(true);
    run("ctl 4\nctl 6\nsnap font_dialog\nctl 9");
    colourhelp::expectsnap("font_dialog");
}

} // namespace
