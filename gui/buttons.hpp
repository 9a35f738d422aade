#pragma once
// Push buttons: a bevelled face in the scheme's button colours with its
// caption centred, a black frame when it is the focused or default button,
// and a greyed caption when the control is inactive. btnframe and btnedges
// also draw the bevel of other widgets. drawbutton itself is declared with
// the other drawing routines in gui/gwin.hpp.

#include "gui/gwin.hpp"

#include <string_view>

// The caption centred in control k, cut from the right until it fits the
// width less 10 pixels (never below one character); greyed when inactive.
void btncaption(int k, std::string_view caption);
// Face, frames by state (1 one black frame, 2 two) and a bevel of depth - 1
// pixels, sunken when pressed > 0.
void btnframe(int x1, int y1, int x2, int y2, int state, int depth, int pressed);
// The bevel alone, d pixels deep.
void btnedges(int x1, int y1, int x2, int y2, int d, int pressed);

// The dialogs' closing row at height by: "OK" (the default button) and
// "Cancel", each 5 line heights wide, splitting the inner width from ix1 to
// ix2 into three equal gaps. Registers the two controls after lastctl.
void okcancelrow(int& lastctl, int ix1, int ix2, int by);
