#pragma once
// The "Resize graphic window" dialog (resizewin is declared in
// gui/files.hpp) and its group of option buttons.

#include <string>
#include <vector>

// A sunken Body Background box (x1, y1)-(x2, y2) holding count option
// buttons, one per row of lineheight + 4 pixels, left pixels in from the
// box's left edge; choice is on. Registers count controls after lastctl.
void optiongroup(int x1, int y1, int x2, int y2, int left, int choice, int count,
                 const std::vector<std::string>& labels, int& lastctl);
