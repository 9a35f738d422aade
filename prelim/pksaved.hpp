#pragma once
// The single-peak intervals as the preliminary step handed them to the plot
// tool (one per phase, up to 10): point window and corrected 2-theta limits.
// The interval editor's Cancel puts them back into zoomlevels, and its OK
// compares the edited windows against them to mark the changed phases.

#include <array>

struct Pksaved {
    static constexpr int kIntervals = 10;
    int count = 0;
    std::array<int, kIntervals + 1> first{}, last{};        // 1..count
    std::array<double, kIntervals + 1> tthmin{}, tthmax{}; // 1..count
};
inline Pksaved pksaved;
