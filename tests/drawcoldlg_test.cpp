// The drawing-colour dialogs of the pattern plot (three phases) and of the
// structure drawing (three species, two peaks) and the colour pick, on the
// fixture palette file (set 2 in use); and their pictures.

#include "colourhelp.hpp"

#include "gui/coldlgs.hpp"
#include "viewer/scene.hpp"
#include "viewer/viewloop.hpp"

#include <gtest/gtest.h>

using colourhelp::colourline;
using filehelp::slurp;

namespace {

// Controls of both: item up 3 / down 4, the cell of colour index c at
// 5 + c, "Palette" n at 20 + n, OK 25, Cancel 26, Save 27, Default 28.
std::vector<std::string> plotnames()
{
    std::vector<std::string> n{"Observed Prof.",   " Computed Prof.", "     Background", "Difference Prof",
                               "         X Axis",  "Mark Reflections", "Mark Back. Points", " Mark Intervals",
                               "Phase #  1",       "Phase #  2",       "Phase #  3"};
    // The 11 real names are filled up to 20 items, where "~" marks an item that the arrows pass
    // over.
    n.resize(20, "~");
    return n;
}

// Runs the pattern plot's colour dialog on the palette fixture. Status starts at 99, a value none
// of the tests expects, so a dialog that sets nothing is noticed.
struct Drawcoldlg : colourhelp::Colours {
    int status = 99;
    void run(const std::string& script)
    {
        platform::loadscript(script);
        // The whole window is kept before the dialog opens; the tests compare the screen
        // afterwards to see that it came back.
        keepimage(0, 0, graphwin.width, graphwin.height, 1);
        drawcoldlg(240, 140, 600, 380, plotnames(), status);
    }
};

TEST_F(Drawcoldlg, ArrowsSkipTheUnusedItems)
{
    openwindow();
    // One step down from the first item lands on the last used one, and one step up wraps to the
    // first again.
    run("ctl 4\nexpect-log \"Phase #  3\"\nctl 3\nexpect-log \"Observed Prof.\"\nkey <Ctrl-L>");
    EXPECT_EQ(status, -12);
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Drawcoldlg, CellsOkDefaultAndCancel)
{
    // Controls 5 and 8 are the cells of indices 0 and 3. Each is refused with a beep and leaves
    // the colour alone. Control 10 is index 5, which is accepted.
    struct Case {
        const char* what;
        std::string script;
        int status;
        int item1;    // drawing colour 1 in use afterwards (-1: as in the file)
        int beeps;
        bool written;
    } cases[] = {
        {"cells of indices 0 and 3", "ctl 5\nctl 8\nkey <Ctrl-L>", -12, -1, 2, false},
        {"index 5 for item 1, OK", "ctl 10\nctl 25", -13, 5, 0, true},
        {"DEFAULT, then CANCEL", "ctl 28\nctl 26", -27, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // The OK case rewrites the palette file, so each case starts from the fixture's lines
        // again.
        colourhelp::writelines(instpaths.palfile, pal);
        openwindow();
        // Read after openwindow() and before the dialog, this is the value that drawing colour 1
        // must have again when nothing was accepted.
        const int filecolour = colschemes.set[2].curdraw[1];
        const auto before = palnow();
        const auto screen = colourhelp::indices();
        run(c.script);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(plotcolours[1], c.item1 < 0 ? filecolour : c.item1);
        EXPECT_EQ(starthelp::countlogged("beep 100 100"), c.beeps);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(colourhelp::indices(), screen) << "the kept image is back";
        const auto after = palnow();
        // Without OK the file must be the same line for line, even after Default had changed the
        // colours in the dialog.
        if (!c.written) {
            EXPECT_EQ(after, before);
            continue;
        }
        const std::size_t line = colourline(2, 2);
        // Colours take three columns each, so item 1 is the first three characters and the rest of
        // the line must stay. A fatal failure inside the helper returns only from the helper,
        // hence the wrapper.
        ASSERT_NO_FATAL_FAILURE(colourhelp::expectoneline(after, before, line, "  5" + before[line].substr(3)));
    }
}

TEST_F(Drawcoldlg, FileLostAtOkKeepsTheWindow)
{
    openwindow();
    const auto screen = colourhelp::indices();
    std::filesystem::remove(instpaths.palfile);
    // The last key answers the warning box that appears because the palette file is gone.
    run("ctl 10\nctl 25\nkey <Enter>");
    EXPECT_EQ(status, -13);
    EXPECT_EQ(plotcolours[1], 5) << "the new colours stay in use";
    EXPECT_EQ(winmode, 1);
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(colourhelp::indices(), screen);
    EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"cannot be opened"}));
    // A failed save must not leave a new, partial file behind.
    EXPECT_FALSE(std::filesystem::exists(instpaths.palfile));
}

TEST_F(Drawcoldlg, Picture)
{
    openwindow(true);
    run("snap drawcolours_dialog\nctl 26");
    colourhelp::expectsnap("drawcolours_dialog");
}

// The structure on view: species Si, O and Na, four atoms and two peaks.
struct Molcoldlg : colourhelp::Colours {
    int status = 99;
    void SetUp() override
    {
        Colours::SetUp();
        vspecies = Vspecies{};
        vspecies.count = 3;
        vspecies.sym[1] = "Si";
        vspecies.sym[2] = "O ";
        vspecies.sym[3] = "Na";
        viewatoms.ndisp = 4;
        viewatoms.npeak = 2;
        // Entries 1 to 4 are the atoms and 5 and 6 the peaks behind them. All start with colour 4,
        // so a recoloured group stands out.
        for (int i = 1; i <= 6; ++i) viewatoms.at(i).colour = 4;
    }
    void TearDown() override
    {
        // The species and atom tables are global and are emptied for the tests that follow.
        vspecies = Vspecies{};
        viewatoms.ndisp = viewatoms.npeak = 0;
        Colours::TearDown();
    }
    void run(const std::string& script)
    {
        platform::loadscript(script);
        molcoldlg(status);
    }
};

TEST_F(Molcoldlg, ItemsPeaksOkAndRefresh)
{
    openwindow();
    // The arrows start at the first species: two steps up reach the third, Na, and one more leaves
    // the species for the ghost atoms.
    run("ctl 3\nctl 3\nexpect-log \"Specie: Na\"\nctl 3\nexpect-log \"Ghost atoms\"\nkey <Ctrl-L>");
    EXPECT_EQ(status, -12);
    EXPECT_EQ(winlevel, 1);

    const auto before = palnow();
    // Control 12 is the cell of index 7, since cells begin at control 5. OK then stores 7 as
    // drawing colour 12 and gives it to the peaks as well.
    run("ctl 4\nctl 4\nexpect-log \"Cell edges\"\nctl 12\nctl 25");
    EXPECT_EQ(status, -13);
    EXPECT_EQ(plotcolours[12], 7);
    // The atoms keep 4, because the item changed here is not that of a species.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(viewatoms.at(i).colour, 4) << "atom " << i;
    for (int i = 5; i <= 6; ++i) EXPECT_EQ(viewatoms.at(i).colour, 7) << "peak " << i;
    const auto after = palnow();
    // Drawing colour 12 starts at column 3 * (12 - 1) = 33 of the palette line, so the new "  7"
    // replaces columns 33 to 35 and nothing else.
    const std::size_t line = colourline(2, 2);
    const std::string& was = before[line];
    ASSERT_NO_FATAL_FAILURE(
        colourhelp::expectoneline(after, before, line, was.substr(0, 33) + "  7" + was.substr(36)));
}

TEST_F(Molcoldlg, Picture)
{
    openwindow(true);
    run("snap molcolours_dialog\nctl 26");
    EXPECT_EQ(status, -27);
    colourhelp::expectsnap("molcolours_dialog");
}

struct Pickcolour : colourhelp::Colours {};

// The cell of index c is control 2 + c here, followed by OK 18, Cancel 19 and Reset 20. Cancel
// returns colour -1; Reset drops the chosen 5, returns the starting 6 and sets reset to 1.
TEST_F(Pickcolour, Buttons)
{
    struct Case {
        const char* what;
        std::string script;
        int colour, reset, beeps;
    } cases[] = {
        {"OK with no cell chosen", "ctl 18", 6, 0, 0},
        {"cell of index 5, OK", "ctl 7\nctl 18", 5, 0, 0},
        {"cells of indices 0 and 3, OK", "ctl 2\nctl 5\nctl 18", 6, 0, 2},
        {"Cancel", "ctl 7\nctl 19", -1, 0, 0},
        {"Reset", "ctl 7\nctl 20", 6, 1, 0},
    };
    openwindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window stays open over all cases, so the log is cleared for each or the beeps would
        // add up.
        platform::clearlog();
        const auto screen = colourhelp::indices();
        platform::loadscript(c.script);
        // Reset starts at 7 so that both a returned 0 and a returned 1 show that the call set it.
        int x2 = 0, y2 = 0, colour = 6, reset = 7;
        pickcolour(240, 140, x2, y2, colour, reset);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(reset, c.reset);
        // The far corner is computed from the cell grid: 240 + 10 + 216 + 40 = 506 across and 140
        // + 10 + 20 + 144 + 15 = 329 down.
        EXPECT_EQ(x2, 240 + 10 + 9 * 24 + 40);
        EXPECT_EQ(y2, 140 + 10 + 20 + 6 * 24 + 15);
        EXPECT_EQ(starthelp::countlogged("beep 100 100"), c.beeps);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(colourhelp::indices(), screen);
    }
}

TEST_F(Pickcolour, Picture)
{
    openwindow(true);
    // Index 5 is chosen before the picture, so the golden image shows a marked cell.
    platform::loadscript("ctl 7\nsnap pickcolour_dialog\nctl 19");
    int x2 = 0, y2 = 0, colour = 6, reset = 0;
    pickcolour(240, 140, x2, y2, colour, reset);
    colourhelp::expectsnap("pickcolour_dialog");
}

} // namespace
