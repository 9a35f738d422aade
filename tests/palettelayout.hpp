#pragma once
// The layout of the shipped palette file BelvoroV.pal, as the tests of the
// file and of its record round trip read it.

#include <vector>

// Field counts of the 89 lines: colset, then per set the drawing colours
// (default, current), the window colours (4 lines) and 16 base colours.
inline std::vector<int> palette_layout()
{
    std::vector<int> n{1};
    for (int s = 0; s < 4; ++s) {
        for (int f : {20, 20, 11, 11, 11, 11}) n.push_back(f);
        for (int k = 0; k < 16; ++k) n.push_back(6);
    }
    return n;
}
