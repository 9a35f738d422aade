#pragma once
// The agreement values of the calculated pattern (R factors, chi-square) and
// the cell volumes and ZMV products of the phases: written by the pattern
// calculation, read by the summaries, the listings and the window.

#include <array>

#include "records/datasettings.hpp"

// Places of `rfacs` (percent for the R values): sums of y, |diff|, net
// counts, w y^2, w diff^2, w net^2, and Rp, Rp' (net), Rwp, Rwp', Re, GoF,
// Re', GoF'.
namespace rfac {
inline constexpr int sumy = 1, sumd = 2, rp = 3, sumnet = 4, rpnet = 5, sumwy2 = 6, sumwd2 = 7,
                     rwp = 8, sumwnet2 = 9, rwpnet = 10, re = 11, gof = 12, renet = 13, gofnet = 14;
}
inline std::array<double, 15> rfacs{};

// Chi-square: the current sum of w diff^2 and that of the previous cycle.
struct ChiSq {
    double current = 0, previous = 0;
};
inline ChiSq chisq;

// Per phase the cell volume V (cubic Angstrom) and ZMV = V x the mass of
// the cell contents (atomic mass units).
struct ZmvTab {
    std::array<double, kMaxPhases + 1> v{};
    std::array<double, kMaxPhases + 1> zmv{};
};
inline ZmvTab zmvtab;
