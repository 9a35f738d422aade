#pragma once
// Structure-viewer settings kept with the atoms of a phase: one integer,
// eight single reals and a 3 x 3 real matrix. The phase reader clears them
// for each phase; the atom list carries them in its header so that they come
// back with the atoms.

#include <array>

struct Viewsettings {
    int flag = 0;
    std::array<double, 8> words{};  // the eight single reals, in header order
    // 3 x 3, stored column by column; 101.0 in every element means "no
    // orientation kept yet".
    std::array<double, 9> matrix{101, 101, 101, 101, 101, 101, 101, 101, 101};
    double& m(int row, int col) { return matrix[(col - 1) * 3 + (row - 1)]; }
};
inline Viewsettings viewsettings;
