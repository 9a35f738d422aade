#pragma once
// Pictures on disc: PNG read and write (through cairo), 24-bit BMP write, and
// the exact comparer of the snapshot tests.

#include "platform/canvas.hpp"

#include <string>

namespace platform {

bool writepng(const std::string& path, const Rgb& img);
bool readpng(const std::string& path, Rgb& img);
bool writebmp(const std::string& path, const Rgb& img);

struct Imagediff {
    bool same = false;
    long count = 0;                      // differing pixels (all, when the sizes differ)
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1; // their bounding box
    std::string text;                    // one line for a failure message
};

// Compares actual with the golden PNG. On a mismatch writes NAME.actual.png
// and NAME.diff.png (differing pixels red on a grey copy) into outdir. With
// VARDEL_UPDATE_GOLDEN=1 the golden is rewritten instead and the result is same.
// Pixels inside a mask rectangle (x1, y1, x2, y2 inclusive) are not compared.
struct Maskrect {
    int x1, y1, x2, y2;
};
Imagediff compareimage(const Rgb& actual, const std::string& golden, const std::string& outdir,
                       const std::string& name, const std::vector<Maskrect>& masks = {});

} // namespace platform
