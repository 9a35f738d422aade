#pragma once
// Text of the window: the font in use, its metrics, text width and drawing.
// Fonts are chosen by option texts "t'Face'h15w6be" (face between
// apostrophes, h cell height, w cell width, b best match, e bold).
// The built-in cell font serves the faces "Arial" and "Courier" always; with
// real fonts (fontconfig and FreeType, not in headless mode nor with
// VARDEL_FONT=cell) every installed scalable family can be chosen.
// Text is anchored at its top left (baseline y + ascent) and drawn
// transparently in one palette index; bytes 128-255 are Windows-1252 and
// control bytes draw nothing but advance one blank.

#include "platform/canvas.hpp"
#include "platform/fontinfo.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Selects the font an option text describes; false (font unchanged) for an
// unknown face or a text that is no font option.
bool selectfont(std::string_view option);
Fontinfo fontinfo();
int textwidth(std::string_view bytes);
void drawtext(Canvas& canvas, int x, int y, std::string_view bytes, int colour);

// The face names that can be selected: distinct, at most 200, sorted by bytes,
// always with "Arial" and "Courier".
std::vector<std::string> facetable();

// Built-in cell font only (headless display or VARDEL_FONT=cell), decided at
// the first font call; usecellfont() forces it (tests).
bool cellfontonly();
void usecellfont(bool on);
// Forgets the font choice; the next font call decides again (new display).
void resetfonts();

} // namespace platform
