#pragma once
// The built-in fixed-cell font: glyphs of codes 32-126 and 160-255 in an
// 8 x 16 cell (made by tools/make-cellfont.cpp), drawn scaled nearest-neighbour
// to any cell height h and width w (when shrinking, a pixel is set when any
// pixel it covers is set). Every advance is w; the ascent h - h/5.

namespace platform {

extern const unsigned char kCellGlyphs[191][16];

// The 16 rows of code's glyph, or nullptr for a code without one.
inline const unsigned char* cellglyph(unsigned char code)
{
    if (code >= 32 && code <= 126) return kCellGlyphs[code - 32];
    if (code >= 160) return kCellGlyphs[code - 160 + 95];
    return nullptr;
}

} // namespace platform
