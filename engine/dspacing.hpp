#pragma once
// Derivatives of 1/d of a reflection with respect to the cell parameters
// that the phase's crystal family lets vary, and of the anisotropic peak
// width with respect to the reciprocal axes.

#include <array>

#include "records/workarrays.hpp"

// dtthcell: for reflection refl of phase p (cell from phcells, family from
// phfamily, d from setfc column 3):
//   dinv: d(1/d)/da, /db, /dc (per Angstrom), /dalpha, /dbeta, /dgamma (per
//         radian); positions a family keeps fixed are 0. Tied parameters are
//         moved together: b with a in families 4 and 5, b and c with a in the
//         cubic form (any code other than 1 to 5);
//   wres: when the phase has anisotropic widths, dH/da*, dH/db*, dH/dc* with
//         d and theta held fixed (families 4 and 5 give a* and b* together
//         in the first, the cubic form all three in the first); H is the
//         width of the reflection, theta its Bragg angle in radians. Only the
//         width tensors whose switch is on take part. Otherwise 0.
void dtthcell(int refl, std::array<double, 6>& dinv, int p, double H, std::array<double, 3>& wres,
              double theta, const Array3<int>& ihkl, const Array3<double>& setfc);

// Derivatives of a*, b*, c* (rows) with respect to the refined cell
// parameters a, b, c (per Angstrom), alpha, beta, gamma (per degree) of
// phase p, with the ties of dtthcell.
void recipderivs(int p, std::array<std::array<double, 6>, 3>& dxs);

// Q = g11 (h a*)^2 + g22 (k b*)^2 + g33 (l c*)^2 + g12 2hk a*b* + g13 2hl a*c*
// + g23 2kl b*c* for the six coefficients g (11 22 33 12 13 23), and its
// derivatives with respect to a*, b*, c*.
double anisograd(const double* g, double h, double k, double l, double as, double bs, double cs,
                 std::array<double, 3>& dq);
