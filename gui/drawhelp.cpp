/*
 * Draws lines, circles and dots by loading the coordinate words shared with Graphs and then
 * calling it; worldline first converts its world points to pixels through plotxform.
 */
#include "gui/drawhelp.hpp"

#include "gui/gwin.hpp"

#include <algorithm>
#include <cmath>

void worldline(double x1, double y1, double x2, double y2, int colour)
{
    const double bottom = winstack.inner[std::clamp(winlevel, 1, Winstack::kLevels)][3] - plotxform.bottommargin;
    // NINT rounds halves away from zero; the row is truncated toward zero.
    auto px = [](double x) { return static_cast<int>(std::lround((x + plotxform.xoffset) * plotxform.xscale)); };
    // With bottom 480, yoffset 0 and yscale 2, y = 10.3 gives 20.6, rounded to 21, so row 459.
    auto py = [&](double y) { return static_cast<int>(std::trunc(bottom - static_cast<double>(std::lround((y + plotxform.yoffset) * plotxform.yscale)))); };
    drawline(px(x1), py(y1), px(x2), py(y2), colour);
}

void disc(int x, int y, int r, int colour, int filled, int fillcolour)
{
    // Graphs gets the top left of the enclosing square and its side 2r, not the centre.
    graphx[1] = x - r;
    graphy[1] = y - r;
    if (filled != 0)
        Graphs(2 * r, kGopDisc, "", colour, fillcolour);
    else
        Graphs(2 * r, kGopCircle, "", colour, colour);
}

void pixdot(int x, int y, int colour)
{
    sethilite(colour);
    graphx[1] = graphx[2] = x;
    graphy[1] = graphy[2] = y;
    Graphs(0, kGopLine, "", colour, colour);
}

void gupdate()
{
    sethilite(1);
    Graphs(0, kGopFlush, "", 1, 1);
}
