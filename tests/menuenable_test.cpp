// The enabled menu items of every workflow stage.

#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "gui/guisvc.hpp"
#include "rietveld/rietrefine.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "records/results.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    resultflags = c.results;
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
    resultflags = Resultflags{};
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

// Every item of the stage table at every stage, with the conditions met
// and not met: "+" enables, "-" disables, a blank leaves the item as it
// was; at stage 0 the items of the bar start disabled. W: only when
// winflag is 1; S, C, R: only with the short results, the correlation
// matrix or the reflection lists available.
TEST(Menuenable, EveryItemAtEveryStage)
{
    struct Row {
        int menu;
        std::vector<const char*> labels;
        const char* stages; // 0 to 7
        char cond = ' ';
    };
    const Row table[] = {
        {41, {"File"}, "++++++++"},
        {41, {"Continue", "Zoom", "Tools"}, "-+++++++"},
        {41, {"Pattern"}, "-+-+--+-"},
        {41, {"Parameters"}, "--+-++--"},
        {41, {"Refinement"}, "-----+--"},
        {41, {"Results"}, "- + ++  "},
        {41, {"Restart"}, "-   -+--"},
        {41, {"Help"}, "++      "},
        {2, {"New", "Load", "Old Project"}, "++      "},
        {2, {"Save", "Restore"}, "  --++--"},
        {2, {"Data Bank"}, "+-      "},
        {2, {"HardCopy"}, "+       ", 'W'},
        {2, {"Exit"}, "++++++++"},
        {3, {"Zoom In", "Zoom Out"}, " +++++++"},
        {4, {"Plot Options"}, " -++++++"},
        {4, {"Info"}, " +++++++"},
        {9, {"HKL"}, " +++++++"},
        {9, {"FWHM", "Mixing Par."}, " -++++++"},
        {4, {"Presentation"}, " ++  +  "},
        {10, {"Drawing Colors", "Color Palette", "Windows Colors", "Fonts", "Window Size"}, " ++  +  "},
        {4, {"Find P.O."}, " -  ++  "},
        {4, {"Le Bail"}, " -+-++--"},
        {5, {"2-Theta Range"}, " + -- --"},
        {5, {"Single"}, " - -- ++"},
        {5, {"Background"}, " --++---"},
        {6, {"Global", "Phase Dependent", "Restrictions"}, "  + ++  "},
        {7, {"Contents", "About"}, "++      "},
        {8, {"Add Phase", "Delete Phase", "Edit", "Icsd", "Cambridge"}, "+       "},
        {11, {"Output File", "Dist. & Angles"}, "  + ++  "},
        {11, {"Short Results"}, "  +  +  ", 'S'},
        {11, {"Correlation Matrix"}, "  +  +  ", 'C'},
        {11, {"Reflections List"}, "  + ++  ", 'R'},
        {18, {"|F|", "Intensities", "Corrections"}, "  + ++  ", 'R'},
        {19, {"Preliminary", "Rietveld"}, "     +  "},
    };
    for (const bool met : {true, false}) {
        for (int stage = 0; stage <= 7; ++stage) {
            menusaved.fill(kUnchanged);
            menustage = stage;
            refinedone = 1;
            resultflags = met ? Resultflags{1, 1, 1} : Resultflags{};
            winflag = met ? 1 : -1;
            menuenable(41);
            for (const Row& r : table)
                for (const char* label : r.labels) {
                    const char mark = r.stages[stage];
                    int want = mark == '+' ? 1 : mark == '-' ? 0 : kUnchanged;
                    if (want == 1 && r.cond != ' ' && !met) want = kUnchanged;
                    if (want == kUnchanged && stage == 0 && r.menu == 41) want = 0;
                    EXPECT_EQ(menusaved[menuitem(label, r.menu)], want)
                        << label << " at stage " << stage << (met ? "" : ", conditions not met");
                }
        }
    }
    winflag = 1;
    refinedone = 0;
    resultflags = Resultflags{};
}

// The rules read the program's state only through the questions the
// application answers (the service table): a stand-in stage and conditions
// decide alone, whatever the workflow's own words say.
TEST(Menuenable, RulesAskTheInstalledStageAndConditions)
{
    menustage = 0;
    refinedone = 0;
    resultflags = Resultflags{};
    guisvc.menustage = [] { return 2; };
    guisvc.menucond = [](Menucond c) { return c == Menucond::refined || c == Menucond::corrmatrix; };
    menusaved.fill(kUnchanged);
    menuenable(41);
    guisvcreset();
    EXPECT_EQ(menusaved[menuitem("Plot Options", 4)], 1) << "refined at stage 2";
    EXPECT_EQ(menusaved[menuitem("Correlation Matrix", 11)], 1);
    EXPECT_EQ(menusaved[menuitem("Short Results", 11)], kUnchanged);
    EXPECT_EQ(menusaved[menuitem("Parameters", 41)], 1) << "stage 2, not the workflow's 0";
}

// The command table against the tree the user sees: at every stage, with
// the conditions met, every leaf of an enabled pull-down chain names the
// command that runs it, and every command that runs something is such a
// leaf at some stage. Separators and pull-down openers run nothing.
TEST(Commands, EveryVisibleLeafRunsItsCommandAndEveryCommandIsALeaf)
{
    std::vector<int> reached(Menutree::kItems + 1, 0);
    for (int stage = 0; stage <= 7; ++stage) {
        menusaved.fill(0);
        menustage = stage;
        refinedone = 1;
        resultflags = Resultflags{1, 1, 1};
        winflag = 1;
        menuenable(kMainBar);
        // The menus open at this stage: the bar, then every submenu of an
        // enabled item of an open menu.
        std::vector<int> open{kMainBar};
        for (std::size_t k = 0; k < open.size(); ++k)
            for (int i = menutree.first[open[k]]; i <= menutree.last[open[k]]; ++i) {
                const std::string_view label = menutree.label[i];
                const Command* c = commandnamed(label);
                SCOPED_TRACE(std::string(label) + " at stage " + std::to_string(stage));
                if (menutree.submenu[i] != 0) {
                    EXPECT_EQ(c, nullptr) << "an opener runs no command";
                    if (menusaved[i] == 1) open.push_back(menutree.submenu[i]);
                } else if (label.find_first_not_of(" -") == std::string_view::npos) {
                    EXPECT_EQ(c, nullptr) << "a separator runs no command";
                } else if (c == nullptr) {
                    ADD_FAILURE() << "a leaf without a command";
                } else {
                    EXPECT_EQ(c->item, i);
                    if (menusaved[i] == 1) reached[static_cast<std::size_t>(i)] = 1;
                }
            }
    }
    for (const Command& c : commands())
        if (c.run != nullptr) {
            EXPECT_EQ(reached[static_cast<std::size_t>(c.item)], 1) << c.label << " is never shown enabled";
        }
    winflag = 1;
    refinedone = 0;
    resultflags = Resultflags{};
}
