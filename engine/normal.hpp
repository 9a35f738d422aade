#pragma once
// The normal equations of one least-squares cycle: the rows refined in a
// cycle slot, the derivative row of every pattern point, the weighted sums
// `normalmat` and `lsrhs`, and `buildnormal`, which builds them, solves them
// through lssolve and runs the shift checks.
//
// Rows come in this order: the background terms (nb of them), then zero,
// Abs1 and Abs2 when refined, then phase by phase the refined places in
// place order (cell, profile, anisotropic, atoms, orientation). A cell
// parameter tied to a by the crystal family (b in families 4 to 6, c in
// family 6) and an atom merged into another (site count 0) get no row.

#include <vector>

#include "engine/workarrays.hpp"

inline constexpr int kMaxLsParams = 702;

// One row of the normal equations: phase 0 with place 1..39 for the global
// values, or phase p with its place 1..2055.
struct LsRow {
    int p = 0;
    int place = 0;
};

struct NormalEq {
    std::vector<double> mat = std::vector<double>(std::size_t(kMaxLsParams) * kMaxLsParams, 0.0);
    std::vector<double> rhs = std::vector<double>(kMaxLsParams + 1, 0.0);
    int n = 0;   // rows in use
    int nb = 0;  // background rows
    std::vector<LsRow> rows = std::vector<LsRow>(kMaxLsParams + 1); // 1..n
    // element (i, j) of the column-major n x n block, 1-based
    double& operator()(int i, int j) { return mat[std::size_t(i - 1) + std::size_t(kMaxLsParams) * std::size_t(j - 1)]; }
};
extern NormalEq normaleq;

// True when the place of phase p gets a row in the slot: its flag is exactly
// 1 and its group is on (atoms: flag above 0, atoms on and a non-zero site
// count), and it is not tied.
bool lsrefined(int slot, int p, int place);

// Numbers the rows of the slot into normaleq.rows, n and nb; returns n.
int lsnumber(int slot);

// The derivative row of point i (1..n) for the rows numbered by lsnumber.
void lsderrow(int i, double* row);

// Adds w row row^T to the upper triangle of the n x n block and w delta row to
// the right-hand side.
void lsaccumulate(int n, const double* row, double w, double delta);
// Mirrors the upper triangle into the lower one.
void lsmirror(int n);

// Clears the derivative columns of phase p and makes its metric current.
void clearders(int p);

// The cycle's normal equations for the slot with n refined parameters:
// prepares the reflection terms, the derivative columns, sums the equations
// over every point, solves them (lssolve) and runs the shift checks.
void buildnormal(int slot, int n);

// The per-reflection derivatives of |F|^2 of phase p with respect to every
// atom's x, y, z, B and stored occupancy, the |F| column and the theta rates
// of |F|^2; needs the phase's symmetry, atoms and types selected.
void atomderivs(int p, int mode);
