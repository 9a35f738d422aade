#pragma once
// Orientation, fit, zoom and projection of the structure viewer's picture.

// Centres the picture on the displayed atoms.
void viewfit();
// Fits the picture to the window and sets its world-to-pixel transform.
void viewzoom(int mode);
// Screen coordinates and depth of every displayed atom.
void viewproj();
