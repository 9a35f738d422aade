#pragma once
// The two fonts of the window, normal and fixed pitch, as the configuration
// file names them (fonttable, gui/gwin.hpp).

#include <string>
#include <string_view>

// The font option text of face(1:flen) at the given cell height and width
// ("t'Arial'h15w6be"; a height of 0 or less leaves out the height, a width
// of 0 or less the width), blank-padded to 30 characters; a longer text
// (a face of up to 32 characters with both sizes) is kept whole.
std::string fontoption(std::string_view face, int flen, int height, int width);
// Selects that font (Graphs 32); fontcell is not refreshed.
void fontselect(std::string_view face, int flen, int height, int width);
// Select the normal or the fixed-pitch font and refresh fontcell.
void normfont();
void fixfont();
