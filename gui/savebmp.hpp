#pragma once
// A screen rectangle as a picture file.

#include <string>

// Writes the rectangle (x1, y1)-(x2, y2) of the graphics window, corners
// included, as a 24-bit BMP file through the palette in use. Returns whether
// the file was written (logged "bmp PATH").
bool savebmp(const std::string& file, int x1, int y1, int x2, int y2);
