#pragma once
// Drawing helpers of the window toolkit that the plot, the structure viewer
// and the dialogs share: a line between world points, a circle or disc, a
// dot and the end of a drawing. All of them draw through Graphs.

#include <array>

// The world-to-pixel transform of the pattern plot, the inset plot and the
// structure viewer. The pixel origin (left margin, bottom margin) is 88, 0
// while the pattern plot's transform is in force.
struct Plotxform {
    double xscale = 1.0, yscale = 1.0;
    double xoffset = 0.0, yoffset = 0.0;
    double atomradius = 0.0; // the viewer's mean atom radius in pixels
    double leftmargin = 88.0;
    double bottommargin = 0.0;
};
inline Plotxform plotxform;

// The data window of the current plot transform (the plot range):
// 2-theta from and to, intensity from and to. plotscale writes it; the inset
// window saves and restores it.
inline std::array<double, 4> plotlimits{};

// Line from world point (x1, y1) to (x2, y2) through the transform plotxform,
// y measured up from the current level's inner bottom edge less the bottom margin.
void worldline(double x1, double y1, double x2, double y2, int colour);
// Circle of radius r around pixel (x, y) in colour; filled (fill != 0) with fillcolour.
void disc(int x, int y, int r, int colour, int filled, int fillcolour);
// One pixel in colour; the highlight colour becomes colour.
void pixdot(int x, int y, int colour);
// Ends a drawing: highlight colour 1, and the frame is published.
void gupdate();
