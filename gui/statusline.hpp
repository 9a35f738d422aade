#pragma once
// The status line: the strip along the bottom of the main window where the
// prompts and the messages of long computations appear, with a progress bar
// in its right part (statusbar and statprompt are declared in gui/gwin.hpp).

#include <string>

// The status message: 80 characters, their count, and the show-on-entry
// flag that a tool sets so that its caller shows the text.
struct Statmsg {
    std::string text = std::string(80, ' ');
    int count = 0;
    int show = 0;
};
inline Statmsg statmsg;
inline void statuslinereset() { statmsg = Statmsg{}; }

// Writes statmsg into the second status strip, above the drawing area.
void statprompt2();
