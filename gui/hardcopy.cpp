// The hard copy: the drawing area of the current level as a BMP file.

#include "gui/hardcopy.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "records/pattern.hpp"
#include "gui/choicedlg.hpp"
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
#include "gui/palette.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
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

// The pattern plot redrawn over the 2-theta window of the copy.
void redrawplot()
{
    int first = pointat(imgredraw.tthmin), last = pointat(imgredraw.tthmax);
    const int lo = runvars.plotmode > 10 ? obspattern.first : 1;
    const int hi = runvars.plotmode > 10 ? obspattern.last : std::max(obspattern.npts, 1);
    first = std::clamp(first, lo, std::max(lo, hi));
    last = std::clamp(last, lo, std::max(lo, hi));
    double ymax = imgredraw.ymax;
    guisvc.patplot(1, first, last, imgredraw.tthmin, imgredraw.tthmax, ymax, imgredraw.yaxis);
}

// The colours a copy changes, kept to be put back.
struct Keptcolours {
    int scheme = 0, bodyback = 0, c11 = 0, c12 = 0;
    std::uint32_t p0 = 0, p1 = 0, pback = 0;
};

Keptcolours keepcolours()
{
    Keptcolours k;
    k.scheme = curscheme;
    k.bodyback = winscheme[static_cast<std::size_t>(winstack.scheme[1])][kBodyBack];
    k.c11 = plotcolours[11];
    k.c12 = plotcolours[12];
    const platform::Canvas& cv = platform::canvas();
    k.p0 = cv.paletteEntry(0);
    k.p1 = cv.paletteEntry(1);
    k.pback = cv.paletteEntry(k.bodyback);
    return k;
}

void putback(const Keptcolours& k)
{
    platform::Canvas& cv = platform::canvas();
    cv.setPaletteEntry(k.bodyback, k.pback);
    cv.setPaletteEntry(0, k.p0);
    cv.setPaletteEntry(1, k.p1);
    plotcolours[11] = k.c11;
    plotcolours[12] = k.c12;
    winscheme[static_cast<std::size_t>(curscheme)][kBodyBack] = k.bodyback;
    clearinner = 0;
    curscheme = k.scheme;
}

// Saves the drawing area of the current level as the BMP file name, on
// white (background 1: the screen as shown, its body background white) or
// on black (2: the pattern plot redrawn on black); false when the file could
// not be written. The screen itself is put back by the caller.
bool writecopy(const std::string& name, int background)
{
    constexpr std::uint32_t kWhite = 63u + 256u * 63u + 65536u * 63u;
    waitflagoff();
    const Keptcolours kept = keepcolours();
    curscheme = winstack.scheme[1];
    clearinner = 1;
    if (background == 2) {
        winscheme[static_cast<std::size_t>(curscheme)][kBodyBack] = 1;
        plotcolours[11] = 0;
        plotcolours[12] = 0;
        platform::canvas().setPaletteEntry(0, 0);
        platform::canvas().setPaletteEntry(1, 0);
        cleararea();
        redrawplot();
    } else {
        platform::canvas().setPaletteEntry(kept.bodyback, kWhite);
    }
    const int* in = winstack.inner[winlevel];
    const bool written = savebmp(name, in[0], in[1], in[2], in[3]);
    putback(kept);
    return written;
}

// Tells the user which file the copy went to, or that it could not be written.
void tellwritten(const std::string& name, bool written)
{
    int answer = 0;
    if (!written) {
        msgbox("W A R N I N G ...", " Cannot write file " + name, 0, answer);
        return;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    msgbox("Information", "Image saved in file : " + (ec ? name : full.string()), msg_info, answer);
}

// The name prompt with the proposal, until a name is given and may be
// written; false when the user gave up (Cancel of the prompt or of the
// overwrite question).
bool askname(int& status, std::string& name)
{
    std::string proposal(recio::trimname(jobfiles[9]));
    if (recio::fileexists(proposal)) freename(proposal, proposal);
    const int cw = static_cast<int>(fontcell.width), w = graphwin.width;
    const int x1 = w / 2 - (winstack.border[std::min(winlevel + 1, Winstack::kLevels)] + cw) - 35 * cw;
    const int savedraw = rawenter;
    for (;;) {
        std::vector<Promptfield> fields{{20, "", proposal, 2}};
        int result = 0;
        rawenter = 1;
        promptdlg(x1, 200, x1 + 70 * cw, "Information needed ", "Enter File Name to save image", 1, 1, fields, 2,
                  result);
        rawenter = savedraw;
        if (result != 1) return false;
        name = squeezed(fields[0].value);
        if (name.empty()) {
            gbeep(100, 100);
            continue;
        }
        if (!recio::fileexists(name)) return true;
        int kind = 3, answer = 0;
        msgboxat("W A R N I N G  . . .", "File " + name + " exists: overwrite ?", kind, answer);
        status = answer;
        if (answer != 2) return answer == 1;
    }
}

// White (1) or black (2) background; false on Cancel.
bool askbackground(int& status, int& background)
{
    int result = 0;
    choicedlg(200, 200, {" White background    ", " Black background    "}, 2, background, result);
    status = result;
    return result == 3;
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
    const int savedhelp = helpon, savedpick = pickmode;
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

    std::string name;
    int background = 1;
    const bool go = askname(status, name) && askbackground(status, background);
    const bool written = go && writecopy(name, background);
    waitflagoff();
    scrsave(0, 0, w, h, 0);
    waitflagon();
    if (go) tellwritten(name, written);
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
