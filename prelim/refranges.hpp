#pragma once
// Reference ranges of the preliminary fit: `setrefranges` picks per phase a
// few strong reflections that are as free as possible of other phases'
// reflections and groups the phases into ranges; `refwindow` turns a group
// into a window of pattern points with its background level.

#include "records/workarrays.hpp"

// Reads the reflections of every phase from ihkl and setfc (|F| or the
// stored amplitude in column 1, 2-theta in column 2, window factor
// 1 + I/Imax in column 7); fills refranges, the range records of
// prelimtable and reftable. A phase with no usable reflection is left
// without a range (range number 0).
void setrefranges(const Array3<int>& ihkl, const Array3<double>& setfc);

// Window of phase p: from x - left to x + right, cut to the working pattern
// (corrected 2-theta); its first and last point and the lowest count in it.
void refwindow(int p, double x, double left, double right);

// The smallest window factor r accepted as a reference reflection, from the
// total reflection count of all phases.
double refrlimit(int nrefl);

// The intensity value of reflection j of phase p: the stored amplitude for
// intensity model 2, else |F|.
double refvalue(int p, int j, const Array3<double>& setfc);

// Row `row` (from 1) of the 8-word sort rows of reflection j of phase p:
// the four index words, the phase, 2-theta, the window factor and value.
void refsortrow(int row, int p, int j, const Array3<int>& ihkl, const Array3<double>& setfc, double value);
