#pragma once
// Translation of one SDL event into the raw events of the input queue (sdl
// builds only): typed text U+0020-U+007E as is and U+00A0-U+00FF as 160-255;
// Return and keypad Enter 13, Escape 27, Backspace 8, Tab 9; Ctrl+letter
// without Alt 1-26; End, Down, PageDown, Left, Right, Home, Up, PageUp,
// Delete and the keypad's 1-4, 6-9 and period with NumLock off 1001-1011;
// pointer motion and the left and right buttons; the window's close button;
// focus lost.

#include "platform/input.hpp"

#include <SDL.h>

#include <vector>

namespace platform {

std::vector<RawEvent> translate(const SDL_Event& e);

} // namespace platform
