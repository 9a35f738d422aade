#include "gui/gwin.hpp"

#include "control/runctl.hpp"

void waitflagon() { waitflag = 1; }
void waitflagoff() { waitflag = 0; }

void hiliteoff()
{
    hilite = 1;
    grafopen = 0;
}

void sethilite(int colour) { hilite = colour; }
void drawbutton(int, int, std::string_view) {}
void winopen(int, int, int, int, std::string_view, int, int) {}

void getevent(int& x, int& y, int& control)
{
    x = 0;
    y = 0;
    control = -1;
}
