#pragma once
// The pattern plot and the program's icon on the main window.

// A word of the pattern-plot state, kept in list 12.
inline double plotstate = 0.0;

// 1 once the plot data of the current stage are ready.
inline int plotready = 0;

// Draws the program's small icon with its caption (window only).
void plotlogo();

// Draws the pattern plot between the points first and last (moved in place
// to the points inside the 2-theta window tmin..tmax); ymax receives the
// plot's y maximum.
void patplot(int mode, int& first, int& last, double tmin, double tmax, double& ymax, int ymode);

#include <array>

// The background curve under the plot, by point (two columns of 10000):
// column 1 is what the plot draws (the fitted background, plus the fixed
// background in background modes 2 and 4).
inline constexpr int kPlotPoints = 10000;
struct Plotbkg {
    std::array<std::array<double, kPlotPoints + 1>, 3> col{};
};
inline Plotbkg plotbkg;

// The ten zoom levels of the pattern plot: point window, 2-theta window and
// the curve factor (the calculated curve is drawn as factor x calculated
// counts plus the background curve); `current` is the level in use.
struct Zoomlevels {
    static constexpr int kLevels = 10;
    struct Level {
        int first = 1, last = 0;
        double tthmin = 0, tthmax = 0;
        double factor = 1.0;
    };
    std::array<Level, kLevels + 1> level{}; // levels 1..10
    int current = 1;
};
inline Zoomlevels zoomlevels;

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
