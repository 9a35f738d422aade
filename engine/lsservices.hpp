#pragma once
// Services of the pattern calculation, the intensity terms, the phase
// selectors and the orientation and Le Bail routines that the least-squares
// cycle calls. Each is specified with its owner; the cycle relies only on
// the effects named here.

#include "engine/workarrays.hpp"

// Calculated pattern: clears yc and derglob and sets the corrected 2-theta;
// the background curve; yc from the scaled phase profiles with the R factors
// and chisq.cur.
void clearcalc(Array2<double>& derglob);
void calcbkg(int spare);
void rfactors(int nparams, int spare);

// Intensity terms of one phase.
void strfactors(int p, int mode, const Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);
void lpfactor(int p, const Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);
void roughness(int p, Array3<double>& setfc, Array3<double>& setfc1);
void maxintens(int p, const Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1);

// Phase selectors: symmetry, atoms, scattering types of phase p made current.
void selphsym(int p);
void selphatoms(int p);
void selphtypes(int p);

// Refinement services: ties of flags and values, blocking of orientation
// values, orientation factors, the Le Bail partition of one phase.
void tieflags(int p);
void blockparam(int p);
void pofactors(int p, const Array3<int>& ihkl, Array3<double>& setfc1);
void reflpvii(int p, int work, const Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
              Array3<double>& setfc1, Array3<double>& fobs);
void reflpvoigt(int p, int work, const Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, Array3<double>& fobs);
void reflgauss(int p, int work, const Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
               Array3<double>& setfc1, Array3<double>& fobs);
void refllorentz(int p, int work, const Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                 Array3<double>& setfc1, Array3<double>& fobs);

// Stored amplitudes per phase and reflection (external or stored Le Bail |F|).
double storedamp(int p, int refl);
