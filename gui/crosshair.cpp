// The crosshair over the pattern plot. The screen under its two lines is
// kept in the first two slots of the screen-save stack (image buffers 19 and
// 20), so that moving it leaves no trace.

#include "gui/crosshair.hpp"

#include "gui/drawwrap.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/scrsave.hpp"
#include "gui/palette.hpp"

namespace {

// A drawn coordinate of 0 means that line is not on screen, so its slot is left alone; slot 1 goes
// back at the top of its column, slot 2 at the left end of its row.
void erase(const Plotarea& a)
{
    if (plotcursor.drawnx != 0) scrrestore(1, plotcursor.drawnx, a.t);
    if (plotcursor.drawny != 0) scrrestore(2, a.l, plotcursor.drawny);
}

} // namespace

Plotarea plotarea()
{
    const int b = winstack.border[1];
    const int* r = winstack.inner[1];
    return {r[0] + b, r[1] + b, r[2] - b, r[3] - b};
}

void crosshair(int ev)
{
    const Plotarea a = plotarea();
    const int x = plotcursor.x, y = plotcursor.y;
    // State goes to -1 so that waitflagoff runs once per appearance; crosshairoff sets it to 1
    // again.
    if (plotcursor.state == 1) {
        plotcursor.state = -1;
        waitflagoff();
    }
    if (x != plotcursor.drawnx || y != plotcursor.drawny) {
        // The old lines must go first, or the new strips would save crosshair pixels; for the same
        // reason both strips are saved before either line is drawn.
        erase(a);
        scrstack.full[1] = scrstack.full[2] = false;
        scrsave(x, a.t, x, a.b, 1);
        scrsave(a.l, y, a.r, y, 1);
        const int fg = winscheme[1][5];
        drawline(x, a.t, x, a.b - 14, fg);
        drawline(a.l, y, a.r, y, fg);
        plotcursor.drawnx = x;
        plotcursor.drawny = y;
    }
    // Reported even when the pointer has not moved, so a press or release on the spot gets
    // through.
    guisvc.pointinfo(x, y, ev);
}

void crosshairoff()
{
    const Plotarea a = plotarea();
    erase(a);
    for (int i = 1; i <= 3; ++i) scrstack.full[static_cast<std::size_t>(i)] = false;
    plotcursor.drawnx = plotcursor.drawny = 0;
    plotcursor.state = 1;
    if (infoshown == 1) {
        infoshown = 0;
        const int l = winlevel;
        const int b = winstack.frametype[l] == 0 ? winstack.border[1] : 0;
        const int s = statusgeom.stripheight;
        bevelbox(winstack.outer[l][0] + b + 2, winstack.inner[l][1] - s + 1, winstack.outer[l][2] - b - 2,
                 winstack.inner[l][1] - 3, 1, 0);
    }
}
