// The program's own menu bar and its pull-down menus.
//
// Sections, in this order:
//   1. menuenable: the enabled items of every workflow stage
//   2. stand-ins of the bar

#include "gui/menus.hpp"

#include "control/runctl.hpp"
#include "control/workflow.hpp"
#include "engine/rietrefine.hpp"
#include "rietveld/results.hpp"

#include <initializer_list>
#include <string_view>

// ---------------------------------------------------------------------------
// 1. menuenable
// ---------------------------------------------------------------------------

namespace {

// Stage rules: '+' enables, '-' disables, ' ' leaves the item as it is.
// A condition narrows a '+': it only enables when the condition holds and
// leaves the item alone otherwise; Plot Options at stage 2 is enabled after
// a refinement and disabled before it.
enum class Cond { none, winflag1, shortres, corrmatrix, refllists, refined };

struct Stagerule {
    int menu;
    std::initializer_list<std::string_view> labels;
    std::string_view states; // stages 0 to 7
    Cond cond = Cond::none;
};

const Stagerule kStagerules[] = {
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
    {2, {"HardCopy"}, "+       ", Cond::winflag1},
    {2, {"Exit"}, "++++++++"},
    {3, {"Zoom In", "Zoom Out"}, " +++++++"},
    {4, {"Plot Options"}, " - +++++"},
    {4, {"Plot Options"}, "  +     ", Cond::refined},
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
    {11, {"Short Results"}, "  +  +  ", Cond::shortres},
    {11, {"Correlation Matrix"}, "  +  +  ", Cond::corrmatrix},
    {11, {"Reflections List"}, "  + ++  ", Cond::refllists},
    {18, {"|F|", "Intensities", "Corrections"}, "  + ++  ", Cond::refllists},
    {19, {"Preliminary", "Rietveld"}, "     +  "},
};

// The state a rule gives at the stage: 1, 0, or -1 for "unchanged".
int rulestate(const Stagerule& rule, int stage)
{
    const char mark = rule.states[static_cast<std::size_t>(stage)];
    if (mark == '-') return 0;
    if (mark != '+') return -1;
    switch (rule.cond) {
    case Cond::none: return 1;
    case Cond::winflag1: return winflag == 1 ? 1 : -1;
    case Cond::shortres: return resultmenus.shortres == 1 ? 1 : -1;
    case Cond::corrmatrix: return resultmenus.corrmatrix == 1 ? 1 : -1;
    case Cond::refllists: return resultmenus.refllists == 1 ? 1 : -1;
    case Cond::refined: return refinedone != 0 ? 1 : 0;
    }
    return -1;
}

bool isseparator(const std::string& label)
{
    const std::size_t k = label.find_first_not_of(' ');
    return k != std::string::npos && label[k] == '-';
}

} // namespace

void menuenable(int menu)
{
    const int stage = menustage;
    if (stage == 0 && menu >= 1 && menu <= Menutree::kMenus)
        for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i) menusaved[i] = 0;
    if (stage >= 0 && stage <= 7)
        for (const Stagerule& rule : kStagerules) {
            const int state = rulestate(rule, stage);
            if (state < 0) continue;
            for (std::string_view label : rule.labels) {
                const int item = menuitem(label, rule.menu);
                if (item > 0) menusaved[item] = state;
            }
        }
    for (int i = 1; i <= Menutree::kItems; ++i)
        if (isseparator(menutree.label[i])) menusaved[i] = 0;
}

// ---------------------------------------------------------------------------
// 2. stand-ins
// ---------------------------------------------------------------------------

void menubar(int /*menu*/, int& item) { item = -1; }
void menudraw(int, int) {}
