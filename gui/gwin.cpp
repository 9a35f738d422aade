/*
 * Sets drawing words shared with other code: a rectangle's corners as points 1 and 2, wait flag,
 * highlight colour.
 */
#include "gui/gwin.hpp"

#include "base/runctl.hpp"

void graphcorners(int x1, int y1, int x2, int y2)
{
    graphx[1] = x1;
    graphy[1] = y1;
    graphx[2] = x2;
    graphy[2] = y2;
}

void waitflagon() { waitflag = 1; }
void waitflagoff() { waitflag = 0; }

void hiliteoff()
{
    hilite = 1;
    grafopen = 0;
}

void sethilite(int colour) { hilite = colour; }
