#pragma once
// The background model of the pattern: `bkgmode` with its degrees, term
// count, reference 2-theta and scale word, and the interpolation points
// `bkgpoints`. The background routines own these areas and complete them.

#include <array>

// Background model codes of `bkgmode.mode`.
namespace bkgcode {
inline constexpr int polynomial = 1, points = 2, chebyshev = 3, polyonpoints = 4;
}

struct BkgMode {
    int mode = bkgcode::polynomial;
    int degree = 4;       // degree of the polynomial
    int chebdegree = 0;   // degree of the Chebyshev series
    int nbkgterms = 0;    // background coefficients in use
    double reftth = 0;    // reference 2-theta of the polynomial, degrees
    double scale = 1.0;   // background-scale word
};
inline BkgMode bkgmode;

inline constexpr int kMaxBkgPoints = 5000;

// Background interpolation points: 2-theta (degrees) and counts, 1..count.
struct BkgPoints {
    int count = 0;
    std::array<double, kMaxBkgPoints + 1> tth{};
    std::array<double, kMaxBkgPoints + 1> counts{};
};
inline BkgPoints bkgpoints;
