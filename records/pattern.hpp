#pragma once
// The observed pattern of the data step (`obspattern`) and its 2-theta range
// (`tthrange`). The pattern readers fill them; list 12 carries them from step
// to step. Points are numbered from 1.

#include <array>

inline constexpr int kMaxPatPoints = 10000;

// Point count, processing window and nine point columns: 1 2-theta, 2
// observed counts, 3 calculated counts, 4 and 5 work columns, 6 sigma of the
// counts (0 without sigmas), 7 corrected 2-theta, 8 background, 9 a further
// work column (the fixed background).
struct Obspattern {
    int npts = 0;
    int first = 0, last = 0; // processing window, points
    std::array<std::array<double, kMaxPatPoints + 1>, 10> col{};
    double& at(int point, int column) { return col[column][point]; }
};
inline Obspattern obspattern;

// 2-theta minimum, maximum and step of the pattern, degrees.
struct Tthrange {
    double min = 0, max = 0, step = 0;
};
inline Tthrange tthrange;
