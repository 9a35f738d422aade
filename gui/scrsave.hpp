#pragma once
// Screen save and image buffers. Dialogs, menus and message boxes save the
// screen they will cover and put it back when they close; nested dialogs
// nest their saves in a stack of four slots (image buffers kGopImageSave1 to 4 of
// Graphs, in slot order). scrsave and keepimage are declared in gui/gwin.hpp.
// Saves and restores must nest: a store takes the lowest free slot, a
// restore the highest filled one.

#include "gui/codes.hpp"

#include <array>

struct Scrstack {
    static constexpr int kSlots = 4;
    static constexpr std::array<int, kSlots + 1> buffer{0, kGopImageSave1, kGopImageSave2, kGopImageSave3, kGopImageSave4}; // slots 1..4
    std::array<bool, kSlots + 1> full{};
};
inline Scrstack scrstack;
inline void scrsavereset() { scrstack = Scrstack{}; }

// Image buffer ind (19 to 28): mode 1 stores the rectangle, any other mode
// puts it back with its top left at (x1, y1).
void imagebuf(int ind, int x1, int y1, int x2, int y2, int mode);

// Puts back the screen held in slot `slot` with its top left at (x, y) out of
// the nesting order: that slot counts as the highest filled one, and it and
// the slots above it are free afterwards. Slot 0 (nothing saved) does nothing.
void scrrestore(int slot, int x, int y);

// Frees the four slots without restoring them (after a change of the window size).
void scrfree();
