#pragma once
// Reference scenes drawn through Graphs, shared by the headless snapshot
// tests and the real-window test under Xvfb.

#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

namespace scenes {

// Fills, lines, ellipses, a polygon, bevel boxes, status line 1 and text on
// a 720 x 490 window.
inline void basic()
{
    Graphs(2, 6, "", winscheme[1][4], winscheme[1][4]);
    // Frame of the main window and the band above the drawing area.
    bevelbox(0, 0, 719, 489, 0, 1);
    fillbox(3, 3, 716, 37, winscheme[1][3], winscheme[1][2]);
    // Raised and sunken boxes with captions.
    bevelbox(20, 8, 110, 32, 0, 0);
    bevelbox(130, 8, 220, 32, 1, 0);
    graphx[1] = 40;
    graphy[1] = 12;
    Graphs(4, 90, "Zoom", 0, 0);
    graphx[1] = 150;
    graphy[1] = 12;
    Graphs(6, 90, "Cancel", 0, 0);
    // Drawing area: white, a diagonal fan of lines, a polyline.
    fillbox(3, 40, 716, 462, 8, 15);
    for (int k = 0; k < 8; ++k) drawline(20, 60, 20 + 40 * k, 300 - 25 * k, 1 + k);
    for (int k = 1; k <= 40; ++k) {
        graphx[static_cast<std::size_t>(k)] = 340 + 9 * k;
        graphy[static_cast<std::size_t>(k)] = 250 - (k * k * 7) % 150;
    }
    Graphs(40, 29, "", 4, 0);
    // Circles: outline, filled with a rim, filled without one.
    graphx[1] = 60;
    graphy[1] = 330;
    Graphs(50, 10, "", 1, 1);
    disc(170, 355, 25, 0, 1, 12);
    disc(240, 355, 12, 2, 1, 2);
    // A filled polygon with a black outline, and a star outline.
    const int px[] = {300, 380, 420, 360, 310};
    const int py[] = {320, 310, 380, 440, 400};
    for (int k = 0; k < 5; ++k) {
        graphx[static_cast<std::size_t>(k + 1)] = px[k];
        graphy[static_cast<std::size_t>(k + 1)] = py[k];
    }
    Graphs(5, 14, "", 0, 11);
    const int sx[] = {520, 545, 610, 555, 575, 520, 465, 485, 430, 495};
    const int sy[] = {300, 350, 355, 385, 450, 410, 450, 385, 355, 350};
    for (int k = 0; k < 10; ++k) {
        graphx[static_cast<std::size_t>(k + 1)] = sx[k];
        graphy[static_cast<std::size_t>(k + 1)] = sy[k];
    }
    Graphs(10, 13, "", 5, 0);
    // Text on a box and plain text.
    graphx[1] = 450;
    graphy[1] = 60;
    Graphs(14, 9, "2-Theta  Range", 0, 14);
    graphx[1] = 450;
    graphy[1] = 90;
    Graphs(25, 90, "Quartz 62.3 % (0.4) \xe9\xe0\xfc", 4, 0);
    // Status line 1.
    Graphs(33, 15, "Choose the 2-theta range and OK  ", 0, winscheme[1][2]);
}

} // namespace scenes
