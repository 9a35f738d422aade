#pragma once
// Profile derivatives: per pattern point, the derivative of the calculated
// pattern of one phase with respect to its profile, anisotropic, cell and
// preferred-orientation parameters (dershape), and the atomic chain that
// spreads the per-reflection derivatives of |F|^2 over the points of each
// peak (dershapeat), for the Pearson VII, pseudo-Voigt, Gaussian and
// Lorentzian peak shapes.
//
// With Y = Scale x K x P x A (intensity K, peak P, asymmetry A) the routines
// add to
//   derprof: dY/d of the column's parameter (see workarrays.hpp);
//   derps:   dY/Scale per Angstrom of a, b, c and per degree of alpha, beta,
//            gamma, at fixed indices: peak position, the width and shape
//            laws through theta, the anisotropic terms through the
//            reciprocal cell and d, and the theta-dependent intensity
//            factors (orientation, |F|^2, Lorentz-polarisation, roughness);
//   derop:   dY/d PO-2, f0-2, PO-3, f0-3;
// each only when its group is refined in lsgroups, its refine flag is set
// in the cycle slot, and the phase's model depends on the parameter (a
// width or shape parameter replaced by its anisotropic tensor has no
// column of its own; a tensor whose switch is off has none either).
// Every reflection is set up exactly as by the profile routines, with the
// constants of the wavelength pass being computed. The routines add to the
// columns; clearwritten clears what they wrote before the next pass.

#include "records/workarrays.hpp"

// The derivatives of phase p by its peak shape (profiletype code); any
// other code adds nothing.
void dershape(int shape, int p, Array3<double>& derprof, Array3<double>& derps, Array3<double>& derop,
              const Array3<int>& ihkl, const Array3<double>& phkl, const Array3<double>& setfc,
              const Array3<double>& setfc1, int slot);

// Atomic chain, only when the phase's atoms group is on (lsgroups.atoms 1):
// derx(j, a, p) += Scale x K'' x P x A x derxph(i, a, p) over the points j
// of every reflection i, K'' being the intensity without |F|^2; likewise
// dery, derz, derocc, derbfac from deryph, derzph, derocph, derbph.
struct AtomDerivs {
    Array3<double>& derx;
    Array3<double>& dery;
    Array3<double>& derz;
    Array3<double>& derocc;
    Array3<double>& derbfac;
    const Array3<double>& derxph;
    const Array3<double>& deryph;
    const Array3<double>& derzph;
    const Array3<double>& derbph;
    const Array3<double>& derocph;
};

// The atomic chain of phase p by its peak shape, as dershape.
void dershapeat(int shape, int p, AtomDerivs& at, const Array3<int>& ihkl, const Array3<double>& phkl,
                const Array3<double>& setfc, const Array3<double>& setfc1, int slot);

// Clears what the routines above wrote into the per-point columns of phase p
// since the last call: only the columns they wrote, only at the points of
// the peak windows. Columns of arrays allocated again in between are left
// as the allocation made them (zero).
void clearwritten(int p);
