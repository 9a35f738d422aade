#pragma once
// "Structure Factor Calculation Procedure": per phase, Le Bail intensities
// (first option) or structure factors from the atoms (second option,
// labelled with the phase file's name). OK stores the choice in intmodel
// (1 Le Bail, 0 structure factors); a phase on a stored amplitude table
// (model 2) is shown with both options off and cannot be changed.
//
// Tab moves the focus over the options and buttons; Enter acts as a click
// on the focused control; a refresh request (Ctrl-L) draws the dialog again.

// x, y: the top left corner; status 1 after OK, 2 after Cancel.
void modeldialog(int x, int y, int& status);
