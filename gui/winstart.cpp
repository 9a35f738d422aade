// Start-up of the graphics window and the start panel of a project.
//
// Sections: the configured fonts; the geometry of the main window; gwinstart;
// gwintitle; drawtarget.

#include "gui/winstart.hpp"

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "base/text.hpp"
#include "gui/colours.hpp"
#include "gui/crosshair.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/menus.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrsave.hpp"
#include "gui/winbusy.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace {

// ---- the configured fonts ---------------------------------------------------

// Lines 5 and 6 of the configuration file: cell height and width in three
// columns each, then the face name (32 characters): the normal font and the
// fixed font. A file that cannot be opened or read leaves them as they are.
void readfontlines()
{
    const int unit = unitnos.aux;
    int ierr = 0;
    if (opnseq(unit, instpaths.cfgpath, 0, 2, 1, ierr) != 0) return;
    std::string skip;
    bool ok = true;
    for (int i = 1; i <= 4 && ok; ++i) ok = recio::readline(unit, skip).ok();
    int h = 0, w = 0;
    std::string face(32, ' ');
    if (ok && recio::readf(unit, "(2I3,A32)", {&h, &w, &face}).ok()) {
        fonttable.normface = face;
        fonttable.normh = h;
        fonttable.normw = w;
        face.assign(32, ' ');
        if (recio::readf(unit, "(2I3,A32)", {&h, &w, &face}).ok()) {
            fonttable.face[0] = face;
            fonttable.fixh = h;
            fonttable.fixw = w;
        }
    }
    recio::closeunit(unit);
}

// ---- the geometry of the main window -----------------------------------------

// The size the last opening produced and the height it was asked for: a
// reopening at that size asks for the same height again, so that the window
// does not lose the 5 pixels of each opening's result.
struct Lastopen {
    int w = 0, h = 0, requested = 0;
};
Lastopen lastopen;

constexpr int kSmallHeight = 458; // below it: smaller lines and status strip

int pitch() { return static_cast<int>(1.4 * fontcell.height); }

void setpanel()
{
    const int w = graphwin.width, s = statusgeom.stripheight, lp = linepitch;
    Panelgeom& p = panelgeom;
    p.top = 90;
    p.bottom = graphwin.height - s - 90;
    p.centrex = w / 2;
    p.xstep = (w - 3 * s) / 20;
    p.centrey = (p.bottom + 2 * lp - 90) / 2 - lp + 90;
    p.ystep = (lp + p.bottom - 90) / 20;
    p.steps = 10;
}

// " Vardel: " and the left-justified job title, cut to 80 characters.
std::string frametitle()
{
    std::string title = padto(jobtitle, 80);
    int sig = 0;
    leftjust(title, 80, sig);
    return (" Vardel: " + title).substr(0, 80);
}

int element(int scheme, int e) { return winscheme[static_cast<std::size_t>(scheme)][static_cast<std::size_t>(e)]; }

} // namespace

// ---- gwinstart ------------------------------------------------------------------

void gwinstart()
{
    if (winmode == 0) return;
    const bool first = grafopen == 0;
    std::array<int, 256> pal{};
    if (first) {
        if (winflag == 1) readfontlines();
        winlevel = 1;
        Graphs(0, kGopPrepare, "", 0, 0);
        int status = 0;
        rdpalette(status);
        if (status == -2) return; // no palette file: window mode is off now
        // The set in use (the built-in sets when the file is damaged).
        const Colschemes::Set& inuse = colschemes.set[static_cast<std::size_t>(colset)];
        for (std::size_t k = 0; k < 16; ++k) pal[k] = inuse.curpal[k];
        for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
            winscheme[1][e] = inuse.curmain[e];
            winscheme[2][e] = inuse.curdialog[e];
        }
        for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = inuse.curdraw[i];
    }

    winstack.frametype[1] = 0;
    curmenu = 41;
    curscheme = 1;
    winlevel = 1;
    winstack.scheme[1] = 1;
    statusgeom.stripheight = 26;
    const std::string title = frametitle();

    if (!first && graphwin.width == lastopen.w && graphwin.height == lastopen.h) graphwin.height = lastopen.requested;
    const int requested = graphwin.height;
    graphy[2] = graphwin.backstore;
    graphx[3] = progmode;
    Graphs(static_cast<int>(rtrim(title).size()), kGopOpen, title, 1, 1);
    if (graphx[1] <= 0) {
        winmode = 0; // no display: the run goes on unattended
        return;
    }

    fontcell.width = graphx[2];
    fontcell.height = graphy[2];
    fontcell.ascent = graphx[3];
    graphwin.width = graphx[1];
    graphwin.height = graphy[1];
    winlimits.maxw = graphx[5];
    winlimits.maxh = graphy[5];
    graphwin.backstore = graphx[4];
    const int w = graphwin.width, h = graphwin.height;
    // A new size leaves nothing of the saved screens worth restoring.
    if (!first && (w != lastopen.w || h != lastopen.h)) scrfree();
    lastopen = {w, h, requested};

    winstack.border[1] = 0;
    winstack.titleheight[1] = 0;
    for (int l = 2; l <= Winstack::kLevels; ++l) {
        winstack.titleheight[l] = 20;
        winstack.border[l] = 5;
    }
    btndepth = 2;
    lineheight = 20;
    statusgeom.colwidth = 88;
    statusgeom.stripheight = 26;
    if (h < kSmallHeight + winstack.border[1]) {
        lineheight = 18;
        statusgeom.stripheight = 24;
        winstack.titleheight[1] = -2;
    }
    const int s = statusgeom.stripheight;

    if (first) palshades(pal);

    btnreset();
    grafopen = 1;
    plotcursor.x = static_cast<int>(w / 2 + plotxform.leftmargin / 2);
    plotcursor.y = static_cast<int>(h / 2 + plotxform.bottommargin / 2);
    linepitch = pitch();
    setpanel();

    setclip(0, 0, w, h);
    winstack.outer[1][0] = 0;
    winstack.outer[1][1] = 0;
    winstack.outer[1][2] = w;
    winstack.outer[1][3] = h;
    winstack.inner[1][0] = 0;
    winstack.inner[1][1] = 0;
    winstack.inner[1][2] = w;
    winstack.inner[1][3] = h - s;
    statwidth = w - 4;

    if (graphwin.backstore != 2) {
        autocont.word = -autocont.amount;
        int kind = 0, result = 0;
        msgboxat("Backing Store not active !!!", "Some graphics will be slower. Use Cntrl-L to refresh Zef Window",
                 kind, result);
        autocont.word = 0;
    }
    cleararea();
    waitflagoff();

    // The first opening in a run shows the sibling program's plot file and
    // the About box, which closes by itself after the default time.
    if (firstopening == 1) {
        firstopening = 0;
        selwindow(1);
        guisvc.sibplotfile();
        selwindow(0);
        autocont.word = -autocont.amount;
        guisvc.aboutbox();
        autocont.word = 0;
    }
}

// ---- gwintitle -------------------------------------------------------------------

void gwintitle()
{
    if (winmode == 0 || grafopen == 0) return;
    linepitch = pitch();
    setpanel();
    const Panelgeom& p = panelgeom;
    const int lp = linepitch;
    const int x0 = static_cast<int>(plotxform.leftmargin);
    const int bg = element(1, 4);

    const std::string title = frametitle();
    Graphs(static_cast<int>(rtrim(title).size()), kGopFrameTitle, title, 0, 0);

    std::string panel;
    timeofday(panel);
    const std::string bin(rtrim(jobfiles[1]));
    const std::size_t dot = bin.find('.');
    panel += "   VARDEL  runs on: " + (dot == std::string::npos ? bin : bin.substr(0, dot + 1));
    panel = panel.substr(0, 80);

    // The panel grows from the centre in ten steps.
    auto box = [&](int k) {
        const int hx = k * p.xstep, hy = k * p.ystep;
        const int xs[5] = {p.centrex - hx, p.centrex + hx, p.centrex + hx, p.centrex - hx, p.centrex - hx};
        const int ys[5] = {p.centrey - hy, p.centrey - hy, p.centrey + hy, p.centrey + hy, p.centrey - hy};
        for (int i = 0; i < 5; ++i) {
            graphx[static_cast<std::size_t>(i + 1)] = xs[i];
            graphy[static_cast<std::size_t>(i + 1)] = ys[i];
        }
    };
    for (int k = 1; k <= p.steps; ++k) {
        box(k);
        Graphs(5, kGopFilledPolygon, "", bg, bg);
        Graphs(5, kGopPolygon, "", 10, 10);
        gupdate();
    }

    sethilite(14);
    const int top = p.centrey - p.steps * p.ystep;
    int y = top + lp;
    graphx[1] = x0 / 2;
    graphy[1] = y;
    Graphs(static_cast<int>(rtrim(panel).size()), kGopTextBox, panel, 14, bg);

    // The command words below it: the last ones when not all fit.
    const int room = (p.bottom - lp - y) / lp;
    const int n = cmdlist.count;
    const int shown = std::max(0, std::min(n, room));
    for (int i = n - shown + 1; i <= n; ++i) {
        y += lp;
        graphx[1] = static_cast<int>(0.75 * x0);
        graphy[1] = y;
        Graphs(Cmdtable::kWordLen, kGopTextBox, padto(cmdtable.word(cmdlist.code(i)), Cmdtable::kWordLen), 14, bg);
    }

    box(p.steps);
    Graphs(5, kGopPolygon, "", 10, 10);
    gupdate();
    waitflagon();
}

// ---- drawtarget -------------------------------------------------------------------

void drawtarget(int k)
{
    if (k == 1) {
        const int* r = winstack.inner[1];
        setclip(r[0], r[1], r[2], r[3]);
    } else {
        setclip(0, 0, graphwin.width, graphwin.height);
    }
}
