// The window colours dialog on the fixture palette file (set 2 in use):
// the element arrows, an edit shown in the example window only, Save, OK,
// Default with Cancel, and a set switch; and its picture.

#include "colourhelp.hpp"

#include "gui/coldlgs.hpp"
#include "gui/levels.hpp"

#include <gtest/gtest.h>

using colourhelp::colourline;
using filehelp::slurp;

namespace {

// Controls: element up 3 / down 4, cell k at 4 + k, "Main window" 21,
// "Dialog window" 22, "Palette" n at 22 + n, OK 27, Cancel 28, Save 29,
// Default 30. Element 6 (Title Background) is five steps up from 1.
const std::string kElement6 = "ctl 3\nctl 3\nctl 3\nctl 3\nctl 3\n";

struct Wincoldlg : colourhelp::Colours {
    int status = 99;
    void run(const std::string& script)
    {
        platform::loadscript(script);
        wincoldlg(status);
    }
};

TEST_F(Wincoldlg, ElementArrowsWrapAndShowTheNames)
{
    openwindow();
    run("ctl 4\nexpect-log \"Button Foreground\"\nctl 3\nexpect-log \"HighLight\"\nctl 3\n"
        "expect-log \"Normal\"\nctl 4\nctl 4\nexpect-log \"Button Foreground\"\nkey <Ctrl-L>");
    EXPECT_EQ(status, -12);
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Wincoldlg, EditShowsInTheExampleOnly)
{
    openwindow();
    const auto live = winscheme;
    const std::string probe = "expect-pixel 300 343 9\nexpect-pixel 500 48 " + std::to_string(live[2][6]) + "\n";
    run(kElement6 + "ctl 14\n" + probe + "key \"x\"");
    EXPECT_EQ(status, -120);
    EXPECT_EQ(winscheme[1], live[1]);
    EXPECT_EQ(winscheme[2], live[2]);
}

TEST_F(Wincoldlg, SaveOkDefaultCancelAndSetSwitch)
{
    struct Case {
        const char* what;
        std::string script;
        int status;
        int live;     // dialog Title Background in use afterwards (-1: as in the file)
        int stored;   // the same in colschemes (-1: as in the file)
        bool written; // lines +5 and +6 of set 2 rewritten
    } cases[] = {
        {"Save", kElement6 + "ctl 14\nctl 29\nkey \"x\"", -120, 9, 9, false},
        {"OK", kElement6 + "ctl 14\nctl 27", -13, 9, 9, true},
        {"Default, then Cancel", "ctl 30\nctl 28", 27, -1, -1, false},
        {"an edit lost by a set switch", kElement6 + "ctl 14\nctl 23\nctl 24\nctl 29\nkey \"x\"", -120, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        colourhelp::writelines(instpaths.palfile, pal);
        openwindow();
        const int filecolour = colschemes.set[2].curdialog[6];
        const auto before = palnow();
        run(c.script);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(colset, 2);
        EXPECT_EQ(winscheme[2][6], c.live < 0 ? filecolour : c.live);
        EXPECT_EQ(colschemes.set[2].curdialog[6], c.stored < 0 ? filecolour : c.stored);
        const auto after = palnow();
        if (!c.written) {
            EXPECT_EQ(after, before);
            continue;
        }
        const std::size_t line = colourline(2, 6);
        const std::string& was = before[line];
        ASSERT_NO_FATAL_FAILURE(
            colourhelp::expectoneline(after, before, line, was.substr(0, 15) + "  9" + was.substr(18)));
        EXPECT_EQ(winlevel, 1);
    }
}

TEST_F(Wincoldlg, DefaultChangesTheLiveSchemesAtOnce)
{
    openwindow();
    const int def = colschemes.set[2].defdialog[6], cur = colschemes.set[2].curdialog[6];
    ASSERT_NE(def, cur);
    run("ctl 30\nexpect-pixel 300 343 " + std::to_string(def) + "\nctl 28");
    EXPECT_EQ(winscheme[2][6], cur) << "Cancel brings the file's colours back";
}

TEST_F(Wincoldlg, FileLostAtCancelKeepsTheWindow)
{
    openwindow();
    const auto live = winscheme;
    const auto screen = colourhelp::indices();
    std::filesystem::remove(instpaths.palfile);
    run(kElement6 + "ctl 14\nctl 28\nkey <Enter>");
    EXPECT_EQ(status, 27);
    EXPECT_EQ(winscheme[1], live[1]) << "the colours in memory are shown";
    EXPECT_EQ(winscheme[2], live[2]);
    EXPECT_EQ(winmode, 1);
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(colourhelp::indices(), screen);
    EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"cannot be opened"}));
}

TEST_F(Wincoldlg, Picture)
{
    openwindow(true);
    run("snap wincolours_dialog\nctl 28");
    colourhelp::expectsnap("wincolours_dialog");
}

} // namespace
