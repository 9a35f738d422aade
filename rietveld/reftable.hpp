#pragma once
// The all-phase reflection table `reftable`: 13 real columns by 20000 rows
// (1-3 h, k, l; 4 phase number, negative for a second-wavelength copy; 5
// component flag; 6-11 reflection values; 12 2-theta; 13 the window
// half-width), and the three per-row words the later steps keep beside it.
// Rows are numbered from 1.

#include <array>

inline constexpr int kMaxReflRows = 20000;

struct Reftable {
    int rows = 0;
    std::array<std::array<double, kMaxReflRows + 1>, 14> col{};
    std::array<std::array<double, kMaxReflRows + 1>, 4> rowword{}; // words 1 to 3
    double& at(int row, int column) { return col[column][row]; }
};
inline Reftable reftable;
