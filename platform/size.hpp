#pragma once
// A size in pixels (a screen, a window's client area).

namespace platform {

struct Size {
    int w = 0, h = 0;
};

} // namespace platform
