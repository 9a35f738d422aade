#pragma once
// The text browser: a long text of numbered lines in a scrolling window over
// the current window level, in the fixed-pitch font, with a vertical and a
// horizontal scroll bar and two buttons at the bottom. With rawenter set it
// is a line editor (Enter splits a line, Backspace at a line's start joins it
// to the one above, Ctrl-Y deletes a line).
//
// The text lives in brwstore, one string per line, whole: lines move between
// rows as they are, so a line nobody edited comes back unchanged however
// long it is. The loaders below and the callers (mode 9) fill it.

#include <string>
#include <string_view>
#include <vector>

// The text: line k is brwstore[k - 1]; brwlines() is the number of lines.
inline std::vector<std::string> brwstore;
inline int brwlines() { return static_cast<int>(brwstore.size()); }

// Set by the caller before Browser:
//   3 " List of Atoms" (atomlist), view only, first button "Print";
//   4 " General informations" (GenInfo), "Print";
//   5 the listing, only the button "Cancel";
//   7 the project file named in jobfiles 1, edited, "Accept" writes it back;
//   8 the file open on the unit given in STATUS, titled TITLE, "Print";
//   9 the caller's text in brwstore, titled TITLE, "Save".
// With rawenter 1 the first button reads "Accept".
inline int brwmode = 0;

// The browser. STATUS: in mode 8 the unit to show; on return 1 for the first
// button (mode 5: also Cancel), 2 for Cancel; unchanged when the mode-7 file
// cannot be loaded. Every mode but 9 empties brwstore on return.
void Browser(int& status, std::string_view title);

// Draws the page with line trunc(top) in the first row and column
// nint(left) in the first column, on the current level in the fixed font.
void browsepage(double top, double left, int maxw, int step);

// The loaders and writers of brwstore.
void brwlisting();        // the listing file, read by its name
void brwload(int& status); // mode 7: the file of jobfiles 1; status 0 or -1
void brwsave();           // writes the text back to the file of jobfiles 1
void brwprint();          // appends the text to the listing (unit 6)
