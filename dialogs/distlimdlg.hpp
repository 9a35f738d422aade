#pragma once
// The dialog " Distances and Angles Limits ": the phase whose distances
// and angles are to be listed, the two table switches and the limits of
// both tables (distlimits). "OK" reads back the limit texts that were
// changed (an untouched limit keeps its stored value, bit for bit; a
// changed text that is not one number is refused with a warning). The
// limits are not checked against each other.

// (x, y) the top-left corner; distsw, angsw the table switches (edited in
// place); phase (out) the chosen phase, 1 at opening; status 1 after "OK",
// 2 after "Cancel".
void distlimdlg(int x, int y, int& distsw, int& angsw, int& phase, int& status);
