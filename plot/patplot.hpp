#pragma once
// The pattern plot and the program's icon on the main window.

// Draws the program's small icon with its caption (window only).
void plotlogo();
