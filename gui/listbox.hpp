#pragma once
// List boxes: a column of text rows in a sunken box, marked with the mouse,
// scrolled with a vertical bar when there are more rows than fit. Row texts
// belong to the caller: character 1 is the mark (">" marked, blank not),
// characters 2 on are shown. A negative n makes a display-only list of |n|
// rows (no bar, no marking). The list's scroll position is kept in the
// vertical slot of scrollstate, which the caller sets before every call.
//
// k and sbbase are absolute entries of ctrltable; the dialog maps the
// control c reported by getevent to action c - k + 1, which holds when the
// level's entries are numbered from 1.

#include <string>
#include <string_view>
#include <vector>

using Rowtexts = std::vector<std::string>; // row r is element r - 1

// Draws the list box in (x1, y1)-(x2, y2) and registers its rows control k
// (and, when n > nvis, the bar's five controls after it). nvis < 1 is
// computed from the height.
void listbox(int x1, int y1, int x2, int y2, int n, Rowtexts& text, int& roww, int& nvis, int& lastctl,
             int& sbbase, int& first, int& last, int& k);
// One action: 1 a click at pointer height y, 2 row up, 3 page up, 4 thumb
// drag from y, 5 page down, 6 row down. multi == 0 keeps at most one marked
// row, its number in sel (0 none).
void listscroll(int action, int& first, int& last, int nvis, int n, int k, Rowtexts& text, int y, int sbbase,
                int spare, int multi, int& sel);
// Redraws the rows of list control k from row first; returns last.
void listrows(const Rowtexts& text, int first, int n, int& last, int nvis, int k);
// Leading characters of text (at most 80) that fit in w pixels.
int fitlen(std::string_view text, int w);
