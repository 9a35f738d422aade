#pragma once
// Clears the body of the current window level: inside its frame and
// border, 3 pixels in, above the status strip on level 1, filled with the
// Normal colour of the scheme in use.
void clearbody();
