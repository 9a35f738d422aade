#pragma once
// The calculated pattern and its agreement values: point weights
// (calcweights), background curve (calcbkg), clearing of the calculated
// columns (clearcalc), the sum of the scaled phase profiles with the R
// factors and chi-square (rfactors), the full recalculation (calcpattern)
// and the starting values of a Rietveld run (startvalues), plus the cell
// volumes and ZMV products of the phases (zmvtab, filled by calczmv).
//
// The calculated pattern at a point is background + sum over the phases
// of Scale x phprofile; yc of patarrays holds the sum without background.
// For background modes 2 and 4 the R factors compare the raw counts with
// the background plus the fixed background, weighted by the raw-count
// weights `rawweights`.

#include <array>

#include "records/agreement.hpp"
#include "records/datasettings.hpp"
#include "records/workarrays.hpp"
#include "records/workstore.hpp"

// First negative status that the background evaluation met in this run (a
// Chebyshev variable outside [-1, 1] beyond rounding), 0 while there was
// none. The preliminary and Rietveld steps end in error when it is set.
inline int bkgstatus = 0;

// Called by the preliminary and Rietveld steps: bkgstepstart clears
// `bkgstatus` and the once-per-step Chebyshev report; bkgstepend, after the
// step's own work, sets status to -1 when a background evaluation failed, so
// that the run ends in error instead of reporting success.
void bkgstepstart();
void bkgstepend(int& status);

// Weights of the raw counts, background modes 2 and 4.
inline std::array<double, kMaxPoints + 1> rawweights{};

void calcweights();
void calcbkg(int spare);
void calczmv();
void clearcalc(Array2<double>& derglob);
// P: parameters subtracted from the point count in the expected R values.
// A value whose denominator is 0 (no weighted counts, N - P <= 0) is 0.
void rfactors(int P, int spare);
void calcpattern(Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                 const Array3<double>& setfc, const Array3<double>& setfc1, int& spare);
void startvalues(Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                 const Array3<double>& setfc, const Array3<double>& setfc1, int& spare);

// The unscaled profile of phase p by its profiletype into phprofile.
void profilebytype(int p, Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                  const Array3<double>& setfc, const Array3<double>& setfc1);
