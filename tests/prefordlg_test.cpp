// The dialog "Preferred Orientations": the candidate rows in the fixed
// font, the search run once per phase chosen, an empty list where the
// search does not run, the closing status and font, and its golden.

#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "records/phasenames.hpp"
#include "dialogs/prefordlg.hpp"
#include "prelim/pofactors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace guiharness;

namespace {

// Controls: 2 the phase choice, 9 the rows (10 to 14 their bar), 15
// "Cancel". The dialog, 350 x 280, is centred on the main window's inner
// area (0, 0)-(720, 459): its choice field is at y 135.
const std::string kCancel = "ctl 15\n";

std::string choose(int r)
{
    const double ch = fontcell.height;
    return "ctl 2\nclick 300 " + std::to_string(static_cast<int>(135 + 21 + 0.2 * ch + (r - 0.5) * 1.4 * ch)) + "\n";
}

std::vector<int> searched;

// Phase 1 has 15 candidates, the first (1, 0, 4) with G 1.2345; phase 2 has
// its planes set already, so the search leaves the list empty.
void fakesearch(int p)
{
    searched.push_back(p);
    if (p != 1) return;
    pocands.count = kMaxPoCands;
    for (int i = 1; i <= kMaxPoCands; ++i) {
        pocands.hkl[static_cast<std::size_t>(i)] = {i == 1 ? 1 : i, 0, i == 1 ? 4 : -1};
        pocands.g[static_cast<std::size_t>(i)] = i == 15 ? 0.5 : 1.2345;
    }
}

int rundialog(std::string (*script)())
{
    phasefiles = Phasefiles{};
    phasefiles.count = 2;
    phasefiles.name[1] = "quartz.pha";
    phasefiles.name[2] = "corundum.pha";
    searched.clear();
    posearch = fakesearch;
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    platform::clearlog();
    platform::loadscript(script());
    int status = 0;
    prefordlg(350, 280, status);
    unsetenv("VARDEL_LOG_TEXT");
    posearch = nullptr;
    return status;
}

} // namespace

TEST(Prefordlg, RowsInTheFixedFont)
{
    const Fontcell before = [] {
        openmain();
        return fontcell;
    }();
    EXPECT_EQ(rundialog([] { return kCancel; }), 15) << "the status is the number of Cancel";
    EXPECT_EQ(searched, std::vector<int>{1});
    EXPECT_EQ(porow(1), "     1   0   4       1.2345");
    EXPECT_EQ(porow(15), "    15   0  -1       0.5000");
    EXPECT_TRUE(logged("\"        Plane           G\""));
    EXPECT_TRUE(logged("\"     Plane            G\""));
    EXPECT_TRUE(logged("\"    1   0   4       1.2345\""));
    EXPECT_EQ(fontcell.width, before.width);
    EXPECT_EQ(fontcell.height, before.height);
    EXPECT_EQ(winlevel, 1);
}

TEST(Prefordlg, SearchOncePerPhaseChosen)
{
    rundialog([] { return choose(1) + choose(2) + choose(2) + kCancel; });
    EXPECT_EQ(searched, (std::vector<int>{1, 2})) << "the phase shown is not searched again";
    EXPECT_EQ(pocands.count, 0) << "phase 2's planes are set: an empty list";
}

TEST(Prefordlg, Golden)
{
    rundialog([] { return std::string("snap dialog_prefor\n") + kCancel; });
    expectdlgsnap("dialog_prefor");
    phasefiles = Phasefiles{};
    pocands = Pocands{};
}
