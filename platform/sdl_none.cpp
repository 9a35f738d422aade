// Stand-in of the sdl backend for builds without SDL2.
#include "platform/sdlbackend.hpp"

#include "platform/display.hpp"

#ifndef VARDEL_HAVE_SDL

#include <cstdio>

namespace platform::sdl {

// Leaves the bounds untouched and reports failure, so false is the sign that no window exists.
bool start(Size&)
{
    std::fprintf(stderr, "vardel: this build has no SDL window; running without window\n");
    return false;
}
bool open(int, int, std::string_view) { return false; }
void present(const std::vector<std::uint8_t>&, const std::array<std::uint32_t, 256>&, int, int) {}
void title(std::string_view) {}
void cursor(bool) {}
void pointer(bool) {}
void beep() {}
void fit(int, int) {}
long presented() { return 0; }
// Fails at once without sleeping out the timeout, even for a count of 0.
bool waitpresented(long, int) { return false; }
void stop() {}

} // namespace platform::sdl

#endif
