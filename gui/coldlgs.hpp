#pragma once
// The colour dialogs: the palette (" Define Palette ..."), the window
// colours (" Define Window Colors ..."), the drawing colours of the pattern
// plot (" Define Drawing Colors ...") and of the structure drawing
// (" Define Drawing Colours ..."), and the pick of one base colour
// (" Select a Colour ..."). Each offers the 16 base colours as cells and the
// four colour sets of the palette file as "Palette 1" to "Palette 4"; the
// changes show at once. Save keeps them in colschemes, OK also writes the
// palette file, Cancel reads it back. A key with a code below -99 closes
// the dialog without storing, and the screen shows the stored colours.

#include <array>
#include <string>
#include <vector>

// The 16 base colours of the set in use; base colours 5 to 16 can be
// changed. status: kEvEnter OK, kEvEscape Cancel, kEvRedraw a refresh request (the caller
// opens the dialog again); left as it was when a key closed it.
void palettedlg(int& status);

// The 11 window elements of the main window and of dialog windows, edited
// on the working schemes 3 and 4 and shown in an example window. status:
// set to 0 at opening; kEvEnter OK, kEvRedraw a refresh request, otherwise (kEvEscape Cancel,
// the code of a closing key) closed without applying.
void wincoldlg(int& status);
// The example window of wincoldlg in working scheme 4 (which 1) or 3;
// returns its rectangle.
void colpreview(int which, int& x1, int& y1, int& x2, int& y2);

// The 20 drawing colours of the pattern plot (plotcolours) under the
// caller's 17-character names, names[i - 1] for item i (items named "~" are
// skipped), in the window
// (x1, y1)-(x2, y2). The caller has kept the whole window (keepimage mode
// 1), which the dialog gives back when it closes. status: kEvEnter OK,
// kEvEscape Cancel, kEvRedraw a refresh request; left as it was when a key closed it.
void drawcoldlg(int x1, int y1, int x2, int y2, const std::vector<std::string>& names, int& status);

// The drawing colours 1 to 13 of the structure drawing: the 8 species
// items under the caller's names ("~" skipped), ghost atoms, bonds, labels,
// cell edges and highlights. Reads the palette file first; recolour (if
// any) follows every cell chosen for an item. status as drawcoldlg.
void structcoldlg(const std::array<std::string, 8>& species, void (*recolour)(int item, int colour), int& status);

// One base colour, offered first as colour, with the window's top left at
// (x1, y1); x2, y2 return its bottom right. OK returns the chosen colour
// (colour as passed when no cell was chosen), Cancel -1, Reset sets reset to
// 1 and leaves colour.
void pickcolour(int x1, int y1, int& x2, int& y2, int& colour, int& reset);
