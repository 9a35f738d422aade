// The hard copy: the drawing area of the current level as a BMP file.

#include "gui/hardcopy.hpp"

#include "control/cmdfile.hpp"
#include "control/runctl.hpp"
#include "datain/pattern.hpp"
#include "gui/choices.hpp"
#include "gui/chooser.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/promptdlg.hpp"
#include "gui/savebmp.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"
#include "plot/pointinfo.hpp"
#include "plot/palette.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::string squeezed(std::string_view typed)
{
    std::string s(typed.substr(0, std::min<std::size_t>(typed.size(), 20)));
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The point of the pattern nearest to 2-theta t.
int pointat(double t)
{
    if (tthrange.step <= 0) return 1;
    return static_cast<int>(std::lround((t - tthrange.min) / tthrange.step)) + 1;
}

} // namespace

void saveimage(int& status)
{
    if (helpbusy != 0 || winmode == 0 || grafopen == 0) return;
    const int w = graphwin.width, h = graphwin.height;
    // The whole window is kept first: with no slot free the dialog would
    // draw over a box it could not put back.
    waitflagoff();
    if (!scrsave(0, 0, w, h, 1)) {
        gbeep(100, 100);
        waitflagon();
        return;
    }
    waitflagon();
    const int savedhelp = helpon, savedpick = pickmode, savedraw = rawenter;
    helpon = 0;
    pickmode = 0;
    // A drawn crosshair keeps the window marked as being drawn; the dialogs
    // need it waiting. Over the main bar the tracker's word would turn every
    // press of the dialogs into a menu press, and the dialogs reuse the bar
    // items' entries of the control table: both are put back at the end,
    // so that the bar goes on tracking.
    const bool crossdrawn = plotcursor.state == -1;
    if (crossdrawn) waitflagon();
    const bool overbar = curmenu == 41;
    const int savedtrack = menutrack;
    std::vector<Ctrlentry> barentries;
    if (overbar) {
        menutrack = 0;
        for (int n = menutree.first[41]; n <= menutree.last[41]; ++n) barentries.push_back(ctrltable[n]);
    }

    std::string proposal(recio::trimname(jobfiles[9]));
    if (recio::fileexists(proposal)) freename(proposal, proposal);
    const int cw = static_cast<int>(fontcell.width);
    const int x1 = w / 2 - (winstack.border[std::min(winlevel + 1, Winstack::kLevels)] + cw) - 35 * cw;
    std::string name;
    bool go = false;
    for (;;) {
        std::vector<Promptfield> fields{{20, "", proposal, 2}};
        int result = 0;
        rawenter = 1;
        promptdlg(x1, 200, x1 + 70 * cw, "Information needed ", "Enter File Name to save image", 1, 1, fields, 2,
                  result);
        rawenter = savedraw;
        if (result != 1) break;
        name = squeezed(fields[0].value);
        if (name.empty()) {
            gbeep(100, 100);
            continue;
        }
        if (recio::fileexists(name)) {
            int kind = 3, answer = 0;
            msgboxat("W A R N I N G  . . .", "File " + name + " exists: overwrite ?", kind, answer);
            status = answer;
            if (answer == 2) continue;
            if (answer != 1) break;
        }
        go = true;
        break;
    }
    int background = 1;
    if (go) {
        int result = 0;
        choicedlg(200, 200, {" White background    ", " Black background    "}, 2, background, result);
        status = result;
        go = result == 3;
    }
    if (go) {
        waitflagoff();
        const int savedscheme = curscheme;
        curscheme = winstack.scheme[1];
        clearinner = 1;
        const int bodyback = winscheme[static_cast<std::size_t>(curscheme)][kBodyBack];
        const int c11 = plotcolours[11], c12 = plotcolours[12];
        const std::uint32_t p0 = platform::canvas().paletteEntry(0), p1 = platform::canvas().paletteEntry(1);
        if (background == 2) {
            winscheme[static_cast<std::size_t>(curscheme)][kBodyBack] = 1;
            plotcolours[11] = 0;
            plotcolours[12] = 0;
            platform::canvas().setPaletteEntry(0, 0);
            platform::canvas().setPaletteEntry(1, 0);
            cleararea();
            int first = pointat(imgredraw.tthmin), last = pointat(imgredraw.tthmax);
            const int lo = runvars.plotmode > 10 ? obspattern.first : 1;
            const int hi = runvars.plotmode > 10 ? obspattern.last : std::max(obspattern.npts, 1);
            first = std::clamp(first, lo, std::max(lo, hi));
            last = std::clamp(last, lo, std::max(lo, hi));
            double ymax = imgredraw.ymax;
            guisvc.patplot(1, first, last, imgredraw.tthmin, imgredraw.tthmax, ymax, imgredraw.yaxis);
        }
        const int* in = winstack.inner[winlevel];
        if (!savebmp(name, in[0], in[1], in[2], in[3])) {
            int answer = 0;
            msgbox("W A R N I N G ...", " Cannot write file " + name, 0, answer);
        } else {
            int x = 0, y = 0, ctl = 0;
            waitflagon();
            getevent(x, y, ctl);
        }
        platform::canvas().setPaletteEntry(0, p0);
        platform::canvas().setPaletteEntry(1, p1);
        plotcolours[11] = c11;
        plotcolours[12] = c12;
        winscheme[static_cast<std::size_t>(curscheme)][kBodyBack] = bodyback;
        clearinner = 0;
        curscheme = savedscheme;
    }
    waitflagoff();
    scrsave(0, 0, w, h, 0);
    waitflagon();
    helpon = savedhelp;
    pickmode = savedpick;
    infoshown = 0;
    if (overbar) {
        menutrack = savedtrack;
        for (int n = menutree.first[41]; n <= menutree.last[41]; ++n)
            ctrltable[n] = barentries[static_cast<std::size_t>(n - menutree.first[41])];
    }
    if (crossdrawn) waitflagoff();
}
