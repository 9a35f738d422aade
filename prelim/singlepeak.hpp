#pragma once
// The phase chain of the reference ranges (`prelimphase`: the intensity of
// every reference reflection is already known) and the single-peak step:
// `singlepeakstep` shows the whole pattern after the range fits and lets the
// user mark single-peak intervals; `singlepeakranges` turns the marked
// intervals into new reference ranges.

#include "records/workarrays.hpp"

void prelimphase(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1,
                 double fill);

// status: 0, 100 (intervals changed), 1111 (Exit) or another action.
void singlepeakstep(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1,
                    int& status);

// nsel: the phases whose marked interval became a new range; they carry
// range numbers from the phase count downwards. A marked interval that
// holds no reflection is refused: that phase keeps its earlier fit and its
// range number becomes 0.
void singlepeakranges(Array3<int>& ihkl, Array3<double>& setfc, int& nsel);
