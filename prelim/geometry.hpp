#pragma once
// Geometry of the selected phase for interatomic distances and angles:
// `geomstore` holds a copy of the current cell, its metric tensor, the
// symmetry operators of the site-symmetry working data and, for a
// centrosymmetric phase, their negated copies. `metrictensor` fills it from
// `curcell` (angles in degrees) and `specsym` (set up by sitesyminit).

#include "store/sitesym.hpp"

struct Geomstore {
    static constexpr int kMaxOps = 2 * Specsym::kMaxOps;
    double cell[6] = {};   // a, b, c (Angstrom), alpha, beta, gamma (degrees)
    double metric[6] = {}; // a^2, b^2, c^2, 2ab cos gamma, 2ac cos beta, 2bc cos alpha
    int nops = 0;          // operators n; with centric 1, n + k is minus operator k
    int centric = 0;
    int lattice = 1;       // lattice type 1 to 7 ("pabcifr")
    int nlatt = 1;         // lattice translations, the zero translation included
    // Per operator: rotation column by column, then the translation.
    double op[kMaxOps][12] = {};

    double rot(int k, int row, int col) const { return op[k - 1][(col - 1) * 3 + (row - 1)]; }
    double trans(int k, int comp) const { return op[k - 1][9 + comp - 1]; }
    // Squared length (Angstrom^2) of a fractional vector under the metric.
    double norm2(const double (&v)[3]) const;
    // Scalar product of two fractional vectors under the metric.
    double dot(const double (&u)[3], const double (&v)[3]) const;
};
inline Geomstore geomstore;

void metrictensor();
