#pragma once
// Orientation, fit, zoom and projection of the structure viewer's picture.

// Centres the picture on the displayed atoms and measures its screen
// extent (perspective included).
void viewfit();
// Fits the extent to the current level's inner rectangle and sets the
// world-to-pixel transform plotxform (mode 0 the stored window, 2 no
// margin, 5 a quarter margin, others a twentieth, 4 the extent alone).
void viewzoom(int mode);
// Pixel position and radius of every entry; the mean atom radius in pixels.
void viewproj();
