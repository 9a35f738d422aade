#pragma once
// The background model (`bkgmode`): its code and the words that go with it.
// The coefficients themselves are the global parameters b1 to b36
// (globpars, rietveld/params.hpp).

#include <array>

struct Bkgmode {
    int code = 1;         // 1 polynomial, 2 interpolation points, 3 Chebyshev series,
                          // 4 polynomial over the counts minus the interpolated background
    int polydegree = 4;   // coefficients of the polynomial
    int chebdegree = 0;   // degree of the Chebyshev series
    int nbkgterms = 0;    // background coefficients in use
    double reftth = 0;    // reference 2-theta of the polynomial (degrees)
    double scale = 1.0;   // background scale word
};
inline Bkgmode bkgmode;

inline constexpr int kMaxBkgPoints = 5000;

// Background interpolation points (`bkgpoints`): 2-theta (degrees) and
// counts, 1..count.
struct Bkgpoints {
    int count = 0;
    std::array<double, kMaxBkgPoints + 1> tth{};
    std::array<double, kMaxBkgPoints + 1> counts{};
};
inline Bkgpoints bkgpoints;
