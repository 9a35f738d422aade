#pragma once
// Preferred orientation by the March-Dollase function: for an angle alpha
// between a reflection's normal and a plane's normal and the coefficient G
// of the plane, P = B^(-3/2) with B = G^2 cos^2 alpha + sin^2 alpha / G.
//
// pofactors averages P over the images of every reflection of phase p under
// the symmetry operators of the current phase (the caller selects them with
// selphsym) for each of the phase's orientation planes, into setfc1: factor
// columns 1, 10, 13 of planes 1, 2, 3, dP/dG columns 2, 8, 11 and the
// angle columns 3, 9, 12 (twice the mean dP/dalpha, alpha in radians).
// Columns of planes the phase lacks are left as they are. The reciprocal
// cell is the phase's in phcells; the last G used goes to pofactwork.
//
// The plane search for the "Find P.O." dialog: polisting proposes up to 15
// candidate planes of a phase, each with the G that a March-Dollase fit
// (mdfit) of its ratio table gives, writes them to the listing and keeps
// them sorted by G in `pocands`; reducehkl divides indices by their common
// factor.

#include <array>
#include <span>

#include "records/workarrays.hpp"

void pofactors(int p, Array3<int>& ihkl, Array3<double>& setfc1);

inline constexpr int kMaxPoCands = 15;
struct Pocands {
    int count = 0;
    std::array<std::array<int, 3>, kMaxPoCands + 1> hkl{}; // candidates 1..count
    std::array<double, kMaxPoCands + 1> g{};
};
inline Pocands pocands;

void polisting(int p);
// y[j - 1]: the observed ratio at alpha = 10 j degrees, j = 1..n. G is kept
// above 0: a step that would cross it is halved.
void mdfit(std::span<const double> y, int n, double& G);
void reducehkl(const std::array<int, 3>& hkl, std::array<int, 3>& out);
