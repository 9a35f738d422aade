#pragma once
// Unit cells: list 1 (and its saved copy, list 34) with the metric derived
// from each phase's cell, the current phase's cell words `phasecell`, the
// current-phase cell `curcell` with its reciprocal part, and the small
// geometry routines shared by reflection generation and refinement.
//
// List 1 holds one block of 55 words per phase (phase p at words
// 55(p - 1) + 1 .. 55p), all 32-bit reals:
//   1-5 list header; 6-8 a b c; 9-11 alpha beta gamma (radians); 12 V;
//   13-15 a* b* c*; 16-18 alpha* beta* gamma* (radians); 19 V*;
//   20-28 G; 29-37 G*; 38-46 M; 47-55 N (3 x 3, column by column).
// M has the Cartesian components of a, b, c as its rows and N those of
// a*, b*, c*, in the frame with x along a* and z along c; so M M^T = G,
// N N^T = G* and M N^T = I.

#include "store/curcell.hpp"
#include <array>
#include <span>

inline constexpr int kCellBlock = 55;

// The current phase's cell as the cell loaders leave it (words 1 to 15):
// 1-6 the coefficients of (sin theta / lambda)^2 =
//   c1 h^2 + c2 k^2 + c3 l^2 + c4 hk + c5 hl + c6 kl;
// 7-9 a b c; 10-12 alpha beta gamma in degrees; 13-15 their sines.
// Words 7 to 15 are also where callers of wrcell put the cell they store.
struct Phasecell {
    std::array<double, 15> w{};
    double& operator()(int i) { return w.at(i - 1); }
    std::span<double, 9> cellargs() { return std::span<double, 9>(w.data() + 6, 9); }
};
inline Phasecell phasecell;


// Writes phase p's block of list 1 from cell = a b c, then the angles (in
// degrees when the first angle is 1.5 or more, else their cosines), then
// three words that are carried across. The blocks of phases 1 to p - 1 stay;
// later ones are dropped.
void wrcell(std::span<const double, 9> cell, int p);
// Loads list 1 and makes phase p's cell current in phasecell; does nothing
// when list 1 does not exist.
void ldcell(int p);
// The same for the saved copy, list 34.
void wrcellsav(std::span<const double, 9> cell, int p);
void ldcellsav(int p);

// Reciprocal of a direct cell: cell[1..6] = a b c (Angstrom), alpha beta gamma
// (radians); gives [1..6] = a* b* c* (1/Angstrom), cos alpha*, cos beta*,
// cos gamma* (place 0 unused in both).
std::array<double, 7> recipof(const std::array<double, 7>& cell);

// Completes curcell from its direct part; converts the angles to radians in
// place, so they must hold degrees on every call.
void recipcell();

// 2-theta in degrees of a reflection with (sin theta / lambda)^2 = s2 for the
// second wavelength; 180 when sin theta would exceed 1.
double twotheta(double s2);

// Angle in whole degrees between the reciprocal vectors h1 and h2 under the
// metric g11 h^2 + g22 k^2 + g33 l^2 + 2 g12 hk + 2 g13 hl + 2 g23 kl.
int reflangle(double g11, double g22, double g33, double g12, double g13, double g23,
              const std::array<int, 3>& h1, const std::array<int, 3>& h2);
