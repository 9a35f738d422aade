#pragma once
// What the pattern plot shows and keeps, written by the steps and read by
// the plot: the plot-state word, the ready mark of the reflection ticks, the
// background curve, the zoom levels and the per-phase curve switches.

#include <array>

// A word of the pattern-plot state, kept in list 12.
inline double plotstate = 0.0;

// 1 once the reflection table has been rebuilt and sorted for the plot
// ticks (set by the plot-data writers of the steps).
inline int plotready = 0;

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

// Per phase (1..10): the profile-curve switch and the reflection-stick
// switch (1 on), and the kept copies of both that the plot-options dialog
// edits. The data step clears them.
struct Phaseswitch {
    std::array<int, 11> profile{}, sticks{};
    std::array<int, 11> keptprofile{}, keptsticks{};
};
inline Phaseswitch phaseswitch;
