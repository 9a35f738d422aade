#pragma once
// Colours of the windows and the plot and the palette file they come from.

// 0 when the palette file cannot be written back; set by the palette reader.
inline int palwritable = 1;

#include <array>

// Colour indices of the 11 window elements for the 4 colour schemes, 1-based:
// winscheme[scheme][element], elements 1 HighLight, 2 Normal, 3 Shadow,
// 4 Body Background, 5 Body Foreground, 6 Title Background, 7 Title
// Foreground, 8 Button HighLight, 9 Button Face, 10 Button Shadow,
// 11 Button Foreground. Schemes 1 (main window) and 2 (dialogs) come from the
// colour set in use; 3 and 4 are working copies of the window-colours dialog.
inline std::array<std::array<int, 12>, 5> winscheme{};
