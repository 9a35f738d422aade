#pragma once
// Reflection intensity terms of one phase: the structure-factor modulus |F|
// from the selected atoms (strfactors), the Lorentz-polarisation factor
// (lpfactor), the surface-roughness factor with its derivatives (roughness)
// and the peak-window factor 1 + I / Imax (maxintens). They work on the
// reflections 1 .. nphasework.nrefl[p] of phase p in the work arrays.

#include <vector>

#include "records/workarrays.hpp"

// The symmetry terms of reflection h for fcsums: per stored operator of the
// current symmetry the rotated indices h R and the translation phase h t
// (plus 1000), four words each.
void symphases(const int h[3], std::vector<double>& terms);

// |F| into setfc column 1 from setfc column 3 (s2) with the symmetry, atoms
// and scattering types selected by selphsym, selphatoms and selphaux. mode
// is handed to fcsums (0 at set-up, 3 in the cycle). Leaves the largest k and
// l of the phase's reflections in hklmax.
void strfactors(int p, int mode, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);

// Lorentz-polarisation factors: column 4 from the 2-theta of column 2, and
// with two wavelengths column 6 from column 5.
void lpfactor(int p, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);

// Surface-roughness factor SR = R / N with R = 1 - p1/s + p1 q/s^2 and
// N = 1 - p1 + p1 q (p1 = Abs1, q = Abs2, s = sin theta) into setfc1 column
// 14 (15 for the second wavelength) and dSR/dAbs1, dSR/dAbs2 into 16, 17
// (18, 19).
void roughness(int p, Array3<double>& setfc, Array3<double>& setfc1);

// Window factor 1 + I / Imax into setfc column 7, I = mult |F|^2 (mixed
// orientation factors) Lp1 SR1; 1.0 for every reflection when Imax <= 0.
void maxintens(int p, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);
