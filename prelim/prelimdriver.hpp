#pragma once
// The fit of one reference range of the preliminary step: `firstprofile`
// computes the first calculated pattern with an overall scale estimate,
// `prelimflags` chooses what is refined at a level (1: zero shift,
// background and scales; 2: also w and m0 of the phases not fitted
// before), `prelimrefine` runs the least-squares sweeps over the ten cycle
// slots and moves between levels, and `prelimplot` prepares the plot of the
// range.

#include "records/workarrays.hpp"

// Most cycles one call of prelimrefine runs.
inline constexpr int kPrelimMaxCycles = 50;
// Most parameters refined in one slot.
inline constexpr int kPrelimMaxRefined = 702;

void firstprofile(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1, int& status);
void prelimflags(int level);
void prelimrefine(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1, Array3<double>& fobs, int& status);
void prelimplot(double scale, Array3<int>& ihkl, Array3<double>& setfc);

// When set, prelimrefine calls this instead of the least-squares cycle for
// slot k with nactot refined parameters; tests install a scripted double.
inline void (*prelimcyclehook)(int k, int nactot) = nullptr;
