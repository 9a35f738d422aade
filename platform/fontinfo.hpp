#pragma once
// The metrics of the font in use, as the cell font and the real fonts give them.

namespace platform {

struct Fontinfo {
    int type = 0;        // 1 fixed pitch, 0 proportional
    int ascent = 0;      // pixels above the baseline
    int pixwidth = 0;    // cell width of a fixed-pitch face, else 0
    int height = 0;      // cell height
    double avgwidth = 0; // mean advance of "a" to "z"
};

} // namespace platform
