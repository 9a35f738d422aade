#pragma once
// The hard copy: the drawing area of the current window level saved as a BMP
// file, on a white or a black background.

// Redraw block of the image saver: the plot's 2-theta window, its y maximum
// and y-axis mode, and the points of the last pattern drawn.
struct Imgredraw {
    int first = 0, last = 0;
    double tthmin = 0, tthmax = 0, ymax = 0;
    int yaxis = 0;
};
inline Imgredraw imgredraw;

// The hard-copy dialog (Ctrl-P at any wait, the menu item "HardCopy").
// status is the result word of its message boxes.
void saveimage(int& status);
