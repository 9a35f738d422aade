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

// The palette file holds four colour sets. Each set has 20 drawing colours
// (the curves and marks of the pattern plot and the structure drawing), 11
// window-element colours for the main window and 11 for dialog windows (all
// colour indices 0 to 255), and 16 base colours packed as red + 256 green +
// 65536 blue in 6-bit channels; the other 240 palette entries are derived
// from the base colours (palshades, gui/colours.hpp). Every list comes as a
// default and a current copy: the colour dialogs edit the current one and
// offer the default back.
struct Colschemes {
    static constexpr int kSets = 4;
    static constexpr int kDraw = 20;    // drawing colours
    static constexpr int kElements = 11; // window elements
    struct Set {
        std::array<int, kDraw + 1> defdraw{}, curdraw{};          // items 1..20
        std::array<int, kElements + 1> defmain{}, defdialog{};    // elements 1..11
        std::array<int, kElements + 1> curmain{}, curdialog{};    // elements 1..11
        std::array<int, 256> curpal{}, defpal{}; // by colour index; the file holds 0..15
        bool operator==(const Set&) const = default;
    };
    std::array<Set, kSets + 1> set{}; // sets 1..4
};

// The four sets as shipped (gui/palette_builtin.cpp, generated with the
// palette file): in force until the file has been read, and kept when it is
// damaged.
Colschemes builtinschemes();
int builtincolset();

inline Colschemes colschemes = builtinschemes();
inline int colset = builtincolset(); // the set in use, 1 to 4

// The 20 drawing colours in use (items 1..20), copied from the current
// drawing colours of the set in use by the window start and the colour
// dialogs; the pattern plot and the structure drawing draw with them.
inline std::array<int, Colschemes::kDraw + 1> plotcolours{};

// Reads the palette file (instpaths.palfile) into colschemes and colset,
// makes the set in use effective (schemes 1 and 2 of winscheme; the platform
// palette only while the window is open) and tests whether the file can be
// written back (palwritable). A set number outside 1 to 4 is read as 1.
// status: 0 read; -2 the file cannot be opened (the listing says so and
// winmode becomes 0); -3 the file is damaged (a field that is not a number,
// fewer than 89 lines): nothing in memory changes, the file is not touched,
// the listing names the line, which palbadline keeps.
void rdpalette(int& status);
inline int palbadline = 0;

// Puts the colours and the palette words back to their values at program
// start (the shipped sets, nothing read).
inline void palettereset()
{
    palwritable = 1;
    for (auto& s : winscheme) s.fill(0);
    colschemes = builtinschemes();
    colset = builtincolset();
    plotcolours.fill(0);
    palbadline = 0;
}
