#pragma once
// The zoom tool of the pattern plot: a rubber band dragged over the plot or
// limits typed into a tool bar choose the 2-theta window and the top of the
// count scale. The tool draws only its tool bar, its fields and the band;
// the caller redraws the plot over the chosen window.

// In and out: the window tmin..tmax and the count maximum. status: 1 "Zoom
// Out" (the window of plotwin), 2 "OK" (the chosen window; the fixed y
// maximum of plotswitch takes the count maximum unless "Aut.Scale" was
// ticked), 3 "Cancel" (everything as at entry). Nothing while the window is
// closed (status 0).
void zoomtool(double& tmin, double& tmax, double& cmax, int& status);

// Helpers of the tool. zoomband draws the band over from..to up to count
// height (below 0: a band of no height), putting back the screen under the
// previous band. zoomshow redraws the band and rewrites field 1, 4 or 7
// with value (kind 1 a 2-theta, kind 2 a count); zoomfields rewrites all three.
void zoomband(double from, double to, double height);
void zoomshow(double from, double to, double height, int kind, int field, double value);
void zoomfields(double from, double to, double height);

// The band on the screen: shown, its pixel columns and top row, and the
// screen-save slots holding the strips under its three lines.
struct Zoomstate {
    int shown = 0;
    int a = 0, b = 0, top = 0, zero = 0;
    int slots[3] = {};
};
inline Zoomstate zoomstate;
