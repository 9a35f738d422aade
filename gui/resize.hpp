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

// The frame of the window was resized by the user to a client area of
// w x h: the window is opened again at that size within the limits, as the
// dialog's OK does, and the frame is put back to the window's size where
// the limits hold it. True when the size changed (the caller redraws).
bool framefollow(int w, int h);
