#pragma once
// Small drawing routines over Graphs that every screen uses: boxes, bevelled
// boxes, labels and text widths, and the two fast line drawers of the plot
// curves and the structure bonds. Colours come from the window elements of
// the scheme in use (winscheme[curscheme]). setclip, cleararea, drawline and
// gbeep are declared with Graphs in gui/gwin.hpp.

#include <span>
#include <string_view>

// Rectangle with ordered corners, border c1 and inside c2 (c2 < 0: border
// only); nothing unless both width and height are at least 1.
void fillbox(int x1, int y1, int x2, int y2, int c1, int c2);
// Three-dimensional box: light top and left, dark bottom and right (the
// reverse when pressed > 0); face Normal, or Body Background when body != 0.
void bevelbox(int x1, int y1, int x2, int y2, int pressed, int body);
// n characters of text (n < 1: without trailing blanks) at (x, y) in the Body
// Foreground colour; with box != 0 on a Body Background box of its width.
void textlabel(std::string_view text, int n, int x, int y, int box);
// Width in pixels of text without trailing blanks, in the current font.
int textwidth(std::string_view text);
// Width of the first n characters (n = 0: all without trailing blanks), at most 128.
int textwidthn(std::string_view text, int n);
// n characters of text in colour col at (x + 2 + the plot's x origin, y).
void origintext(std::string_view text, int n, int x, int y, int col);
// Lines through the points n1 to n2 of x and y (x[k], y[k] is point k) in col.
void polylinexy(int n1, int n2, int col, std::span<const int> x, std::span<const int> y);
// For i = 1 to n: a line from point a to point b in ca[i], then on to point c in cb[i].
void drawsegs(std::span<const int> xa, std::span<const int> ya, std::span<const int> xb, std::span<const int> yb,
              std::span<const int> xc, std::span<const int> yc, std::span<const int> ca, std::span<const int> cb, int n);
