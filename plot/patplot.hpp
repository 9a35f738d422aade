#pragma once
// The pattern plot and the program's icon on the main window.

// A word of the pattern-plot state, kept in list 12.
inline double plotstate = 0.0;

// 1 once the plot data of the current stage are ready.
inline int plotready = 0;

// Draws the program's small icon with its caption (window only).
void plotlogo();
