#pragma once
// Colour values and the window's palette.
//
// A colour value packs three 6-bit channels (0 to 63): red + 256 green +
// 65536 blue; 0x3f3f3f is white. The palette has 256 entries, one per colour
// index. The palette file defines only base colours 0 to 15; every base
// colour c also has four darker shades at c + 16, 32, 48, 64, eight tints
// towards white at c + 80, 96, ..., 192 and white at c + 208, 224, 240, so
// that dialogs and plots can use graded colours of each base colour.

#include <array>

// Fills entries 16..255 of pal from its base colours 0..15 and loads all 256
// as the window's palette (drawn pixels take the new colours).
void palshades(std::array<int, 256>& pal);
// The arithmetic of palshades alone, without loading the palette.
void shadepalette(std::array<int, 256>& pal);

// Sets palette entry index (low 16 bits; entries above 255 do not exist).
void palentry(int index, int colour);

int rgbpack(int r, int g, int b);
// The three channels of a colour value, each its low 6 bits.
void rgbunpack(int colour, int& r, int& g, int& b);
