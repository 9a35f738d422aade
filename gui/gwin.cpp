#include "gui/gwin.hpp"

#include "base/runctl.hpp"

void waitflagon() { waitflag = 1; }
void waitflagoff() { waitflag = 0; }

void hiliteoff()
{
    hilite = 1;
    grafopen = 0;
}

void sethilite(int colour) { hilite = colour; }
