#pragma once
// The inset plot window: a small framed window on a new level over the
// pattern plot, in which a curve is drawn in its own world coordinates (the
// FWHM or mixing parameter against 2-theta). insetopen opens it and moves
// the transform's pixel origin to its corner, insetscale maps the caller's
// data window onto its drawing area, insetend lowers the level and puts the
// pattern plot's transform and data window back. Restoring the screen under
// the inset is the caller's (scrsave restore). Nothing happens while the
// window is closed.

#include "gui/drawhelp.hpp"

#include <array>
#include <string_view>

// The saved data window and transform of the pattern plot, the inset's
// rectangle and its wait mode (-1 no button, 0 or more an "OK" button).
struct Insetstate {
    std::array<double, 4> plotrange{};
    Plotxform xform;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int waitmode = -1;
};
inline Insetstate insetstate;

// Opens the inset on a new level with title; returns its drawing area in
// x1, y1, x2, y2 (the bottom above the button strip). wait >= 0 adds the
// " OK    " button.
void insetopen(int& x1, int& y1, int& x2, int& y2, std::string_view title, int wait);
// Maps (xmin, ymin)-(xmax, ymax) onto width x height pixels from the inset's
// left margin and inner bottom edge.
void insetscale(double xmin, double ymin, double xmax, double ymax, int width, int height);
void insetend();

// Does nothing; the structure viewer, the help viewer, the plot tools and
// the text browser call it where a hook of the program family stands.
void emptyhook(int arg);
