#pragma once
// The program's own menu bar and its pull-down menus, and the menus shown as
// button columns, caption columns and pop-up windows.
//
// The workflow controller calls menubar with the main bar (kMainBar) at every
// prompt after setting its stage; menubar draws the bar, tracks the pointer
// through the pull-downs and returns the chosen leaf item, or kEvRedraw (a
// redraw request), kEvResize (a new frame size) or minus a part of the plot's
// position bar (kPlotBarFirst to kPlotBarLast) clicked outside every menu.
// A press on a separator closes the menus and returns the separator's item;
// a press outside every menu returns 0.
// While the window is closed it returns kEvHelp (-1) at once.

#include "gui/codes.hpp"
#include "gui/menutree.hpp"

#include <array>
#include <string_view>

// The position bar under the pattern plot: the plot registers its five parts
// (left arrow, track before the thumb, thumb, track after it, right arrow) as
// the entries after kPlotBar, which also counts the bar's positions; the menu
// tracker and the plot tools find a part by its rectangle alone.
inline constexpr int kPlotBar = 595;
inline constexpr int kPlotBarParts = 5;
inline constexpr int kPlotBarFirst = kPlotBar + 1;
inline constexpr int kPlotBarLast = kPlotBar + kPlotBarParts;
// The part (1 to 5) of the bar whose entry strictly contains (x, y), 0 for none.
int plotbarpart(int x, int y);
// The part a menubar result names, 0 when it is no part of the bar.
constexpr int plotbarpartof(int item) { return item <= -kPlotBarFirst && item >= -kPlotBarLast ? -kPlotBar - item : 0; }

// The open menus: the depth (1 the bar alone, up to 10), per depth the menu,
// its highlighted item, its hit flag, the box of a pull-down, the x of its
// submenu marks and whether the screen under it was saved; the item
// highlighted last, and the armed word (1: moving along the bar opens the
// pull-downs without a click).
struct Menustate {
    static constexpr int kDepth = 10;
    int depth = 1;
    std::array<int, kDepth + 1> menu{};
    std::array<int, kDepth + 1> hilite{};
    std::array<int, kDepth + 1> hit{};
    std::array<std::array<int, 4>, kDepth + 1> box{};
    std::array<int, kDepth + 1> markx{};
    std::array<bool, kDepth + 1> saved{};
    int current = 0;
    int armed = 0;
};
inline Menustate menustate;

void menubar(int menu, int& item);
// The labels of menu on the bar in HighLight, nothing registered.
void menudraw(int menu, int ignored);
// The enabled items of the workflow stage (guisvc.menustage): menusaved,
// then the active column of entries 1 to 600. Stage 0 first disables the
// items of menu (the bar).
void menuenable(int menu);

// The steps of menubar.
void pulldown(int menu, int x, int y, int noreg);
void menutracker(int& menu, int& x, int& y, int& item, int& flag);
void menuhit(int& menu, int x, int y, int& item, int& depth);
int menuwidth(int menu);
void menuclose();
void menucloseto(int depth);

// curmenu as a column of buttons on the current level after lastctl (x < 0:
// each centred in the level), as a column of captions (k 1: Button
// Foreground, else Button HighLight), or as a pop-up window whose item
// comes back as its position in the menu (or -12).
void menucolumn(int x, int y, int& lastctl);
void menucaps(int k, int x, int y);
void captext(int k, int x1, int y1, int x2, std::string_view text);
void popupmenu(int x1, int y1, int x2, int y2, std::string_view title, int& item);

