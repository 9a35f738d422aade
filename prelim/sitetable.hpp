#pragma once
// Site table and geometry of the selected phase. `sitetable` finds atoms
// that sit on one point (site counts `sitecount`, site numbers
// `sitepartner`); `geomphase` makes the phase's cell current, moves every
// atom of the working atom table to its normalised position on its site
// and derives the atom refine codes the site symmetry allows; `metrictensor`
// keeps the cell, its metric and the operators for interatomic distances in
// `geomstore`. Phases and atoms are numbered from 1.

#include <array>

#include "records/datasettings.hpp"

// The geometry of the phase made current last: its cell (a, b, c in
// Angstrom; alpha, beta, gamma in degrees), the metric a^2, b^2, c^2,
// 2ab cos gamma, 2ac cos beta, 2bc cos alpha, and the operators of the site
// symmetry (rotation stored column by column, then the translation). For a
// centrosymmetric group operator nops + k is the inverse of operator k;
// nops stays the stored count.
struct Geomstore {
    static constexpr int kMaxOps = 48;
    std::array<double, 6> cell{};
    std::array<double, 6> metric{};
    int nops = 0;
    int centric = 0;
    int lattice = 1; // 1 to 7 in "pabcifr"
    int nlatt = 1;   // lattice translations, the zero translation included
    std::array<std::array<double, 12>, kMaxOps + 1> op{}; // operators 1..kMaxOps
};
inline Geomstore geomstore;

// Largest atom count of a phase the site table accepts.
inline constexpr int kMaxSiteAtoms = 400;

// Two atoms closer than this (Angstrom) are one site.
inline constexpr double kSameSite = 1e-9;

void sitetable(int p);
void geomphase(int p);
void metrictensor();
