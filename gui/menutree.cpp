/*
 * Builds the table from which the menus take their labels, widths, offsets and submenus, and looks
 * up items and commands by label. buildtree fills it once during static initialization, first from
 * commands() and then from kTree, with additem widening each menu's range of item numbers as rows
 * arrive. Labels are stored padded with blanks to Menutree::kLabel characters, so the searches pad
 * the wanted name in the same way and compare whole strings. Lookups depend on the ranges as well:
 * a menu is walked from its first item to its last.
 */
#include "gui/menutree.hpp"

#include <algorithm>

namespace {

// One item: its menu, number, label, button width, right offset, submenu.
struct Row {
    int menu;
    int number;
    const char* label;
    int width;
    // Zero means the item is placed from the left; menubar and menudraw only test whether it is
    // zero.
    int offset;
    // Zero marks a leaf, an item that opens no further menu.
    int submenu;
};

// The button rows, columns and pop-ups (the main bar and its pull-downs are
// the program's commands). Labels exactly as the buttons show them, leading
// blanks included: they centre captions in fixed-width buttons.
const Row kTree[] = {
    // Button rows and columns.
    {12, 78, "Function", 74, 0, 0},
    {12, 79, "Add", 48, 0, 0},
    {12, 80, "Delete", 58, 0, 0},
    {12, 81, "Zoom", 42, 0, 0},
    {12, 82, "Apply", 50, 0, 0},
    {12, 83, "OK", 48, 120, 0},
    {12, 84, "Cancel", 58, 68, 0},
    {13, 88, " <<", 42, 172, 0},
    {13, 89, " >>", 42, 120, 0},
    {13, 90, "Cancel", 58, 68, 0},
    {14, 100, "OK", 42, 120, 0},
    {14, 101, "Cancel", 58, 68, 0},
    {15, 102, "More...", 66, 76, 0},
    {16, 103, "Cancel", 58, 68, 0},
    {17, 104, " Up", 45, 172, 0},
    {17, 105, "Down", 45, 120, 0},
    {17, 106, "Cancel", 58, 68, 0},
    {42, 67, "Observed Prof.", 130, 0, 0},
    {42, 68, " Computed Prof.", 130, 0, 0},
    {42, 69, "     Background", 130, 0, 0},
    {42, 70, "Difference Prof", 130, 0, 0},
    {42, 71, "         X Axis", 138, 0, 0},
    {42, 72, "Mark Reflections", 130, 0, 0},
    {42, 73, "Mark Back. Points", 130, 0, 0},
    {42, 74, " Mark Intervals", 130, 0, 0},
    {42, 75, "  OK", 58, 0, 0},
    {42, 76, "Cancel", 58, 0, 0},
    {43, 280, "Zoom Out", 66, 212, 0},
    {43, 281, "OK", 58, 136, 0},
    {43, 282, "Cancel", 58, 68, 0},
    {44, 285, "Delete", 58, 340, 0},
    {44, 286, "Move", 58, 272, 0},
    {44, 287, "Add", 58, 204, 0},
    {44, 288, "OK", 58, 136, 0},
    {44, 289, "Cancel", 58, 68, 0},
    {45, 290, "Subdivide", 82, 336, 0},
    {45, 291, "Polynomial", 98, 244, 0},
    {45, 292, "OK", 58, 136, 0},
    {45, 293, "Cancel", 58, 68, 0},
    {46, 295, "Zoom", 58, 0, 0},
    {46, 296, "Function", 74, 0, 0},
    {46, 297, "Add", 58, 0, 0},
    {46, 298, "Delete", 58, 0, 0},
    {46, 299, "Apply", 58, 0, 0},
    {46, 300, "OK", 58, 142, 0},
    {46, 301, "Cancel", 58, 68, 0},
    {48, 309, "Cancel", 58, 68, 0},
    {50, 314, "Zoom in", 66, 296, 0},
    {50, 315, "Zoom Out", 74, 220, 0},
    {50, 316, "OK", 58, 136, 0},
    {50, 317, "Cancel", 58, 68, 0},
    {80, 427, "Add Pol.", 98, 0, 0},
    {80, 428, "Del. Pol.", 98, 0, 0},
    {80, 429, "Reset", 98, 0, 0},
    {80, 430, "Bonds ON/OFF", 98, 0, 0},
    {80, 431, "About", 58, 190, 0},
    {80, 432, "OK", 42, 120, 0},
    {80, 433, "Cancel", 58, 68, 0},
    {81, 435, "Cancel", 58, 68, 0},
    {82, 437, "Accept", 68, 0, 0},
    {82, 438, "Modify", 68, 0, 0},
    {82, 439, "Discard", 68, 0, 0},
    {83, 442, "", 130, 0, 0},
    {83, 443, "", 130, 0, 0},
    {83, 444, "", 130, 0, 0},
    {83, 445, "", 130, 0, 0},
    {83, 446, "", 130, 0, 0},
    {83, 447, "", 130, 0, 0},
    {83, 448, "", 130, 0, 0},
    {83, 449, "", 58, 0, 0},
    {83, 450, "", 58, 0, 0},
    {190, 600, "Start", 68, 0, 0},
};

std::string padlabel(std::string_view label)
{
    std::string l(label);
    // resize also shortens, so a label longer than kLabel loses its end.
    l.resize(Menutree::kLabel, ' ');
    return l;
}

// A menu's items are consecutive numbers: its first and last item are the
// least and the greatest number of its rows.
void additem(Menutree& t, const Row& r)
{
    const auto n = static_cast<std::size_t>(r.number);
    t.label[n] = padlabel(r.label);
    t.width[n] = r.width;
    t.offset[n] = r.offset;
    t.submenu[n] = r.submenu;
    auto& first = t.first[static_cast<std::size_t>(r.menu)];
    auto& last = t.last[static_cast<std::size_t>(r.menu)];
    // A first of 0 means the menu has no item yet, so item numbers must start at 1. The rows of
    // menu 17 bring its range to 104 to 106, in whatever order they come.
    if (first == 0 || r.number < first) first = r.number;
    last = std::max(last, r.number);
}

Menutree buildtree()
{
    Menutree t;
    for (auto& l : t.label) l.assign(Menutree::kLabel, ' ');
    t.first.fill(0);
    // With first 0 and last -1, a menu without items makes every loop from first to last run zero
    // times.
    t.last.fill(-1);
    for (const Command& c : commands()) additem(t, Row{c.menu, c.item, c.label, c.width, c.offset, c.submenu});
    // These rows come second, so a number also used by a command would take its label and widths
    // from here.
    for (const Row& r : kTree) additem(t, r);
    return t;
}

} // namespace

// The initializer runs before main, so commands() must already work then. Other static
// initializers in the program cannot count on this table being filled.
Menutree menutree = buildtree();

int menuitem(std::string_view name, int menu)
{
    if (menu < 1 || menu > Menutree::kMenus) return 0;
    std::size_t n = name.find_last_not_of(' ');
    n = n == std::string_view::npos ? 0 : n + 1;
    // A name that is too long is refused and not cut, so it cannot match an item by its beginning
    // alone.
    if (n > Menutree::kLabel) return 0;
    std::string padded(name.substr(0, n));
    padded.resize(Menutree::kLabel, ' ');
    // Trailing blanks in name do not matter, but leading ones do: " Up" in menu 17 is not found as
    // "Up". Letter case counts too.
    for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i)
        if (menutree.label[i] == padded) return i;
    return 0;
}

const Command* commandnamed(std::string_view label)
{
    const std::string padded = padlabel(label);
    // Entries without a run function are skipped, so a label shared with one still finds the
    // command that can be run; among several, the first in the table wins.
    for (const Command& c : commands())
        if (c.run != nullptr && padlabel(c.label) == padded) return &c;
    return nullptr;
}
