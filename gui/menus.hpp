#pragma once
// The program's own menu bar: the tree of 20-character item labels, the bar
// with pointer tracking, and the enabling of items by the workflow stage.

#include "gui/menutree.hpp"

#include <string>
#include <string_view>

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
