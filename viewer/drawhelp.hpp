#pragma once
// Drawing helpers of the structure viewer that the plot and dialogs share:
// a line between world points, a circle or disc, a dot and the end of a
// drawing. All of them draw through Graphs.

// Line from world point (x1, y1) to (x2, y2) through the transform plotxform,
// y measured up from the current level's inner bottom edge less the bottom margin.
void worldline(double x1, double y1, double x2, double y2, int colour);
// Circle of radius r around pixel (x, y) in colour; filled (fill != 0) with fillcolour.
void disc(int x, int y, int r, int colour, int filled, int fillcolour);
// One pixel in colour; the highlight colour becomes colour.
void pixdot(int x, int y, int colour);
// Ends a drawing: highlight colour 1, and the frame is published.
void gupdate();
