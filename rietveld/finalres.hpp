#pragma once
// Final listings of a refinement on a unit.
//
// finalresults: the agreement factors, the weight per cent of every phase
// with its e.s.d. and R(F), the weights after the Brindley correction and,
// with an internal standard of known weight, the weights rescaled to the
// standard, the amorphous content and the weights in the sample before the
// standard was added. Unit 70 (the short results) is rewound first, so it
// holds only the latest report. A standard that cannot be used (phase
// number out of range, weight fraction zero, weight per cent not strictly
// between 0 and 100) gives one line saying why in place of its tables.
//
// finalparams: the refined model with the e.s.d.s kept with the current
// values: background model and coefficients, zero shift and, per phase,
// cell, profile, preferred orientation, atoms and the anisotropic width
// tensors. It writes at the current position of the unit.
//
// The e.s.d. beside the fraction of orientation plane 1, which is derived
// as 1 - f0-2 - f0-3, is sqrt(sigma^2(f0-2) + sigma^2(f0-3)) (the covariance
// is not kept), 0 with a single plane.

#include <string>

void finalresults(int unit);
void finalparams(int unit);

// The report units 70 (short results) and 90 (distances and angles) are
// formatted scratch files without a name on disc, opened on first use and
// closed at the end of the run. Opens the unit when it is one of them and
// not yet connected.
void reportunit(int unit);

// The base name of phase p's file (directory removed) up to its first ".",
// or the whole trimmed name when it has none, cut to `width` characters and
// padded with blanks to `width`.
std::string phasebase(int p, int width);
