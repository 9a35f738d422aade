#pragma once
// Services of the pattern calculation, the intensity terms, the phase
// selectors and the orientation and Le Bail routines that the least-squares
// cycle calls. Each is specified with its owner; the cycle relies only on
// the effects named here.

#include <array>

#include "engine/calcpat.hpp" // clearcalc, calcbkg, rfactors
#include "records/workarrays.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"

// Intensity terms of one phase and the phase selectors.
#include "engine/intensity.hpp"
#include "datain/phtables.hpp"

// Refinement services: ties of flags and values, blocking of orientation
// values, orientation factors.
void tieflags(int p);
void blockparam(int p);
void pofactors(int p, Array3<int>& ihkl, Array3<double>& setfc1);
// The Le Bail partition of one phase: reflshape (engine/phaseprof.hpp).

// Stored amplitudes per phase and reflection (external or stored Le Bail |F|).
double storedamp(int p, int refl);

// Working atoms of phase p (phatomcount of them): value k (1 x, 2 y, 3 z,
// 4 B, 5 the stored occupancy) of atom a, and the atom's site factor, in the
// atom tables that the phase loaders fill.
double& atomvalue(int p, int a, int k);
double atomsite(int p, int a);

// The working value of phase place `place` of phase p, or of global place
// `place` when p is 0: the global values, the phase's cell (phcells), its
// 44-value record, its atoms (atomvalue) and its orientation values.
double& parvalue(int p, int place);
