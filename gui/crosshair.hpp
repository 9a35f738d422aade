#pragma once
// The crosshair that follows the pointer over the pattern plot, and the
// words of the plot cursor that the event wait and the plot tools share.
// The tracking switch is pickmode (gui/gwin.hpp).

struct Plotcursor {
    int mode = 0;              // 0 off, 1 background editor, 2 reflection pick
    int state = 0;             // 1 to be drawn, -1 drawn
    int x = 0, y = 0;          // last pointer position
    int drawnx = 0, drawny = 0; // crosshair on screen; 0 when none is drawn
    // One-shot skip: the point information ignores the next report and
    // clears it. Set before the reflection pick, so that the release of the
    // click that chose the menu item is not taken as a pick.
    int pinfoflag = 0;
};
inline Plotcursor plotcursor;
inline void crosshairreset() { plotcursor = Plotcursor{}; }

// 1 while the plot's point-information box is shown in the second status
// strip: the plot sets it when it draws the box, the event wait and the
// crosshair clear it when the box goes.
inline int infoshown = 0;

// The plot's drawing area: the main window's inner rectangle less its border
// (left, top, right and bottom pixel).
struct Plotarea {
    int l, t, r, b;
};
Plotarea plotarea();

// Moves the crosshair to the pointer (plotcursor.x, .y) inside the plot's
// drawing area and passes the position and ev on to the point information.
void crosshair(int ev);
// Erases the crosshair and, while the point information is shown, clears
// the second status strip. The caller then sets state 1 and the drawn
// position to (0, 0).
void crosshairoff();
