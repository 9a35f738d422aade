#pragma once
// Scroll bars, the horizontal slider, value boxes and spin arrows. A bar is
// five consecutive controls after a base number K: the first arrow (up or
// left), the page area before the thumb, the thumb, the page area after it
// and the second arrow. Its value lives in one slot of scrollstate; the
// caller names the slot (vertical bars and list boxes through vslot, sliders
// through hslot) before every call, one slot per bar open at a time.
//
// Slot 1 is the pattern plot's position bar; slots 2 and 3 serve the text
// browser and 2 to 4 the file chooser (both modal); dialogs choose among the
// rest.

#include <array>
#include <string_view>

struct Scrollslot {
    double minimum = 0.0, maximum = 1.0;
    double value = 0.0;
    double shown = 0.0; // the value the thumb was last drawn for
    double step = 1.0, page = 1.0;
    double track = 0.0; // pixels the thumb can travel
};

struct Scrollstate {
    static constexpr int kSlots = 10;
    int hslot = 1; // slot of the next slider call
    int vslot = 1; // slot of the next listbox, listscroll or vscrollbar call
    std::array<Scrollslot, kSlots + 1> slot{}; // 1..10
};
inline Scrollstate scrollstate;

// A vertical (horizontal) bar with its top-left corner X, Y relative to the
// current level's outer corner, THICK across and about LEN long; registers
// LASTCTL + 1 .. LASTCTL + 5 with the thumb at POS (0..1) covering FRAC of
// the track, and returns LASTCTL + 5. The thumb is drawn by vscrollbar or
// slider in mode 1.
void vscrolldraw(int x, int y, int thick, int len, int& lastctl, double pos, double frac);
void hscrolldraw(int x, int y, int len, int thick, int& lastctl, double pos, double frac);

// The thumb of the vertical bar after control k on the vertical slot. Mode 1
// draws it; mode 2 carries out action 1 step back, 2 page back, 3 drag from
// the press at pointer height y0, 4 page forward, 5 step forward.
void vscrollbar(int mode, int action, int k, int y0, double frac);
// The horizontal twin on the horizontal slot; with vctl > 0 the value is
// written into box vctl in the format fmt whenever the thumb is redrawn.
void slider(int mode, int action, int k, int x0, std::string_view fmt, int vctl, double frac);

// Writes rval (kind 1) or ival (other kinds) through fmt into a 10-character
// text and draws its first n characters into control k's box.
void numfield(int k, std::string_view fmt, int n, double rval, int ival, int kind);

// An up and a down arrow at (x, y) and a passive value box to their right;
// registers three controls and returns lastctl + 3.
void scrollarrows(int x, int y, int& lastctl);
