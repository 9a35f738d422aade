#pragma once
// Reflection routines of the phases: phaseprofiles runs, for every phase
// whose `phaseon` word is set, the reflection routine of its profile type
// (clearing its five fobs columns first); peakwindows adapts the summation
// half-width (phkl column 5, in FWHM units, 2 to 20) of every reflection of
// the marked phases. Both shift the working 2-theta limits by -2 x zero
// while they run.

#include "engine/workarrays.hpp"

void phaseprofiles(int slot, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                   Array3<double>& setfc1, Array3<double>& fobs);
void peakwindows(int first, int mode, int mark, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                 Array3<double>& setfc1);
