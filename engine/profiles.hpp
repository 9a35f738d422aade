#pragma once
// Peak-profile functions: the unscaled calculated profile of one phase over
// the whole pattern by the phase's peak shape (profiletype 1 Pearson VII,
// 2 Gaussian, 3 Lorentzian, 4 pseudo-Voigt; any other code does nothing).
// profshape
//   - sets row p of phprofile to the sum over the phase's reflections of
//     intensity x normalised peak x asymmetry, for the first wavelength and,
//     when wavecount.count is 2, the second;
//   - adds to derglob column 1 the derivative of Scale x profile with respect
//     to the zero shift, and to columns 2 and 3 those with respect to the
//     roughness parameters Abs1 and Abs2 (the callers clear derglob);
//   - leaves in phkl columns 1-4 the shape constants of every reflection (of
//     the second pass when there are two wavelengths).
// Every reflection touches only the points of its summation window. The
// reflection arrays and the pattern limits are not changed otherwise.
// Pearson VII ends the run with "ERROR IN MMPSI" when the digamma function
// fails.

#include "records/workarrays.hpp"

void profshape(int shape, int p, Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1);
