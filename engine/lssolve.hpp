#pragma once
// Solution of the normal equations: the diagonal-scaled system is factorised
// (ludecomp), solved and inverted; every refined value gets its damped shift
// and its e.s.d. sqrt(sigma2 [M^-1]_ii) with sigma2 = chi2 / (N - n); the
// "Parameter Old Shift New e.s.d" table goes to the listing and the
// correlation matrix to unit 99 ("fort.99" beside the structure file). Also the
// convergence test and the restore of a rejected cycle.

#include "engine/normal.hpp"

inline constexpr int kCorrUnit = 99;
inline constexpr int kCorrBand = 14; // refined parameters per band

struct LsSolution {
    LsMatrix scaled = LsMatrix(std::size_t(kMaxLsParams) * kMaxLsParams);
    LsMatrix inv = LsMatrix(std::size_t(kMaxLsParams) * kMaxLsParams);
    std::vector<double> sol = std::vector<double>(kMaxLsParams + 1, 0.0);
    std::vector<double> diag = std::vector<double>(kMaxLsParams + 1, 0.0); // M(i,i)
    std::vector<int> pivot = std::vector<int>(kMaxLsParams, 0);
    double det = 0;
    double sigma2 = 0;
    bool corropen = false; // unit 99 opened in this run
    bool corrlost = false; // its file could not be used: warned once, no correlation file
};
extern LsSolution lssol;

// Solves the n rows of normaleq refined in the slot and applies the shifts.
// A singular system ends the run in error.
void lssolve(int slot, int n);

// Correlation of rows i and j of the last solution.
double lscorr(int i, int j);

// Convergence test of the slot: clears every refine flag of every slot in
// use when the refinement has converged; returns true then.
bool convtest(int slot, int n);

// Puts back the values from before the rejected cycle for the groups refined
// in the slot and recomputes what depends on them.
void restorecycle(int slot);
