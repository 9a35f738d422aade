#pragma once
// The phase chain: the per-reflection terms of one phase before a profile can
// be calculated. It selects the phase's symmetry (and atoms), ties its cell,
// initialises the correction columns, takes the structure factors (or the
// stored amplitudes for intensity model 2) and computes the orientation,
// Lorentz-polarisation, roughness and window factors.

#include "records/workarrays.hpp"

void phasechain(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, double fill);

// The two ends that the reference-range chain (prelimphase) shares with it:
// phase p's symmetry, atoms and tied cell made current (true when the
// phase has atoms), and the orientation, Lorentz-polarisation, roughness
// and window factors with the site tables of a phase with atoms.
bool phasechainstart(int p, Array3<int>& ihkl, Array3<double>& setfc);
void phasechainend(int p, bool atoms, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);
