#pragma once
// The background model (`bkgmode`): its code and the words that go with it.
// The coefficients themselves are the global parameters b1 to b36
// (globpars, rietveld/params.hpp).

#include <array>

namespace bkgcode {
inline constexpr int polynomial = 1;  // polynomial in 2-theta / reftth - 1
inline constexpr int points = 2;      // interpolation points, subtracted as a fixed background
inline constexpr int chebyshev = 3;   // Chebyshev series over the working range
inline constexpr int polypoints = 4;  // polynomial over the counts less the fixed background
} // namespace bkgcode

inline constexpr int kMaxBkgCoef = 36;

struct Bkgmode {
    int code = 1;         // 1 polynomial, 2 interpolation points, 3 Chebyshev series,
                          // 4 polynomial over the counts minus the interpolated background
    int polydegree = 4;   // number of polynomial coefficients
    int chebdegree = 4;   // number of Chebyshev terms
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
