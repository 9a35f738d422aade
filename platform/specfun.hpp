#pragma once
// Special functions of the platform layer: the gamma function and the
// digamma (psi) function in double precision. Each returns its value and
// sets an error code: 0 on success, kSpecPole when the argument is 0 or a
// negative integer (a pole), kSpecDomain when the argument is not finite or
// the value overflows. On an error the value returned is a quiet NaN.

namespace specfun {

inline constexpr int kSpecPole = 1;
inline constexpr int kSpecDomain = 2;

double gammafn(double x, int& ierr);
double digamma(double x, int& ierr);

} // namespace specfun
