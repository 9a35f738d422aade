// The palette dialog on the fixture palette file (set 2 in use): which
// arrows act, what OK, Save, Cancel, Default and the closing keys leave in
// the palette, in memory and in the file; and its picture.

#include "colourhelp.hpp"

#include "gui/coldlgs.hpp"
#include "gui/palfile.hpp"

#include <gtest/gtest.h>

using colourhelp::baseline;
using colourhelp::indices;
using filehelp::slurp;

namespace {

// Controls: red up 2 / down 3, green 5 / 6, blue 8 / 9, cell k at 10 + k,
// "Palette" n at 26 + n, OK 31, Cancel 32, Save 33, Default 34.
struct Palettedlg : colourhelp::Colours {
    // 99 means that the dialog left status alone, as it does when closed with x. OK gives -13,
    // Cancel -27 and Ctrl-L -12.
    int status = 99;
    // Loads the script before the dialog opens, because palettedlg returns only when the script
    // has closed it.
    void run(const std::string& script)
    {
        platform::loadscript(script);
        palettedlg(status);
    }
};

// The fixture's current channels of base colour k of set s.
std::array<int, 3> channels(int s, int k)
{
    // For set 2 and colour 5 this is 26 + 15 = 41, so the channels are 44, 45, 46. The remainder
    // keeps them between 3 and 62, which leaves room for the small steps of the tests in both
    // directions.
    const int a = (13 * s + 3 * k) % 58;
    return {a + 3, a + 4, a + 5};
}

TEST_F(Palettedlg, ArrowsChangeTheChosenColourFromFiveOn)
{
    struct Case {
        const char* what;
        int red63; // current red of base colour 5 set to 63 in the file first
        std::string script;
        // The net change of colour 5. The first script presses red up three times, but with no
        // cell chosen and on cell 3 it does nothing, so only the last press counts.
        std::array<int, 3> delta;
    } cases[] = {
        {"arrows before a cell and on cell 3, then red up on cell 5", 0, "ctl 2\nctl 13\nctl 2\nctl 15\nctl 2\nctl 31", {1, 0, 0}},
        {"green and blue down", 0, "ctl 15\nctl 6\nctl 9\nctl 9\nctl 31", {0, -1, -2}},
        {"red at 63 does not rise", 63, "ctl 15\nctl 2\nctl 31", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = pal;
        auto ch = channels(2, 5);
        if (c.red63) {
            ch[0] = 63;
            // The first nine columns stay and the three channels after them become 63, 45, 46. The
            // file is changed before the window opens, so the dialog starts from this value.
            lines[baseline(2, 5)] = lines[baseline(2, 5)].substr(0, 9) + colourhelp::i3({63, ch[1], ch[2]});
        }
        colourhelp::writelines(instpaths.palfile, lines);
        restart();
        openwindow();
        const auto before = palnow();
        const auto screen = indices();
        run(c.script);
        EXPECT_EQ(status, -13);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(curscheme, 1);
        EXPECT_EQ(indices(), screen) << "the screen is restored";
        const auto after = palnow();
        const std::array<int, 3> now = {ch[0] + c.delta[0], ch[1] + c.delta[1], ch[2] + c.delta[2]};
        const std::size_t line = baseline(2, 5);
        // In the case with red at 63 the expected line equals the old one, since the arrow has no
        // effect.
        ASSERT_NO_FATAL_FAILURE(colourhelp::expectoneline(
            after, before, line, before[line].substr(0, 9) + colourhelp::i3({now[0], now[1], now[2]})));
        // Base colour 5 (index 4) with its four shades and eight tints.
        std::array<int, 256> want = colschemes.set[2].curpal;
        want[4] = rgbpack(now[0], now[1], now[2]);
        shadepalette(want);
        // The entries of one base colour lie 16 apart: the colour at 4, its shades at 20 to 68,
        // its tints at 84 to 196. The first two tints and the last stand for the eight.
        for (int i : {4, 20, 36, 52, 68, 84, 100, 196})
            EXPECT_EQ(platform::canvas().paletteEntry(i), static_cast<std::uint32_t>(want[static_cast<std::size_t>(i)])) << i;
    }
}

TEST_F(Palettedlg, SavedEditSurvivesASetSwitchAndCancelReadsTheFile)
{
    openwindow();
    const std::string bytes = slurp(instpaths.palfile);
    const auto ch = channels(2, 5);
    // Raises red of cell 5 from 44 to 45, saves, goes to palette 1 and back to palette 2, takes
    // the picture and cancels. The picture must show 45, and after Cancel the value is 44 again.
    run("ctl 15\nctl 2\nctl 33\nctl 27\nctl 28\nsnap palette_switched\nctl 32");
    EXPECT_EQ(status, -27);
    EXPECT_EQ(colset, 2);
    // Cell 5 after the way back to set 2 shows the saved edit.
    const platform::Rgb img = colourhelp::readsnap("palette_switched");
    EXPECT_EQ(colourhelp::rgbat(img, 459, 120), colourhelp::rgb8(rgbpack(ch[0] + 1, ch[1], ch[2])));
    EXPECT_EQ(colschemes.set[2].curpal[4], rgbpack(ch[0], ch[1], ch[2])) << "Cancel read the file back";
    EXPECT_EQ(platform::canvas().paletteEntry(4), static_cast<std::uint32_t>(rgbpack(ch[0], ch[1], ch[2])));
    // Save keeps the edit in memory only; the file is the same before and after.
    EXPECT_EQ(slurp(instpaths.palfile), bytes);
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Palettedlg, DefaultRefreshAndClosingKeys)
{
    struct Case {
        const char* what;
        std::string script;
        int status;
        bool defaults; // the live palette shows the default base colours
    } cases[] = {
        {"Default, then x", "ctl 34\nkey \"x\"", 99, true},
        {"an unsaved edit, then x", "ctl 15\nctl 2\nkey \"x\"", 99, false},
        {"Ctrl-L", "ctl 15\nkey <Ctrl-L>", -12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        colourhelp::writelines(instpaths.palfile, pal);
        openwindow();
        const std::string bytes = slurp(instpaths.palfile);
        // The fixture keeps status between cases, so it is reset; otherwise a case that expects 99
        // could see the status of the one before.
        status = 99;
        run(c.script);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(slurp(instpaths.palfile), bytes);
        const auto& set = colschemes.set[2];
        for (std::size_t k = 0; k < 16; ++k) {
            // The palette array counts from 0 and channels from 1, hence k + 1. Both the unsaved
            // edit and its cell must be back at the values from the file.
            EXPECT_EQ(set.curpal[k], c.defaults ? set.defpal[k] : rgbpack(channels(2, int(k) + 1)[0], channels(2, int(k) + 1)[1],
                                                                          channels(2, int(k) + 1)[2]))
                << k;
            EXPECT_EQ(platform::canvas().paletteEntry(static_cast<int>(k)), static_cast<std::uint32_t>(set.curpal[k])) << k;
        }
    }
}

TEST_F(Palettedlg, FileLostOrDamagedWhileOpen)
{
    struct Case {
        const char* what;
        // Damages the file after the dialog's window is ready; it receives the intact lines and
        // works on a copy where it edits them.
        void (*spoil)(const std::vector<std::string>&);
        std::string script;
        int status;
        const char* boxtext;
    } cases[] = {
        {"file lost, OK", [](const std::vector<std::string>&) { std::filesystem::remove(instpaths.palfile); },
         "ctl 15\nctl 2\nctl 31\nkey <Enter>", -13, "cannot be opened"},
        {"file found read only at its last read, OK", [](const std::vector<std::string>&) { palwritable = 0; },
         "ctl 15\nctl 2\nctl 31\nkey <Enter>", -13, "is read only"},
        {"file lost, Cancel", [](const std::vector<std::string>&) { std::filesystem::remove(instpaths.palfile); },
         "ctl 32\nkey <Enter>", -27, "cannot be opened"},
        {"a letter in line 30, Cancel",
         [](const std::vector<std::string>& l) {
             auto bad = l;
             bad[29][4] = 'x';
             colourhelp::writelines(instpaths.palfile, bad);
         },
         "ctl 32\nkey <Enter>", -27, "line 30"},
        {"cut after line 40, Cancel",
         [](const std::vector<std::string>& l) { colourhelp::writelines(instpaths.palfile, {l.begin(), l.begin() + 40}); },
         "ctl 32\nkey <Enter>", -27, "line 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        colourhelp::writelines(instpaths.palfile, pal);
        openwindow();
        // The file holds 50, 51, 52 for this colour, so the odd value shows later whether the sets
        // were kept or read again.
        colschemes.set[2].curpal[6] = rgbpack(1, 2, 3); // kept in memory only
        const Colschemes inmemory = colschemes;
        const auto screen = indices();
        // Done only after the window has opened, so that the good file is loaded first and the
        // failure meets the dialog itself.
        c.spoil(pal);
        status = 99;
        run(c.script);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(winmode, 1);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(curscheme, 1);
        EXPECT_EQ(indices(), screen);
        // The user must be told both which file is concerned and what is wrong with it, down to
        // the line number for damaged contents.
        EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"BelvoroV.pal", c.boxtext}));
        // With the file lost there is nothing to count, so this concerns the read-only case.
        if (std::filesystem::exists(instpaths.palfile) && c.status == -13) {
            EXPECT_EQ(palnow().size(), 90u) << "nothing written";
        }
        if (c.status == -27) {
            EXPECT_TRUE(colschemes.set == inmemory.set) << "the sets in memory stay";
            EXPECT_EQ(platform::canvas().paletteEntry(6), static_cast<std::uint32_t>(rgbpack(1, 2, 3)))
                << "the screen shows them";
        }
    }
}

TEST_F(Palettedlg, Picture)
{
    openwindow(true);
    // One run gives both pictures, first with no cell chosen and then with cell 5 chosen; they are
    // compared after Cancel has closed the dialog.
    run("snap palette_dialog\nctl 15\nsnap palette_cell5\nctl 32");
    EXPECT_EQ(status, -27);
    colourhelp::expectsnap("palette_dialog");
    colourhelp::expectsnap("palette_cell5");
}

} // namespace
