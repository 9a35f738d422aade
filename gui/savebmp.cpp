/*
 * Cuts a rectangle out of a snapshot of the canvas and passes its pixels to the platform's BMP
 * writer, with the wait flag off meanwhile.
 */
#include "gui/savebmp.hpp"

#include "base/listing.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"

#include <algorithm>

bool savebmp(const std::string& file, int x1, int y1, int x2, int y2)
{
    waitflagoff();
    const platform::Canvas& cv = platform::canvas();
    const platform::Rgb whole = cv.snapshot();
    // The corners may come in either order. A rectangle wholly outside the canvas leaves l > r or
    // t > b, and false is returned.
    const int l = std::max(0, std::min(x1, x2)), r = std::min(cv.width() - 1, std::max(x1, x2));
    const int t = std::max(0, std::min(y1, y2)), b = std::min(cv.height() - 1, std::max(y1, y2));
    bool ok = false;
    if (l <= r && t <= b) {
        platform::Rgb part;
        part.w = r - l + 1;
        part.h = b - t + 1;
        part.px.reserve(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h) * 3);
        for (int y = t; y <= b; ++y) {
            // Three values a pixel: for width 100, l = 10 and y = 2 the row starts at (200 + 10) *
            // 3 = 630.
            const auto row = whole.px.begin() + (static_cast<std::ptrdiff_t>(y) * whole.w + l) * 3;
            part.px.insert(part.px.end(), row, row + static_cast<std::ptrdiff_t>(part.w) * 3);
        }
        const std::string name(rtrim(file));
        ok = platform::writebmp(name, part);
        if (ok) platform::logevent("bmp " + name);
    }
    waitflagon();
    return ok;
}
