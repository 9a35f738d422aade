#pragma once
// The background of the pattern: the model `bkgmode` with its term counts
// `bkgterms` (prelim/bkgmode.hpp), and the interpolation points `bkgpoints`.
// The background routines own these areas and complete them.

#include <array>

#include "prelim/bkgmode.hpp"

inline constexpr int kMaxBkgPoints = 5000;

// Background interpolation points: 2-theta (degrees) and counts, 1..count.
struct BkgPoints {
    int count = 0;
    std::array<double, kMaxBkgPoints + 1> tth{};
    std::array<double, kMaxBkgPoints + 1> counts{};
};
inline BkgPoints bkgpoints;
