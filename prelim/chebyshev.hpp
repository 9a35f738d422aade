#pragma once
// Chebyshev series of the background. chebev evaluates
// f(x) = c1/2 + sum over k = 2..m of c_k T_(k-1)(y), y = (2x - a - b)/(b - a),
// of m coefficients on [a, b] by Clenshaw's recurrence (c[0] holds c1).
// chebcoef expands the background target (bkgsample) on n Chebyshev nodes.
//
// A point outside [a, b] is an error of the caller: chebev still evaluates
// the series at x, sets status to -1 (status is left alone otherwise) and
// reports "Error in subroutine chebev: x not in range" through msgreport
// once per step (while `chebreported` is 0; the steps clear it when they
// start). It never waits for a person.

#include <span>

inline int chebreported = 0;

double chebev(double a, double b, std::span<const double> c, int m, double x, int& status);

// coef[j - 1] := (2/n) sum over k = 1..n of f_k cos(pi (j - 1)(k - 0.5)/n)
// with f_k = bkgsample(cos(pi (k - 0.5)/n) (b - a)/2 + (b + a)/2), j = 1..n.
void chebcoef(double a, double b, std::span<double> coef, int n);
