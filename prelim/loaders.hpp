#pragma once
// Loaders of the refinement working storage: the stored pattern (list 12)
// into patarrays, every phase's cell (list 1), symmetry (list 2), cell
// content (list 3) and atoms (list 15) into the multi-phase tables, and the
// reflections (list 6) into and out of the work arrays. Every phase means
// phases 1 to nphasework.nphase. The twins ending in "sav" do the same with
// the saved copies of the refinement state: list 32 for the pattern, 34 for
// the cells, 35 for the atoms and 36 for the reflections.

#include "records/workarrays.hpp"

void getpattern();
void getcells();
void getsymm();
void getcontents();
void getcoords();
void getreflarr(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);
void putreflarr(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);

void getpatsav();
void getcellsav();
void getcoordsav();
void getreflsav(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);
void putreflsav(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);
