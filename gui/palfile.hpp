#pragma once
// Writing the palette file and reading it again while the window is open.
// The reader itself (rdpalette, gui/palette.hpp) serves the window start;
// the colour dialogs use these two.

// Writes colset and the four colour sets of colschemes to the palette file
// (instpaths.palfile, or the user's copy of it when it lies in the home
// directory, base/userconf.hpp) in the layout rdpalette reads: 89 lines of I3 fields,
// each colour channel as its low 6 bits. status: 0 written; 1 the file was
// found read only at its last read (nothing written, the user told in a
// box); -2 the file cannot be opened or written (the listing and a box say
// so; the window mode stays as it is). The screen is not touched apart from
// the box, which puts back what it covered.
void wrpalette(int& status);

// rdpalette for a dialog that discards its changes or starts afresh from the
// file. A file that cannot be opened or read leaves the colours in memory
// and the window mode as they were and is named in a box ("WARNING !"),
// with the line for a damaged file; status as rdpalette (0, -2, -3).
void palreread(int& status);

// Makes the set in use as colschemes holds it effective again: its 16 base
// colours with their shades as the platform palette (while the window is
// open) and its window colours as schemes 1 and 2 of winscheme.
void paluse();
