#pragma once
// Reflection routines of the phases.
//
// phaseprofiles runs, for every phase whose `phaseon` word is set, the
// reflection routine of its profile type (clearing its five fobs columns
// first): reflshape partitions, by the phase's peak shape, the observed
// counts among the calculated peaks (Rietveld's partition), giving the
// observed integrated intensity Iobs and |Fo| of every reflection for each
// wavelength (fobs 1-4), store the profile constants c1-c4 in phkl 1-4 (of
// the second wavelength when there are two) and end with reflfiles (R(F)
// and, at print level 2, the reflection-list files).
//
// peakwindows adapts the summation half-width (phkl column 5, in FWHM units)
// of every reflection of the phases that are on: each pass integrates the
// normalised profile over the current window (first wavelength) and widens
// the factor by the missing percentage when less than 99.5 % of the area
// lies inside (at most 20), or narrows it by 1 when more than 99.99 % does
// (at least 2).
//
// phaseprofiles and peakwindows lower the working 2-theta minimum and
// maximum by 2 x zero while they run, so that they refer to the corrected
// 2-theta of the points; the per-phase routines read the limits as they
// stand (the least-squares cycle shifts them itself before calling them).
// Nothing is allocated; each reflection visits only the points of its
// window.

#include "records/workarrays.hpp"

// Normalised profile constants (phkl 1-4), by type, with H the FWHM:
//   Pearson VII  c1 = Gamma(m)/Gamma(m-1/2), c2 = 0, c3 = 2 sqrt((2^(1/m)-1)/pi)/H,
//                c4 = 4 (2^(1/m)-1)/H^2; c1 c3 (1 + c4 d^2)^-m
//   Gaussian     c1 = sqrt(4 ln2/pi)/H, c2 = 4 ln2/H^2, 0, 0; c1 exp(-c2 d^2)
//   Lorentzian   0, 0, c3 = (2/pi)/H, c4 = 4/H^2; c3/(1 + c4 d^2)
//   pseudo-Voigt Gaussian c1 c2 and Lorentzian c3 c4;
//                eta c3/(1 + c4 d^2) + (1 - eta) c1 exp(-c2 d^2)

void phaseprofiles(int mode, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                   Array3<double>& setfc1, Array3<double>& fobs);
void reflshape(int shape, int phase, int mode, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
               Array3<double>& setfc1, Array3<double>& fobs);

void peakwindows(int firstpass, int lastpass, int status, Array3<int>& ihkl, Array3<double>& phkl,
                 Array3<double>& setfc, Array3<double>& setfc1);
