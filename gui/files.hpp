#pragma once
// The file and text dialogs of the graphics layer: the text browser, the file
// chooser with its path helpers, the help viewer and help display, the
// window-size dialog and the hard copy.

#include "gui/browser.hpp"
#include "gui/chooser.hpp"
#include "gui/hardcopy.hpp"
#include "gui/help.hpp"

// Window-size dialog; status 10 when a new size was applied.
void resizewin(int step, int& status);
