#pragma once
// The static menu tree: 600 numbered items with 20-character labels, grouped
// into 190 numbered menus of consecutive items. Menu 41 is the main bar with
// its pull-downs below it, built from the program's command table; other
// menus are the button rows and columns of the dialogs, the plot tools and
// the structure viewer. An item's number is also its entry in ctrltable
// while its menu is shown.

#include <array>
#include <span>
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

// Menus of the shipped tree that code shows or selects by number.
enum Menuid : int {
    kMenuOkCancel = 14,   // buttons OK and Cancel
    kMenuMore = 15,       // the button More...
    kMenuCancel = 16,     // the button Cancel alone
    kMainBar = 41,        // the bar of the main window
    kMenuCurves = 42,     // the plot options' curve captions, OK and Cancel
    kMenuColours = 60,    // current while a colour dialog is up
    kMenuWindowSize = 61, // current while the window size is set
};

// The buttons of an OK and Cancel row, as the event wait returns them.
enum Okcancel : int { kBtnOk = 1, kBtnCancel = 2 };

// The conditions that narrow a stage rule of a command: the window's start
// (winflag 1, the toolkit's own word) and the program's state, which the
// application answers through guisvc.menucond: short results, the
// correlation matrix and the reflection lists exist, a refinement has run.
enum class Menucond { none, winflag1, shortres, corrmatrix, refllists, refined };

// What the workflow controller does once a command has run: draw the stage
// again, show its prompt again, wait on the bar again, or return to the step.
enum class Cmdnext { redraw, prompt, wait, leave };

// The controller's words a command reads and writes: the stage and prompt
// step of the wait, the wait flag (-1 after Exit) and the action code.
struct Cmdcall {
    int stage;
    int step;
    int& waitflag;
    int& action;
};

// One item of the main menu tree (the bar, menu 41, and the pull-downs below
// it): its menu and number, its label, the submenu it opens (0 for a leaf),
// its state at the workflow stages 0 to 7 ('+' enabled, '-' disabled, '?'
// enabled while cond holds, ' ' left as it was) and the routine a leaf runs
// (none for a submenu or a separator). Width and offset are the button
// geometry, as for the other items.
struct Command {
    int menu;
    int item;
    const char* label;
    int submenu;
    std::string_view stages;
    Cmdnext (*run)(Cmdcall&);
    Menucond cond = Menucond::none;
    int width = 0;
    int offset = 0;
};

// The program's commands (app/workflow.cpp); the menu tree, the enabled
// items of each stage and the controller's dispatch are built from them.
std::span<const Command> commands();

// The command with a routine whose label is label (trailing blanks ignored),
// nullptr when there is none: the workflow identifies a chosen item by it.
const Command* commandnamed(std::string_view label);

// The tree as shipped; the structure viewer fills menu 60 at run time.
extern Menutree menutree;

inline int curmenu = kMainBar; // current menu

// Enabled state of every item between two showings of a menu (all 0 at
// start); while a menu is shown it lives in the active column of ctrltable.
inline std::array<int, Menutree::kItems + 1> menusaved{};

// The first item of menu whose label equals name (trailing blanks of name
// ignored, leading blanks significant), 0 when there is none.
int menuitem(std::string_view name, int menu);
