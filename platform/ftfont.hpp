#pragma once
// Real fonts through fontconfig and FreeType (inside platform/; fonts.cpp is
// the face everyone else uses).

#include "platform/canvas.hpp"
#include "platform/fontinfo.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts FreeType and fontconfig once; false (one line to standard error)
// when they cannot start.
bool ftstart();
// The installed scalable families.
std::vector<std::string> ftfamilies();
// Selects face at cell height h (ascender + descender) and mean a-z advance w.
bool ftselect(const std::string& face, int h, int w, bool bold);
Fontinfo ftinfo();
int fttextwidth(std::string_view bytes);
void ftdrawtext(Canvas& canvas, int x, int y, std::string_view bytes, int colour);

} // namespace platform
