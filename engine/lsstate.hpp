#pragma once
// Shared words of the least-squares refinement: the chi-square of the last
// and the previous calculated pattern `chisq`, the damping factors
// `dampfac` with their bases `shiftbase`, the stop word `KSTOP`, the cycle
// counter, the tight mode of the automatic strategies, the per-phase
// switches of the calculated pattern `phaseon`, and the marks of blocked
// parameter groups `blockmarks`.

#include <array>

#include "datain/datasettings.hpp"

struct ChiSq {
    double cur = 0;   // sum of w diff^2 of the last calculated pattern
    double prev = 0;  // the same before the current cycle's solution
};
extern ChiSq chisq;

// Damping factors that multiply every shift: general (zero, Abs1, Abs2,
// profile, anisotropic and orientation values), cell, atoms, background.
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

// Per phase: 1 when the phase takes part in the calculated pattern.
extern std::array<int, kMaxPhases + 1> phaseon;

// Blocked groups per phase: cell, shape (Asym, m0, m1, m2), width (w, v, u).
struct BlockMarks {
    std::array<int, kMaxPhases + 1> cell{}, shape{}, width{};
};
extern BlockMarks blockmarks;
