/*
 * Opens a framed inset window, borrows the global plot transform for it and hands the transform
 * back at the end. The calls run insetopen, insetscale, insetend: the second builds on the margins
 * the first one set. insetstate holds a single saved copy, so one inset is open at a time.
 */
#include "gui/inset.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrsave.hpp"
#include "gui/drawhelp.hpp"

void insetopen(int& x1, int& y1, int& x2, int& y2, std::string_view title, int wait)
{
    if (winmode == 0 || grafopen == 0) return;
    const int m = winlevel + 1;
    winlevel = m;
    insetstate.waitmode = wait;
    const int b = winstack.border[m], t = winstack.titleheight[m];
    winstack.frametype[m] = 0;
    winstack.deffocus[m] = 0;
    insetstate.plotrange = plotlimits;
    insetstate.xform = plotxform;
    insetstate.x1 = x1;
    insetstate.y1 = y1;
    insetstate.x2 = x2;
    insetstate.y2 = y2;
    plotxform.leftmargin = x1 + b;
    plotxform.bottommargin = y1 + t + b;

    waitflagoff();
    // One pixel more on each side, because winopen draws its shadow outline just outside the
    // rectangle.
    scrsave(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 1);
    int last = 0;
    winopen(x1, y1, x2, y2, title, 0, last);
    const int strip = statusgeom.stripheight;
    // After winopen, which has just stored a bottom edge that ignores the strip.
    winstack.inner[m][3] = y2 - 2 * b - strip - 1;
    bevelbox(x1 + b, y2 - 2 * b - strip, x2 - b, y2 - b, 0, 0);
    bevelbox(x1 + b + 2, y2 - 2 * b - strip + 2, x2 - b - 2, y2 - b - 2, 1, 0);
    if (wait >= 0) {
        const int top = y2 - 2 * b - lineheight - 2;
        const int left = (x1 + b + x2 - b - 70) / 2;
        regcontrol(last, left, top, left + 70, top + lineheight, 1, 1, 0, 1);
        // deffocus counts within the level: style 0 registers the title bar alone, so OK is
        // control 2.
        if (winstack.deffocus[m] == 0) winstack.deffocus[m] = last - levelbase(m);
        drawbutton(last, 2, " OK    ");
        winstack.lastentry[m] = last;
    }
    waitflagon();
    x1 += b;
    x2 -= b;
    y1 += b + t;
    y2 = winstack.inner[m][3];
}

void insetscale(double xmin, double ymin, double xmax, double ymax, int width, int height)
{
    if (winmode == 0 || grafopen == 0) return;
    plotxform.xscale = width / (xmax - xmin);
    plotxform.yscale = height / (ymax - ymin);
    // The offset is in data units: xmin 10, scale 2 and margin 50 give 15, and (10 + 15) * 2 = 50.
    plotxform.xoffset = -xmin + plotxform.leftmargin / plotxform.xscale;
    plotxform.yoffset = -ymin - plotxform.bottommargin / plotxform.yscale;
}

void insetend()
{
    if (winmode == 0 || grafopen == 0) return;
    --winlevel;
    plotlimits = insetstate.plotrange;
    plotxform = insetstate.xform;
}

void emptyhook(int) {}
