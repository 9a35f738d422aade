#include "gui/gwin.hpp"

#include "control/clock.hpp"
#include "control/runctl.hpp"

void gwinstart()
{
    // No display is available to this build: the run goes on without window.
    grafopen = 0;
    winmode = 0;
}

void gwintitle() {}

void statusbar(std::string_view, int, int) {}
void statprompt() {}

void waitflagon() { waitflag = 1; }
void waitflagoff() { waitflag = 0; }

void hiliteoff()
{
    hilite = 1;
    grafopen = 0;
}

void sethilite(int colour) { hilite = colour; }
void scrsave(int, int, int, int, int) {}
void keepimage(int, int, int, int, int) {}
void drawbutton(int, int, std::string_view) {}
void winopen(int, int, int, int, std::string_view, int, int) {}

void getevent(int& x, int& y, int& control)
{
    x = 0;
    y = 0;
    control = -1;
}

int clock100()
{
    const clockreading c = readclock();
    return c.minute * 6000 + c.second * 100 + c.hundredths;
}
