#pragma once
// The dialogs and plot tools that the workflow controller opens through the
// entry table (gui/guisvc.hpp). Each routine is defined by the dialog or tool
// that owns it; until it exists, gui/guistandins.cpp holds a stand-in that
// draws nothing and answers as if the user had cancelled.

#include <array>
#include <string>
#include <vector>

// Plot tools: the plot's own (plot/plottools.hpp).
#include "plot/plottools.hpp"

// Intensity model per phase (1 OK, 2 Cancel).
void modeldialog(int x, int y, int& status);
