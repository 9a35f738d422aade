#pragma once
// The static menu tree: 600 numbered items with 20-character labels, grouped
// into 190 numbered menus of consecutive items. Menu 41 is the main bar with
// its pull-downs below it; other menus are the button rows and columns of the
// dialogs, the plot tools and the structure viewer. An item's number is also
// its entry in ctrltable while its menu is shown.

#include <array>
#include <string>
#include <string_view>

struct Menutree {
    static constexpr int kItems = 600;
    static constexpr int kMenus = 190;
    static constexpr int kLabel = 20;
    // Per item (1-based): blank-padded label (a first non-blank '-' marks a
    // separator), button width in pixels (0 for pull-down items, which are
    // measured), right offset (0: placed left to right) and the submenu it
    // opens (0 for a leaf).
    std::array<std::string, kItems + 1> label;
    std::array<int, kItems + 1> width{};
    std::array<int, kItems + 1> offset{};
    std::array<int, kItems + 1> submenu{};
    // Per menu (1-based): its items are first..last; an empty menu has
    // first 0 and last -1, so that a loop from first to last runs no item.
    std::array<int, kMenus + 1> first{};
    std::array<int, kMenus + 1> last{};
};

// The tree as shipped; the structure viewer fills menu 60 at run time.
extern Menutree menutree;

inline int curmenu = 41; // current menu

// Enabled state of every item between two showings of a menu (all 0 at
// start); while a menu is shown it lives in the active column of ctrltable.
inline std::array<int, Menutree::kItems + 1> menusaved{};

// The first item of menu whose label equals name (trailing blanks of name
// ignored, leading blanks significant), 0 when there is none.
int menuitem(std::string_view name, int menu);
