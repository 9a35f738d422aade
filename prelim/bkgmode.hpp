#pragma once
// The background model of the working pattern: `bkgmode` (the model code,
// the reference 2-theta of the polynomial and the background-scale word)
// and `bkgterms` (its term counts). The coefficients b1..b36 are the first
// 36 global values `globpars`. The background routines own these areas and
// complete them with their remaining words.

namespace bkgcode {
inline constexpr int polynomial = 1;  // polynomial in 2-theta / reftth - 1
inline constexpr int points = 2;      // interpolation points, subtracted as a fixed background
inline constexpr int chebyshev = 3;   // Chebyshev series over the working range
inline constexpr int polypoints = 4;  // polynomial over the counts less the fixed background
inline constexpr int polyonpoints = polypoints;
} // namespace bkgcode

inline constexpr int kMaxBkgCoef = 36;

struct BkgMode {
    int mode = bkgcode::polynomial;
    double reftth = 0;  // 2-theta (degrees) at which the polynomial variable is 0
    double scale = 1.0; // background scale of the plot
};
inline BkgMode bkgmode;

struct BkgTerms {
    int cheb = 4;       // Chebyshev term count (DATA "dega")
    int nbkgterms = 0;  // terms the refinement fits
    int poly = 4;       // polynomial coefficient count
};
inline BkgTerms bkgterms;
