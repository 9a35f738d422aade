#pragma once
// The all-phase reflection table `reftable` of the refinement and the plot
// ticks: 13 real columns by 20000 rows (1-3 h, k, l; 4 phase number, negative
// for a second-wavelength copy; 5 component or half-width word; 6
// multiplicity; 7 intensity; 8 |F|; 9-11 further terms; 12 2-theta in
// degrees; 13 the window half-width or tick height, as the writer of the
// table sets it), and the three per-row words the later steps keep beside it.
// Integers are kept as exact doubles. Rows and columns are numbered from 1.

#include <array>

inline constexpr int kMaxReflRows = 20000;
inline constexpr int kRefTableRows = kMaxReflRows;
inline constexpr int kRefTableCols = 13;

struct Reftable {
    int rows = 0;
    std::array<std::array<double, kMaxReflRows + 1>, kRefTableCols + 1> col{};
    std::array<std::array<double, kMaxReflRows + 1>, 4> rowword{}; // words 1 to 3
    double& at(int row, int column) { return col[column][row]; }
    double& operator()(int row, int column) { return col[column][row]; }
};
using RefTable = Reftable;
inline Reftable reftable;
