// The enabled menu items of every workflow stage.

#include "control/runctl.hpp"
#include "control/workflow.hpp"
#include "engine/rietrefine.hpp"
#include "gui/menus.hpp"
#include "rietveld/results.hpp"

#include <gtest/gtest.h>

namespace {

constexpr int kUnchanged = 7; // a state menuenable never writes

struct Enablecase {
    int stage;
    int menu;
    const char* label;
    int expected; // 1, 0 or kUnchanged
    int refined = 0;
    Resultflags results = {};
    int flag = 1; // winflag
};

int stateafter(const Enablecase& c)
{
    menusaved.fill(kUnchanged);
    menustage = c.stage;
    refinedone = c.refined;
    resultmenus = c.results;
    winflag = c.flag;
    menuenable(41);
    return menusaved[menuitem(c.label, c.menu)];
}

} // namespace

TEST(Menuenable, StagesEnableAndDisableTheirItems)
{
    const Resultflags all{1, 1, 1};
    const Enablecase cases[] = {
        // Stage 0: the bar is disabled first, File and Help come back.
        {0, 41, "File", 1},
        {0, 41, "Continue", 0},
        {0, 41, "Results", 0},
        {0, 41, "Help", 1},
        {0, 2, "New", 1},
        {0, 2, "Data Bank", 1},
        {0, 8, "Cambridge", 1},
        {0, 2, "HardCopy", 1},
        {0, 2, "HardCopy", kUnchanged, 0, {}, -1}, // only an interactive start
        {0, 2, "Save", kUnchanged},
        {0, 7, "About", 1},
        // Stage 1: the 2-theta range prompt.
        {1, 41, "Continue", 1},
        {1, 41, "Pattern", 1},
        {1, 41, "Parameters", 0},
        {1, 41, "Results", kUnchanged},
        {1, 2, "Data Bank", 0},
        {1, 4, "Plot Options", 0},
        {1, 9, "FWHM", 0},
        {1, 10, "Fonts", 1},
        {1, 5, "2-Theta Range", 1},
        {1, 5, "Background", 0},
        // Stage 2: starting parameters; Plot Options only after a refinement.
        {2, 4, "Plot Options", 0},
        {2, 4, "Plot Options", 1, 1},
        {2, 2, "Save", 0},
        {2, 11, "Short Results", kUnchanged},
        {2, 11, "Short Results", 1, 0, {1, 0, 0}},
        {2, 11, "Correlation Matrix", kUnchanged, 0, {1, 0, 1}},
        {2, 18, "Intensities", 1, 0, {0, 0, 1}},
        {2, 6, "Restrictions", 1},
        // Stage 3: background.
        {3, 41, "Pattern", 1},
        {3, 5, "Background", 1},
        {3, 4, "Le Bail", 0},
        {3, 10, "Fonts", kUnchanged},
        // Stage 4: Background enabled inside a disabled Pattern.
        {4, 41, "Pattern", 0},
        {4, 5, "Background", 1},
        {4, 11, "Reflections List", 1, 0, all},
        {4, 41, "Restart", 0},
        // Stage 5: refinement strategy.
        {5, 41, "Refinement", 1},
        {5, 41, "Restart", 1},
        {5, 19, "Rietveld", 1},
        {5, 4, "Find P.O.", 1},
        {5, 11, "Correlation Matrix", 1, 0, all},
        {5, 5, "Background", 0},
        // Stages 6 and 7: single peaks.
        {6, 5, "Single", 1},
        {6, 41, "Pattern", 1},
        {7, 41, "Pattern", 0},
        {7, 5, "Single", 1},
        {7, 2, "Exit", 1},
    };
    for (const Enablecase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " at stage " + std::to_string(c.stage));
        EXPECT_EQ(stateafter(c), c.expected);
    }
    winflag = 1;
    refinedone = 0;
    resultmenus = Resultflags{};
}

TEST(Menuenable, SeparatorsNeverEnabledAndOtherMenusKept)
{
    menusaved.fill(1);
    menustage = 5;
    menuenable(41);
    for (int item : {18, 29, 41, 46, 57}) EXPECT_EQ(menusaved[item], 0) << item;
    // Button menus are no stage's business.
    EXPECT_EQ(menusaved[menuitem("Cancel", 14)], 1);
    EXPECT_EQ(menusaved[menuitem("Zoom in", 50)], 1);
}
