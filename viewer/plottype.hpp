#pragma once
// How the viewer draws: the plot-type dialog with its two switches, the
// stick sub-style and the ellipsoid probability, and plotstyle, which
// applies what was chosen (colour set, ellipsoid size, the triad-only
// type); the options dialog with its seven switches and what follows it
// (cell box, return to the base atoms, zoom, fit). Commands 3 and 4 of the
// viewer's column.

#include "viewer/scene.hpp"

// Menus holding the dialogs' captions while the viewer runs: the plot
// types, switches, sub-styles and buttons of the plot-type dialog, and the
// options and buttons of the options dialog.
inline constexpr int kPlotTypeMenu = 4;
inline constexpr int kViewOptsMenu = 3;
// Writes both menus into the menu tree.
void styledlgmenus();

// "Choose plot type and options..." in (x1, y1)-(x2, y2): ntypes plot
// types, the restraint and black-background switches, the sub-style (thin,
// normal, thick sticks, for types 3 to 5) and the probability slider (type
// 6). Captions come from the current menu. type and sub in/out; the
// probability (viewstate.ellprob) follows the slider. status: the closing
// control minus 1, or -12 after a refresh request. The last button restores
// all five values; any other stores the switches.
void plottypedlg(int x1, int y1, int x2, int y2, int ntypes, int& type, int& sub, int& status);

// The plot-type command: the dialog (again while it returns -12), then the
// colour set of the black-background switch, the ellipsoid matrices for a
// new probability, the way into and out of the triad-only type 7, and the
// redraw. options is the command loop's copy of the viewer options (1..7).
void plotstyle(int (&options)[8]);

// "Set options ..." in (x1, y1)-(x2, y2): nopt (at most 10) check boxes
// with the captions of the current menu, then its buttons. values are
// edited in place; an option whose enabled flag is 0 beeps. status: nopt +
// 1 after the first button (which stores the view distance of the last
// option), nopt + 2 after the second (values as at opening), kEvRedraw after a
// refresh request (values kept).
void viewoptsdlg(int x1, int y1, int x2, int y2, int nopt, int (&values)[10], const int (&enabled)[10], int& status);

// The black-background switch made effective: on saves the colour set in
// use and selects set 3 (the dark one of the shipped palette), off goes back
// to the saved set (set 1 when it was above 2); palette, window colours and
// drawing colours follow the set.
void backgroundset(int on);

// Multiplies every stored ellipsoid matrix by (c(old) / c(new))^2, so that
// the ellipsoids enclose the new probability.
void ellrescale(double oldp, double newp);

// The stick radius factor of the sub-style in the ball-and-stick types 3 to
// 5 (thin 0.5, normal 1, thick 1.5); 1 in every other style.
double stickfactor();

// Column commands 3 (Plot Type) and 4 (Options).
void plottypecommand(Mat3& m, int& ret);
void optionscommand(Mat3& m, int& ret);
