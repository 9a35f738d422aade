#pragma once
// Chebyshev series of the background. chebev evaluates
// f(x) = c1/2 + sum over k = 2..m of c_k T_(k-1)(y), y = (2x - a - b)/(b - a),
// of m coefficients on [a, b] by Clenshaw's recurrence (c[0] holds c1);
// chebcoef (prelim/bkgmodel.hpp) expands the background target on the nodes.
//
// A point outside [a, b] is an error of the caller: chebev still evaluates
// the series at x, sets status to -1 (status is left alone otherwise) and
// reports "Error in subroutine chebev: x not in range" through msgreport
// once per step (while `chebreported` is 0; the steps clear it when they
// start). It never waits for a person.

#include <span>

inline int chebreported = 0;

double chebev(double a, double b, std::span<const double> c, int m, double x, int& status);
