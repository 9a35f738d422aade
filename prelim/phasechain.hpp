#pragma once
// The phase chain: the per-reflection terms of one phase before a profile can
// be calculated. It selects the phase's symmetry (and atoms), ties its cell,
// initialises the correction columns, takes the structure factors (or the
// stored amplitudes for intensity model 2) and computes the orientation,
// Lorentz-polarisation, roughness and window factors.

#include "engine/workarrays.hpp"

void phasechain(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, double fill);
