// The plot-type and options dialogs of the structure viewer and the
// commands behind them.
//
// Sections: captions, plot-type dialog, plotstyle, options dialog, commands.
//
// The ellipsoid probability p sets the radius factor c(p) of the
// probability ellipsoid of a trivariate normal distribution; a drawn
// ellipsoid has the radii c(p) sqrt(U_k) along the principal axes of U.

#include "viewer/plottype.hpp"

#include "base/runctl.hpp"
#include "gui/buttons.hpp"
#include "gui/colours.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/palette.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewtools.hpp"
#include "viewer/viewproj.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// ------------------------------------------------------------- captions

// Items 500 to 529 are free in the shipped tree and in the viewer's menus
// (the Geometry row and the species pop-up take 560 to 590).
constexpr int kPlotTypeFirst = 500, kViewOptsFirst = 520;
const char* const kPlotTypes[14] = {
    "Fast (lines)", "Sticks", "Ball and Stick", "Open Balls", "Shaded Balls", "Thermal Ellipsoids",
    // The caption holds 20 characters: type 7 draws only the axis triad.
    "Polyhedra(axes only)", "Restraints", "Black Background", "Thin Sticks", "Normal Sticks", "Thick Sticks", "OK",
    "Cancel"};
const char* const kViewOpts[9] = {"Labels", "Cell",        "Auto Fit", "Hydrogens", "Peaks",
                                  "Depth Shading", "Perspective", "OK", "Cancel"};

// Item k (1-based) of the current menu, without trailing blanks.
std::string item(int k)
{
    const int i = menutree.first[std::size_t(curmenu)] + k - 1;
    if (k < 1 || i < 1 || i > menutree.last[std::size_t(curmenu)]) return "";
    std::string s = menutree.label[std::size_t(i)];
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
int itemcount() { return menutree.last[std::size_t(curmenu)] - menutree.first[std::size_t(curmenu)] + 1; }

void beep() { gbeep(100, 100); }

// The end of an event neither dialog takes: a beep in a window, the help
// key aside.
bool other(int ctl)
{
    if (ctl != kEvHelp && winmode != 0) beep();
    return false;
}

// The sizes of the next dialog level, before it is opened.
int nextborder() { return winstack.border[2] > 0 ? winstack.border[2] : 5; }
int nexttitle() { return winstack.titleheight[2] > 0 ? winstack.titleheight[2] : 20; }

// A row of push buttons with the captions of the current menu's items
// from..to, w pixels wide and one line high, with equal gaps over the inner
// width at y; the first is the default. Gives the first button's entry.
int buttonrow(int from, int to, int w, int y, int& last)
{
    const int lv = winlevel;
    const int x1 = winstack.inner[lv][0], x2 = winstack.inner[lv][2];
    const int n = std::max(to - from + 1, 0);
    const int gap = (x2 - x1 - w * n) / (n + 1);
    int first = 0;
    for (int k = 0; k < n; ++k) {
        const int bx = x1 + gap + k * (gap + w);
        regcontrol(last, bx, y, bx + w, y + lineheight, 1, 1, 0, 1);
        drawbutton(last, k == 0 ? 2 : 0, item(from + k));
        if (k == 0) first = last;
    }
    winstack.deffocus[lv] = first - levelbase(lv);
    return first;
}

// Slider step and page of the probability: 0.01 and 0.1, above 0.98 0.001
// and 0.01.
void probsteps(Scrollslot& s)
{
    const bool fine = s.value > 0.98 + 1e-9;
    s.step = fine ? 0.001 : 0.01;
    s.page = fine ? 0.01 : 0.1;
}

// An option button; a disabled one in the Normal colour, which stays
// legible on the body background (the toolkit greys with HighLight, which
// the dialog schemes give the body's own colour).
void option(int x, int y, const std::string& label, int on, int enabled, int& last)
{
    optionbtn(x, y, label, 20, 20, on, 1, last);
    if (enabled == 1) return;
    const int c = wincolour(kNormal);
    graphx[1] = x;
    graphy[1] = y;
    Graphs(9, kGopCircle, "", c, c);
    if (on != 0) {
        graphx[1] = x + 2;
        graphy[1] = y + 2;
        Graphs(5, kGopDisc, "", c, c);
    }
    graphx[1] = x + 20;
    graphy[1] = y;
    Graphs(int(label.size()), kGopText, label, c, c);
}

} // namespace

void styledlgmenus()
{
    putmenu(kPlotTypeMenu, kPlotTypeFirst, kPlotTypes, 70);
    putmenu(kViewOptsMenu, kViewOptsFirst, kViewOpts, 70);
}

// ------------------------------------------------------- plot-type dialog

void plottypedlg(int x1, int y1, int x2, int y2, int ntypes, int& type, int& sub, int& status)
{
    const int type0 = type, sub0 = sub;
    int restraints = viewstate.restraints != 0 ? 1 : 0, black = viewstate.blackback != 0 ? 1 : 0;
    const double prob0 = viewstate.ellprob;
    const int lh = lineheight, bh = lh + 4;
    const double frac = 0.1; // the slider thumb's share of its track

    const int savedslot = scrollstate.hslot;
    scrollstate.hslot = 5;
    Scrollslot& slot = scrollstate.slot[5];
    slot.minimum = 0.1;
    slot.maximum = 1.0;
    slot.value = std::clamp(viewstate.ellprob, 0.1, 1.0);
    probsteps(slot);

    Dialoglevel level;
    int last = 0;
    winopen(x1, y1, x2, y2, "Choose plot type and options...", 0, last);
    const int lv = winlevel, base = levelbase(lv);
    const int* in = winstack.inner[lv];
    const int b = winstack.border[lv];
    const int cx = (x1 + x2) / 2;
    const int top = in[1] + lh / 2;

    // Left: the plot types.
    bevelbox(x1 + b + lh, top, cx - lh / 2, top + 10 * bh, 1, 1);
    const int tx = x1 + b + 2 * lh, ty = top + bh / 2;
    for (int t = 1; t <= ntypes; ++t) option(tx, ty + (t - 1) * bh, item(t), t == type ? 1 : 0, 1, last);
    const int firsttype = base + 2;

    // Right: switches, sub-styles, probability, in three sunken boxes.
    const int rx1 = cx + lh / 2, rx2 = x2 - b - lh;
    const int s1 = top, s1h = 4 * lh;
    const int s2 = s1 + s1h + lh / 2, s2h = 3 * bh + lh;
    const int s3 = s2 + s2h + lh / 2, s3b = top + 10 * bh;
    bevelbox(rx1, s1, rx2, s1 + s1h, 1, 1);
    bevelbox(rx1, s2, rx2, s2 + s2h, 1, 1);
    bevelbox(rx1, s3, rx2, s3b, 1, 1);
    const int cbx = rx2 - 2 * lh;
    for (int k = 0; k < 2; ++k) {
        int n = 20;
        checkbox(cbx, s1 + lh / 2 + int(std::lround(1.5 * lh * k)), item(ntypes + 1 + k), n, k == 0 ? restraints : black,
                 last);
    }
    const int firstswitch = base + ntypes + 2;
    auto subenabled = [&] { return type >= 3 && type <= 5 ? 1 : 0; };
    for (int k = 1; k <= 3; ++k)
        option(rx1 + lh, s2 + lh / 2 + (k - 1) * bh + 2, item(ntypes + 2 + k), k == sub ? 1 : 0, subenabled(), last);
    const int firstsub = base + ntypes + 4;

    // The probability: label, value box and the slider under them.
    const int py = s3 + lh / 2;
    const int vx1 = rx1 + lh + textwidth("Probability") + lh / 2;
    const int vx2 = vx1 + int(std::lround(6 * fontcell.width)) + 10;
    bevelbox(vx1, py, vx2, py + lh, 1, 1);
    const int sliderbase = last;
    hscrolldraw(rx1 + lh - winstack.outer[lv][0], py + lh + lh / 2 + 2 - winstack.outer[lv][1], rx2 - rx1 - 2 * lh,
                lh - 4, last, (slot.value - slot.minimum) / (slot.maximum - slot.minimum), frac);
    int active[6] = {};
    for (int k = 1; k <= 5; ++k) active[k] = ctrltable[sliderbase + k].active;
    auto labelprob = [&] {
        // Greyed as the disabled option buttons are.
        const int c = type == 6 ? wincolour(kBodyFore) : wincolour(kNormal);
        const int bb = wincolour(kBodyBack);
        fillbox(rx1 + lh, py, vx1 - 2, py + lh, bb, bb);
        graphx[1] = rx1 + lh;
        graphy[1] = py + 3;
        Graphs(11, kGopText, "Probability", c, c);
        for (int k = 1; k <= 5; ++k) ctrltable[sliderbase + k].active = type == 6 ? active[k] : 0;
    };

    // The buttons: the items after the sub-styles.
    const int nitems = itemcount();
    const int firstbtn = buttonrow(ntypes + 6, nitems, 70, y2 - b - int(std::lround(1.5 * lh)), last);
    const int lastbtn = last;
    regcontrol(last, vx1, py, vx2, py + lh, 0, 0, 0, 0);
    const int valuebox = last;
    winstack.lastentry[lv] = last;
    slider(1, 0, sliderbase, 0, "(f6.4)", valuebox, frac);
    labelprob();
    waitflagon();

    auto mark = [&](int k, int on, int enabled, int first, int ibase) {
        const Ctrlentry e = ctrltable[k];
        const std::string label = item(ibase + k - first + 1);
        int l = k - 1;
        waitflagoff();
        const int bb = wincolour(kBodyBack);
        fillbox(e.x1, e.y1, e.x1 + 22 + textwidth(label), e.y2, bb, bb);
        option(e.x1, e.y1 + 2, label, on, enabled, l);
        waitflagon();
    };
    auto drawsubs = [&] {
        for (int k = 1; k <= 3; ++k) mark(firstsub + k - 1, k == sub ? 1 : 0, subenabled(), firstsub, ntypes + 2);
    };

    dlgwait(status, [&](int ctl, int x, int) {
        const int k = base + ctl;
        if (ctl >= 1 && k >= firsttype && k < firsttype + ntypes) {
            const int t = k - firsttype + 1;
            if (t != type) {
                mark(firsttype + type - 1, 0, 1, firsttype, 0);
                type = t;
                mark(k, 1, 1, firsttype, 0);
                drawsubs();
                waitflagoff();
                labelprob();
                waitflagon();
            }
            return false;
        }
        if (ctl >= 1 && (k == firstswitch || k == firstswitch + 1)) {
            if (type >= 7) {
                beep();
                return false;
            }
            int& v = k == firstswitch ? restraints : black;
            v = 1 - v;
            const Ctrlentry& e = ctrltable[k];
            waitflagoff();
            checkmark(e.x2 - lh + 1, e.y1, lh, v);
            waitflagon();
            return false;
        }
        if (ctl >= 1 && k >= firstsub && k < firstsub + 3) {
            if (subenabled() == 0) {
                beep();
                return false;
            }
            sub = k - firstsub + 1;
            drawsubs();
            return false;
        }
        if (ctl >= 1 && k > sliderbase && k <= sliderbase + 5) {
            if (type != 6) return false;
            slider(2, k - sliderbase, sliderbase, x, "(f6.4)", valuebox, frac);
            // Kept on the grid of the value shown.
            slot.value = std::clamp(std::round(slot.value * 1e4) / 1e4, 0.1, 1.0);
            viewstate.ellprob = slot.value;
            probsteps(slot);
            return false;
        }
        if (ctl >= 1 && k >= firstbtn && k <= lastbtn) {
            status = ctl - 1;
            if (k == lastbtn) {
                type = type0;
                sub = sub0;
                viewstate.ellprob = prob0;
            } else {
                viewstate.restraints = restraints;
                viewstate.blackback = black;
            }
            return true;
        }
        return other(ctl);
    });
    scrollstate.hslot = savedslot;
}

// -------------------------------------------------------------- plotstyle

void backgroundset(int on)
{
    if (on != 0) {
        viewstate.savedset = colset;
        colset = 3;
    } else {
        colset = viewstate.savedset > 2 || viewstate.savedset < 1 ? 1 : viewstate.savedset;
    }
    const Colschemes::Set& s = colschemes.set[std::size_t(colset)];
    std::array<int, 256> pal{};
    std::copy_n(s.curpal.begin(), 16, pal.begin());
    if (grafopen != 0) palshades(pal);
    for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][e] = s.curmain[e];
        winscheme[2][e] = s.curdialog[e];
    }
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = s.curdraw[i];
}

void ellrescale(double oldp, double newp)
{
    const double r = ellscale(oldp) / ellscale(newp);
    for (Mat3& m : ellmat.mat)
        for (auto& row : m)
            for (double& v : row) v *= r * r;
}

double stickfactor()
{
    if (viewstate.style < 3 || viewstate.style > 5) return 1;
    const double f[3] = {0.5, 1.0, 1.5};
    return f[std::clamp(viewstate.substyle, 1, 3) - 1];
}

void plotstyle(int (&options)[8])
{
    const int oldstyle = viewstate.style, oldblack = viewstate.blackback;
    const double oldp = viewstate.ellprob;
    int type = std::clamp(viewstate.style, 1, 7), sub = std::clamp(viewstate.substyle, 1, 3);
    const int savedmenu = curmenu;
    curmenu = kPlotTypeMenu;
    const int y2 = 13 * lineheight + nexttitle() + 2 * nextborder() + 112;
    int status = kEvRedraw;
    while (status == kEvRedraw) plottypedlg(120, 60, 540, y2, 7, type, sub, status);
    curmenu = savedmenu;

    viewstate.style = type;
    viewstate.keepstyle = type;
    viewstate.substyle = sub;
    if ((viewstate.blackback != 0) != (oldblack != 0)) backgroundset(viewstate.blackback);
    if (viewstate.ellprob != oldp) ellrescale(oldp, viewstate.ellprob);
    // Type 7 keeps the cell box on; leaving it shows the displayed set of
    // that box again. No polyhedra expansion is ever built, so none is
    // undone.
    if (type != 7 && (oldstyle == 7 || viewstate.polyon != 0)) {
        if (viewstate.celldraw > 0) {
            int st = 0;
            asymreset(nbase);
            expandview(st, 1);
        }
        viewstate.polyon = 0;
        viewfit();
    }
    if (type == 7) {
        viewstate.celldraw = 1;
        options[2] = 1;
        viewfit();
    }
    int st = 0;
    viewredraw(viewstate.autofit != 0 ? 1 : 0, st);
}

// --------------------------------------------------------- options dialog

void viewoptsdlg(int x1, int y1, int x2, int y2, int nopt, int (&values)[10], const int (&enabled)[10], int& status)
{
    nopt = std::clamp(nopt, 1, 10);
    int copy[10] = {};
    std::copy(values, values + 10, copy);
    const int lh = lineheight, bh = lh + 4;
    Dialoglevel level;
    int last = 0;
    winopen(x1, y1, x2, y2, "Set options ...", 0, last);
    const int lv = winlevel, base = levelbase(lv);
    const int b = winstack.border[lv];
    for (int k = 1; k <= nopt; ++k) {
        int n = 20;
        checkbox(x2 - 2 * lh, winstack.inner[lv][1] + bh / 2 + (k - 1) * bh, item(k), n, values[k - 1] != 0 ? 1 : 0,
                 last);
    }
    const int nitems = itemcount();
    const int w = textwidth(item(std::min(nopt + 2, nitems))) + int(std::lround(4 * fontcell.width));
    const int firstbtn = buttonrow(nopt + 1, nitems, w, y2 - b - int(std::lround(1.5 * lh)), last);
    winstack.lastentry[lv] = last;
    // The viewing distance the slider would show; the slider itself belongs
    // to another program mode.
    const bool last7 = values[nopt - 1] != 0;
    const double dist = !last7 || viewstate.distance > 200 ? 200 : std::max(viewstate.distance, 10.0);
    waitflagon();

    dlgwait(status, [&](int ctl, int, int) {
        const int k = base + ctl;
        if (ctl >= 2 && ctl <= nopt + 1) {
            if (enabled[ctl - 2] == 0) {
                beep();
                return false;
            }
            int& v = values[ctl - 2];
            v = v != 0 ? 0 : 1;
            const Ctrlentry& e = ctrltable[k];
            waitflagoff();
            checkmark(e.x2 - lh + 1, e.y1, lh, v);
            waitflagon();
            return false;
        }
        if (ctl >= 1 && k == firstbtn) {
            status = nopt + 1;
            if (progmode % 10 != 5) viewstate.distance = values[nopt - 1] != 0 ? dist : 9.0e33;
            return true;
        }
        if (ctl >= 1 && k == firstbtn + 1) {
            status = nopt + 2;
            std::copy(copy, copy + 10, values);
            return true;
        }
        return other(ctl);
    });
}

// --------------------------------------------------------------- commands

void plottypecommand(Mat3&, int&) { plotstyle(viewloopstate.options); }

void optionscommand(Mat3&, int&)
{
    Viewloopstate& ls = viewloopstate;
    int values[10] = {};
    for (int k = 1; k <= 7; ++k) values[k - 1] = ls.options[k];
    // Options 2 and 5 are locked only in a style this program never draws.
    const int enabled[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int old[8] = {};
    std::copy(ls.options, ls.options + 8, old);
    const double olddist = viewstate.distance;
    const int savedmenu = curmenu;
    curmenu = kViewOptsMenu;
    const int y2 = 2 * nextborder() + nexttitle() + 12 * lineheight + 108;
    int status = kEvRedraw;
    while (status == kEvRedraw) viewoptsdlg(140, 60, 360, y2, 7, values, enabled, status);
    curmenu = savedmenu;
    // The second button changed nothing.
    if (status != 8) return;

    for (int k = 1; k <= 7; ++k) ls.options[k] = values[k - 1];
    int* o = ls.options;
    viewstate.labels = o[1];
    viewstate.celldraw = o[2];
    viewstate.autofit = o[3];
    viewstate.hydrogens = o[4];
    viewstate.peaks = o[5];
    viewstate.depthshade = o[6];

    bool fit = o[1] != old[1] || o[4] != old[4] || o[5] != old[5] || o[6] != old[6] || o[7] != old[7] ||
               viewstate.distance != olddist;
    if (old[2] == 1 && o[2] == 0) {
        asymreset(nbase);
        fit = true;
    }
    if (o[2] == 1 && viewstate.polyon == 0 && viewstate.style != 7) {
        const int x2 = int(std::lround((lineheight + 4) * 18.5 + 160));
        const int y2c = int(std::lround(2 * nextborder() + 11.5 * lineheight + nexttitle() + 60));
        int st = 0;
        celldlg(160, 60, x2, y2c, st);
        if (st == kEvEscape) {
            o[2] = old[2];
            viewstate.celldraw = o[2];
        } else {
            // The box the dialog chose, then the displayed set built anew.
            for (int k = 0; k < 3; ++k) {
                viewbox.cellmode[k] = std::clamp(celldraw.cells[k], 1, 3);
                viewbox.reqmargin[k] = std::clamp(celldraw.shell[k], 0.0, 0.5);
                viewbox.margin[k] = viewbox.reqmargin[k];
            }
            asymreset(nbase);
            viewatoms.ndisp = nbase;
            int bs = 0;
            expandview(bs, 1);
            fit = true;
        }
    }
    if (old[3] == 0 && o[3] == 1) {
        viewfit();
        viewzoom(1);
        fit = true;
    }
    if (fit) {
        viewfit();
        int st = 0;
        viewredraw(1, st);
    }
}
