#pragma once
// Choice lists: a drop-down field in a dialog (choicelist) and the small
// modal dialog "Make your choice ..." with one option button per text
// (choicedlg). Choice texts are like list rows: character 1 a mark,
// characters 2 on shown.

#include "gui/listbox.hpp"

#include <array>

// What a drop-down field needs between being drawn and being opened, for
// up to 10 fields at a time; the caller sets slot before each call.
struct Choiceslots {
    static constexpr int kSlots = 10;
    int slot = 1;
    std::array<int, kSlots + 1> x1{}, y1{}, x2{};
    std::array<int, kSlots + 1> n{}, nvis{};
    std::array<int, kSlots + 1> arrow{};  // the field's arrow control
    std::array<int, kSlots + 1> chosen{}; // the item chosen last
};
inline Choiceslots choiceslots;

// Mode 1 draws the closed field (x1, y1)-(x2, ...) showing item -sel (or
// item 1, sel then 1) and advances lastctl by 7: the arrow control and six
// numbers kept for the opened list. Mode 2 opens the list under the field
// (when getevent reports its arrow) and waits for a choice: a row click sets
// sel, anything else closes the list leaving sel unchanged; krows receives
// the list's rows control. The arrow is an absolute entry of ctrltable:
// the dialog's level must be numbered from 1.
void choicelist(int x1, int y1, int x2, int& n, Rowtexts& text, int& nvis, int& lastctl, int& sel, int& krows,
                int mode);
