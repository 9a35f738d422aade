#pragma once
// Background models of the whole pattern: `bkgmodel` builds a first
// background without any phase (interpolation points in the gaps between
// reflections, a target background through them, and for the polynomial and
// Chebyshev models a least-squares fit of the coefficients to that target
// over several numbers of terms); `bkgdefpts` finds the default points,
// `bkgsample` reads the target for the Chebyshev expansion, and the
// background least squares `bkgcycle`, `bkgstep`, `bkgrfac` fits the
// coefficients b1..b36 (globpars) to `bkgtarget` with the weights 1/target.
//
// The working storage below is overwritten by every call of bkgmodel,
// bkgestimate and bkgrietveld. Points are numbered from 1.

#include <array>
#include <span>

#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "records/workstore.hpp"

inline constexpr int kMaxWorkPoints = 1000;

// Working interpolation points (2-theta in degrees, counts), the two end
// points included.
struct Bkgwpts {
    int count = 0;
    std::array<double, kMaxWorkPoints + 1> tth{};
    std::array<double, kMaxWorkPoints + 1> counts{};
};
inline Bkgwpts bkgwpts;

// The background the fit aims at, one value per pattern point: the counts,
// replaced between the first and the last interpolation point by the
// linear interpolation of the points.
inline std::array<double, kMaxPoints + 1> bkgtarget{};

// The smallest smoothed count (at least 1.0): the start of the constant term.
inline double bkgfloor = 1.0;

// Chebyshev expansion of bkgtarget over the working range, c1..c36.
inline std::array<double, kMaxBkgCoef> bkgcheb{};

// Trials of the term-count search: R = (Rp + Rwp)/2 of each trial, and the
// term count and coefficients of the best trial so far. The rejected-cycle
// counter is KSTOP and the chi-square words are chisq (engine).
struct Bkgfit {
    std::array<double, 11> rtrial{};
    int bestn = 0;
    std::array<double, kMaxBkgCoef + 1> bestcoef{};
    int singular = 0; // 1 once a singular matrix was reported in this fit;
                      // cleared where a fit starts (a whole term search
                      // of bkgmodel and bkgrietveld is one fit)
};
inline Bkgfit bkgfit;

// mode 0: from default points, stored in bkgpoints, then the background
// prompt (status receives the action code; 1111 after Exit). mode 1: from
// the user's points in bkgpoints, no prompt, status unchanged.
void bkgmodel(int mode, int& status);

// Default interpolation points of the working range from the reflection
// table `reftable` (2-theta in column 12); wmax is the largest low-angle
// peak width of the phases.
void bkgdefpts(int& count, std::array<double, kMaxWorkPoints + 1>& tth,
               std::array<double, kMaxWorkPoints + 1>& counts, double wmax);

// bkgtarget at the point of the working range that y in [-1, 1] maps to.
double bkgsample(double y);

// coef[j - 1] := (2/n) sum over k = 1..n of f_k cos(pi (j - 1)(k - 0.5)/n)
// with f_k = bkgsample(cos(pi (k - 0.5)/n) (b - a)/2 + (b + a)/2), j = 1..n.
void chebcoef(double a, double b, std::span<double> coef, int n);

// One cycle of the background least squares; nterms becomes 0 once the fit
// has converged. A rejected cycle (chi-square up by more than 0.3 %, or a
// singular normal matrix) puts the coefficients back and counts in KSTOP.
void bkgcycle(int cycle, int maxcycle, int& nterms);
// Builds and solves the normal equations of nterms terms into the solution
// vectors of the global values (phpars newval, shift, esd). Returns 0, or -1
// when the matrix is singular (a term without weight or a zero row).
int bkgstep(int cycle, int nterms);
// R factors of the background fit into rfacs (Rp, Rwp and their sums) and
// chisq.current; all 0 when the targets or their weighted squares do not
// sum to a positive value.
void bkgrfac();
// The rejection test of a cycle: chi-square up by more than 0.3 %.
bool bkgworse(double previous, double current);

// The background of the working pattern at the end of a model: the working
// weights 1/target (0 where the target is not positive).
void bkgweights();

// Shared part of bkgmodel and bkgrietveld: the reflection table of the plot
// (setunit: column 5 of phkl := 3.0 first); returns wmax.
double bkgrefltable(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, bool setunit);
// The interpolated target between the working points wp (step 6 of the
// model); min is the working minimum in force.
void bkginterp(int count, const std::array<double, kMaxWorkPoints + 1>& tth,
               const std::array<double, kMaxWorkPoints + 1>& counts);
// The model branches (step 7): best is the smallest smoothed count, tmin
// and tmax the working limits to put back.
void bkgbranches(double best, double tmin, double tmax);
