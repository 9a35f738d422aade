#pragma once
// The cell of one phase after a solution: ties of the crystal family, the
// cell table and the current cell, the reciprocal cell, the coefficients of
// (sin theta / lambda)^2 and the positions of every reflection of the phase.

#include <array>

// s^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl of the current phase
// (places 1..6: A = a*^2/4, B = b*^2/4, C = c*^2/4, D = 2a*b* cos gamma*/4,
// E = 2a*c* cos beta*/4, F = 2b*c* cos alpha*/4).
struct S2Metric {
    std::array<double, 7> c{};
};
extern S2Metric s2metric;

// Ties b (family above 3) and c (family 6) to a in the new values and their
// solution e.s.d.s, copies the new cell into the phase's cell table and the
// current cell and the solution e.s.d.s into the reported ones, then
// phasecellsetup.
void lsphasecell(int p);

// From the phase's cell table: the reciprocal cell (table and current cell),
// s2metric, and for every reflection of the phase setfc column 3 (s^2),
// column 2 (2-theta of wavelength 1) and column 5 (2-theta of wavelength 2).
void phasecellsetup(int p);
