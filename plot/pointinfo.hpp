#pragma once
// Point information of the pattern plot: the box in the second status strip
// that follows the crosshair with the 2-theta and counts under the pointer.

#include "gui/crosshair.hpp"

inline void pointinforeset() { infoshown = 0; }

// Shows or updates the box for pointer (x, y); event is the raw input event.
void pointinfo(int x, int y, int event);
