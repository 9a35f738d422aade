#pragma once
// The sdl backend's face to display.cpp: everything here runs its SDL calls
// on the one UI thread (sdl.cpp); without SDL (VARDEL_WITH_SDL=OFF) the
// stand-in sdl_none.cpp reports that no window can open.

#include "platform/size.hpp"
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::sdl {

// Starts the UI thread and SDL's video; false (one line to standard error)
// when SDL cannot start. bounds: the usable display bounds.
bool start(Size& bounds);
// Creates the window (first call) or resizes it; waits until done.
bool open(int w, int h, std::string_view title);
// Copies a frame for the UI thread and wakes it.
void present(const std::vector<std::uint8_t>& indices, const std::array<std::uint32_t, 256>& palette, int w, int h);
void title(std::string_view text);
void cursor(bool wait);
void pointer(bool show);
void beep(); // the window system's bell
// Puts the frame back to a client area of w x h.
void fit(int w, int h);
long presented();
bool waitpresented(long count, int timeoutms);
// Posts quit and joins the UI thread (or leaves it parked when the window
// system was lost).
void stop();

} // namespace platform::sdl
