#pragma once
// Refine-flag routines of the Rietveld refinement: clearing the flags of
// every phase and of the global groups, clearing the flags a profile shape,
// an intensity model or a missing orientation plane makes meaningless,
// setting up the anisotropic tensors and tying their components by crystal
// family, blocking orientation values that left their band, and counting
// the flags that are set. Storage in params.hpp; phases 1 to
// nphasework.nphase.
//
// Calling order in a refinement stage: clrwidthflags, clrlebflags,
// setphflags (which ties every phase), clratomflags, countrefined.

// Clears all ten slots of all phase flags and the four global groups. Mode
// 1 then flags every phase's Scale in all slots and sets the damping factors
// to 0.7, 0, 0, 0; mode 5 resets the damping factors to their bases.
void clearflags(int mode);

// Gaussian phases: clears m0, m1, m2 and the b0, b1, b2 tensors in every
// slot; Lorentzian phases also u and the u tensor.
void clrwidthflags();

// Atom flags: clears every atom flag of a phase whose intensities do not come
// from its atoms, shares an occupancy between site partners, clears what an
// atom's switch forbids. count := atom parameters flagged in slot 1.
void clrlebflags(int& count);

// Switches on each tensor that has a flagged component (starting it from its
// isotropic value and the reciprocal-cell cosines), ties every phase's
// tensors, and clears the flags of tied cell parameters, of the tensor
// components they carry and of isotropic values a tensor replaces.
// count := flagged diagonal tensor components over all slots and phases.
void setphflags(int& count);

// Ties the anisotropic tensor components of phase p by its crystal family,
// in the current values and the e.s.d.s.
void tieflags(int p);

// Phases without orientation planes: clears the five orientation flags.
void clratomflags();

// Returns phase p's orientation values that left their band to their
// reference values and blocks them for the rest of the strategy stage.
void blockparam(int p);

// n := the flags set over the ten slots, the four global groups and the
// 2055 places of every phase.
void countrefined(int& n);
