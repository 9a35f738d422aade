#pragma once
// Dense linear systems: ludecomp factorises a square matrix in place into
// lower and upper triangular factors (Crout's method, partial pivoting with
// implicit row scaling); lusolve solves for one right-hand side with those
// factors. The matrix is column-major, n x n inside an array of leading
// dimension lda: element (i, j), 1-based, is a[(i - 1) + (j - 1) lda].
// After ludecomp, U is on and above the diagonal and L (unit diagonal)
// below it, for the row-permuted matrix; indx[j - 1] is the row exchanged
// with row j at step j; d is +1 or -1 by the parity of the exchanges, so the
// determinant is d times the product of the diagonal.

inline constexpr int kLuMaxOrder = 702;

// flag is set to -1 when a row of a is entirely zero (a and indx are then
// unchanged, d is 1) and is not written otherwise. A zero pivot becomes
// the tiny value kLuTiny, so a singular matrix without a zero row is not
// reported. n must not exceed kLuMaxOrder.
void ludecomp(double* a, int n, int lda, int* indx, double& d, int& flag);
void lusolve(const double* a, int n, int lda, const int* indx, double* b);

// The replacement of an exactly zero pivot: the single-precision 1e-20
// widened to double.
inline constexpr double kLuTiny = static_cast<double>(1e-20f);
