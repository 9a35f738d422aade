#pragma once
// Sorting of reflections by 2-theta and the overlap groups of the last
// phase.
//
// shellsort sorts rows of `sortbuf` in place: gaps n/2, n/4, ..., 1; for
// each gap, passes over the row pairs (i, i + gap) are repeated until one
// exchanges nothing, and a pair is exchanged (whole rows) only when its
// keys are strictly out of order, so equal keys never move past each other
// within a pass. Callers of subsystem 6 rely on this exact exchange order.
//
// sortrefD gathers the reflections of every phase into rows of 14 words
// (h, k, l, multiplicity, phase, |F|, 2-theta, s2, window factor, the three
// orientation factors, fobs column 5, FWHM), sorts them on 2-theta and puts
// each row back at the next place of its own phase; the second-wavelength
// 2-theta and the Lorentz-polarisation factors are recomputed. The other
// columns of setfc1 and fobs stay where they were. More than 25000
// reflections end the run with " OVERFLOW in sortrefD".
//
// sortticks sorts the rows of `reftable` on column 12 (2-theta); column 5
// stays in place.
//
// ovlgroups groups the reflections of the last phase whose 2-theta
// follow each other within 0.8 x the FWHM of the previous one, and shares
// each group's sum of mult x Fobs^2 among its members in proportion to
// mult x Fcalc^2 (by multiplicity when the group's Fcalc are all zero).

#include <array>

#include "records/workarrays.hpp"

inline constexpr int kSortWords = 350000;
// The sort buffer, words 1..kSortWords; a word holds an integer or a real.
extern std::array<double, kSortWords + 1> sortbuf;

// Sorts n rows of `width` words starting at word `first` on word |key|,
// ascending for key > 0, descending for key < 0.
void shellsort(int first, int n, int width, int key);

void sortrefD(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs,
              int& count);
void sortticks();
void ovlgroups(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs);

// The grouping and sharing of ovlgroups for phase p, on |Fcalc| in setfc
// column 1 and the FWHM of reflwidths.
void ovlshare(int p, const Array3<int>& ihkl, const Array3<double>& setfc, Array3<double>& fobs);
