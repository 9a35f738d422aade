#pragma once
// The program's own menu bar: the tree of 20-character item labels, the bar
// with pointer tracking, and the enabling of items by the workflow stage.

#include <string>
#include <string_view>
#include <vector>

// Menu 41 is the main bar, 2 to 19 its pull-downs, 42 the plot-option curves.
struct Menutree {
    static constexpr int kMenus = 42;
    std::vector<std::string> labels[kMenus + 1];  // 20-character labels per menu
    std::vector<int> enabled[kMenus + 1];         // 1 when the item is enabled
};
inline Menutree menutree;
inline int curmenu = 41;  // current menu
inline int menutrack = 0; // pointer-tracking mode of the menu system

// Tracks the pointer on menu and returns the chosen item in item, or a
// negative event: -1 while the window is closed, -12 refresh, -(595 + p) a
// click on position p of the plot's position bar.
void menubar(int menu, int& item);
void menudraw(int menu, int ignored);
// Sets the enabled flags of the menu items from menustage.
void menuenable();

// Drag of the plot window along the pattern (kind 2): position p of npos
// positions, share of the whole range shown; value receives the new start.
void slider(int kind, int position, int npos, double share, double& value);
