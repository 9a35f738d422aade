#pragma once
// Symmetry sums of one atom's contribution to a structure factor,
// A = sum cos(2 pi phi) and B = sum sin(2 pi phi) over the stored operators,
// with the phase phi taken to whole degrees from the 1-degree sine table,
// and their derivatives with respect to the atom's coordinates.

#include <array>
#include <span>

// Four arrays of 2500 words: dA and dB with weight w1, dA and dB with weight
// w2. Atom j owns words 5(j - 1) + 1 .. 5j of each; fcsums updates the first
// three (x, y, z).
struct Fcderivs {
    static constexpr int kWords = 2500;
    static constexpr int kMaxAtoms = kWords / 5;
    std::array<double, 4 * kWords> w{};
    double& at(int array, int atom, int word) { return w.at((array - 1) * kWords + (atom - 1) * 5 + word - 1); }
};
inline Fcderivs fcderivs;

// Exact sums: cos and sin of 2 pi phi instead of the whole-degree table (a
// switch for checking structure factors against exact references).
inline bool fcsumsexact = false;

// terms: for each stored operator, the transformed indices h R and the phase
// offset h t of its translation (4 words). The atom's x, y, z come from
// atomtab. mode 2 or more also accumulates the coordinate derivatives.
// Centrosymmetric groups give 2A and B = 0.
void fcsums(std::span<const double> terms, int atom, double& a, double& b, double w1,
            double w2, int mode);
