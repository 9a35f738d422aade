#pragma once
// chebev: the Chebyshev series f(x) = c1/2 + sum over k = 2..m of
// c_k T_(k-1)(y), y = (2x - a - b)/(b - a), of m coefficients on [a, b],
// by Clenshaw's recurrence; c[0] holds c1. A point outside [a, b] writes
// " Error in subroutine chebev" to the listing, shows "x not in range" to
// the user (nothing to wait for while the window is closed), and the series
// is still evaluated at x.

#include <span>

double chebev(double a, double b, std::span<const double> c, int m, double x);
