#pragma once
// Shared words of the least-squares refinement: the damping factors
// `dampfac` with their bases `shiftbase`, the stop word `KSTOP`, the cycle
// counter, the tight mode of the automatic strategies and the marks of
// blocked parameter groups `blockmarks`. The chi-square words `chisq` are
// those of the calculated pattern (engine/calcpat.hpp), the per-phase
// switches `phaseon` those of rietveld/rietwords.hpp.

#include <array>

#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "records/rietwords.hpp"

// Damping factors that multiply every shift: general (Abs1, Abs2, profile,
// anisotropic and orientation values), cell (the cell and zero, which move
// the peaks together), atoms, background.
struct DampFac {
    double general = 0.1, cell = 0.5, atoms = 0.1, bkg = 0.1;
};
extern DampFac dampfac;
// Their bases. The cell base is 0.5: the cell columns are true derivatives
// per Angstrom and per degree, so half a Gauss-Newton step is the cautious
// start and F = 2 and above give the full step.
inline constexpr DampFac shiftbase{0.1, 0.5, 0.1, 0.1};

extern int KSTOP;       // 1: the last cycle was rejected or the cycle limit reached
extern int cyclecount;  // cycles run in this refinement
extern int tightmode;   // 1 tight, 100 normal

// Blocked groups per phase: cell, shape (Asym, m0, m1, m2), width (w, v, u).
struct BlockMarks {
    std::array<int, kMaxPhases + 1> cell{}, shape{}, width{};
};
extern BlockMarks blockmarks;
