#pragma once
// The background model of the pattern: its code `bkgmode` (1 polynomial,
// 2 interpolation points, 3 Chebyshev series, 4 polynomial over the counts
// minus the interpolated background), the polynomial coefficient count, the
// Chebyshev degree, the number of refinable terms `nbkgterms` and the
// reference 2-theta of the polynomial. The coefficients are the global
// values b1..b36. The background routines own this area and complete it.

struct BkgModel {
    int mode = 1;
    int polyterms = 4;
    int chebdeg = 0;
    int nbkgterms = 0;
    double reftth = 0;   // degrees
};
extern BkgModel bkgmode;
