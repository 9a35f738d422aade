#pragma once
// reftable: the all-phase reflection table of the refinement that the
// pattern plot marks, 13 columns of 20000 rows: 1-3 h, k, l, 4 phase
// (negative for a second-wavelength copy), 5 the summation half-width word,
// 6 multiplicity, 7 intensity, 8 |F|, 9-11 further terms, 12 2-theta
// (degrees), 13 the tick height. Integers are kept as exact doubles.
// Element (row, column) is indexed from 1.

#include <array>

inline constexpr int kRefTableRows = 20000;
inline constexpr int kRefTableCols = 13;

struct RefTable {
    std::array<std::array<double, kRefTableRows + 1>, kRefTableCols + 1> col{};
    double& operator()(int row, int c) { return col[c][row]; }
};
inline RefTable reftable;
