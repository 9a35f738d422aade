#pragma once
// Preferred-orientation factors of a phase's reflections (March-Dollase, up
// to three planes) into setfc1 columns 1, 10, 13 with their derivatives and
// theta rates. Not built yet in this program: the stand-in leaves the
// columns as they are (factor 1.0 from the phase chain's set-up).

#include "engine/workarrays.hpp"

void pofactors(int p, Array3<int>& ihkl, Array3<double>& setfc1);
