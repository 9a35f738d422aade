#pragma once
// The graphics window's start-up (gwinstart and gwintitle are declared in
// gui/gwin.hpp): the geometry of the start panel, the drawing target switch,
// and the message box of the backing-store notice.

#include "gui/msgbox.hpp"

#include <string_view>

// The start panel that gwintitle grows from the centre of the main window
// (and the end-of-run panel reuses): top and bottom edges, centre, the step
// of each half-size per growth step, and the number of steps.
struct Panelgeom {
    int top = 90, bottom = 0;
    int centrex = 0, xstep = 0;
    int centrey = 0, ystep = 0;
    int steps = 10;
};
inline Panelgeom panelgeom;

// Drawing target: 1 the main window's drawing area (the level-1 inner
// rectangle), 0 the whole window. Only the clip changes; coordinates stay
// window pixels.
void drawtarget(int k);


// 1 until the first opening of the window in this run has shown the sibling
// plot file and the About box.
inline int firstopening = 1;
inline void winstartreset()
{
    panelgeom = Panelgeom{};
    firstopening = 1;
}
