#pragma once
// The pattern plot and the program's icon on the main window.

#include "gui/drawhelp.hpp"
#include "records/plotrecs.hpp"

// Draws the program's small icon in the top-left corner of the main
// window's drawing area and keeps its 13 x 10 picture in image buffer 28,
// from which the interval editors draw their drag handles (window only).
void plotlogo();

// Draws the pattern plot between the points first and last (moved inward
// in place to the points inside the 2-theta window tmin..tmax); ymax
// receives the plot's y maximum. The mode word is not read; the plot is
// always laid out in y-axis mode 0. The caller clips to the inner rectangle
// of the current level and clears it first; the plot leaves the clipping
// rectangle on the level's outer rectangle. Nothing while the window is closed.
void patplot(int mode, int& first, int& last, double tmin, double tmax, double& ymax, int ymode);

// Sets plotxform, plotgeom and plotlimits for the pattern plot of the
// window xmin..xmax with counts up to ymax (ymin only widens the headroom).
// ymode 0 puts count 0 on the bottom row, 1 and 2 are the other layouts; it
// comes back unchanged.
void plotscale(double xmin, double ymin, double xmax, double ymax, int& ymode);
// One world point to pixels (pattern-plot convention); data2pixr measures y
// upward from the pixel row base, ignoring the y offset.
void data2pix(double x, double y, int& px, int& py);
void data2pixr(double x, double y, int base, int& px, int& py);
// Pixels of one curve at points first..last into curvepix: code 1, 2, 3 or
// 6 column `code` of obspattern, 4 the difference, 5 the calculated curve
// (interval factor x calculated + background), 7 the background, 11 to 20
// the scaled profile of phase code - 10 over the background. prof2pix
// measures y upward from the pixel row base; prof2pixb from the inner
// bottom of the current level through the y offset (the plot file's
// layout), the difference curve 70 pixels lower.
void prof2pix(int code, int base, int first, int last);
void prof2pixb(int code, int first, int last);

// The marks on the plot (plot/plotmarks.cpp): the x axis in 2-theta or d
// with its ticks and labels, one row of reflection ticks per phase, and the
// marks of the single-peak intervals (A first and R last points, 1..n);
// intmarks2 wipes marks drawn by intmarks when given the background colour.
void xaxis(double t0, double t1);
void refticks(double t0, double t1);
void intmarks(const int* a, const int* r, int n, int colour1, int colour2);
void intmarks2(const int* a, const int* r, int n, int colour1, int colour2);
// Steps of patplot: the reflection sticks of the phases whose stick switch
// is on, up to the y maximum ymax; the circles of the background points.
void reflsticks(double ymax);
void bkgcircles(int first, int last);

#include <array>

// Pixel rows of the pattern plot, written by plotscale: the x axis, count 0
// of the curves, difference 0 (kept while the difference curve is off) and
// the height of one phase row of the reflection ticks.
struct Plotgeom {
    int axisrow = 0;
    int bottomrow = 0;
    int diffrow = 0;
    int rowheight = 10;
};
inline Plotgeom plotgeom;

// Pixels of the curve being drawn, by pattern point.
struct Curvepix {
    std::array<int, kPlotPoints + 1> x{};
    std::array<int, kPlotPoints + 1> y{};
};
inline Curvepix curvepix;

// Puts every word of the plot above back to its value at program start.
inline void patplotreset()
{
    plotstate = 0.0;
    plotready = 0;
    plotbkg = Plotbkg{};
    zoomlevels = Zoomlevels{};
    plotxform = Plotxform{};
    plotlimits.fill(0.0);
    plotgeom = Plotgeom{};
    curvepix = Curvepix{};
    phaseswitch = Phaseswitch{};
}
