#pragma once
// The small controls of the dialogs: arrow buttons, option buttons, check
// boxes with the label on the left (checkbox) or right (checkbox2), and the
// cross of a check box. Each draws one control and registers it in
// ctrltable; what a click means is the dialog's business.

#include <string_view>

// Arrow kinds.
enum Arrowkind : int { kArrowLeft = 1, kArrowRight, kArrowUp, kArrowDown };

// A square raised button with an arrow, registered as entry k (repeating).
void arrowbtn(int x1, int y1, int x2, int y2, int kind, int k);
// A 9-pixel circle at (x, y), a dot when on != 0, the first nchars of label
// xoff pixels to the right; greyed unless enabled == 1. Only the circle and
// its margin are the control.
void optionbtn(int x, int y, std::string_view label, int nchars, int xoff, int on, int enabled, int& lastctl);
// A check box at (x, y) with its label on the left, which is part of the
// control. Leading blanks of the label are dropped and nchars reduced by
// their number.
void checkbox(int x, int y, std::string_view label, int& nchars, int on, int& lastctl);
// The same with the label on the right.
void checkbox2(int x, int y, std::string_view label, int& nchars, int on, int& lastctl);
// Draws (on != 0) or clears the cross in the size x size box at (x, y).
void checkmark(int x, int y, int size, int on);
