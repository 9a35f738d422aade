#pragma once
// The option words of the project record `projopts` (words 1..10): caption
// line, pattern file type, standard phase, source, geometry, anomalous
// scattering, polarization, absorption, format mode, sigma. The project
// dialog owns the record; the DATA directive filetype sets word 2.

#include <array>

struct ProjOpts {
    std::array<int, 11> w{0, 0, 2, 0, 1, 1, 1, 0, 0, 1, 0}; // New-mode defaults, 1-based
    int& operator[](int i) { return w.at(i); }
};
inline ProjOpts projopts;

// Pattern file types (word 2): 0 user format text, 1 2-theta beside each
// count, 2 counts only, 3 a row of 2-theta values and a row of counts.
inline constexpr int kOptFileType = 2;
