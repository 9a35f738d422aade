/*
 * Switches pointer and wait flag together and remembers the state, so that a repeated request
 * draws nothing.
 */
#include "gui/winbusy.hpp"

#include "base/runctl.hpp"
#include "gui/help.hpp"
#include "gui/gwin.hpp"
#include "gui/drawhelp.hpp"

#include <array>

void selwindow(int state)
{
    // The remembered state starts at -1, so the first request for 0 or 1 gets through.
    if (grafopen == 0 || state == busystate) return;
    const std::array<int, 4> clip = cliprect; // the caller's clip comes back afterwards
    setclip(0, 0, graphwin.width, graphwin.height);
    if (state == 1) {
        Graphs(1, kGopPointer, "", 0, 0);
        waitflagoff();
    } else {
        Graphs(0, kGopPointer, "", 0, 0);
        waitflagon();
    }
    busystate = state;
    setclip(clip[0], clip[1], clip[2], clip[3]);
    gupdate();
}

void helpbrowser(std::string_view address) { showurl(address); }
