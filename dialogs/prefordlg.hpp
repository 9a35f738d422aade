#pragma once
// The dialog "Preferred Orientations": for one phase at a time the
// candidate planes of the preferred-orientation search with their G
// values (pocands), listed in the fixed-pitch font. It stores nothing.

#include <string>

// width x height of the window, centred on the plot; status the control
// that closed it ("Cancel").
void prefordlg(int width, int height, int& status);

// The plane search run for a phase; polisting unless a test replaces it.
inline void (*posearch)(int phase) = nullptr;

// Row i of the candidate list: (2X,3I4,5X,F8.4).
std::string porow(int i);
