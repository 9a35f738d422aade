// The background-point editor (see plottools.hpp): points are added and
// deleted on the plot, the model is refitted to them when asked, and Cancel
// gives back the points and the fitted model found at opening.
#include "plot/plottools.hpp"

#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/pattern.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/pointinfo.hpp"
#include "plot/zoomtool.hpp"
#include "records/background.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/bkgrebuild.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

int npoints() { return std::clamp(obspattern.npts, 1, kMaxPatPoints); }
double T(int i) { return obspattern.col[7][static_cast<std::size_t>(std::clamp(i, 1, kMaxPatPoints))]; }
double stepof() { return tthrange.step != 0.0 ? tthrange.step : 1.0; }
int pointof(double t) { return static_cast<int>((t - T(1)) / stepof() + 1.5); }

// The diameter of the background-point circles on the plot last drawn,
// and the distance within which a pointer hits a point.
int bkgmarksize = 5;

struct View {
    int first = 1, last = 1;
    double tmin = 0.0, tmax = 0.0, ymax = 0.0;
};

void marksize()
{
    int a = 0, b = 0, y = 0;
    data2pix(0.2, 0.0, a, y);
    data2pix(0.0, 0.0, b, y);
    bkgmarksize = std::clamp(std::abs(a - b), 5, 10);
}

// The plot over the view: the drawing area of level 1 cleared and drawn.
void redraw(View& v, int mode)
{
    const int* r = winstack.inner[1];
    if (plotcursor.drawnx != 0 || plotcursor.drawny != 0) crosshairoff();
    setclip(r[0], r[1], r[2], r[3]);
    const int back = wincolour(1, kBodyBack);
    fillbox(r[0], r[1], r[2], r[3], back, back);
    patplot(mode, v.first, v.last, v.tmin, v.tmax, v.ymax, 0);
    marksize();
    setclip(0, 0, graphwin.width, graphwin.height);
}

// The view from points first..last, clamped to the processing range.
void pointsof(View& v, double a, double b)
{
    const int lo = std::max(obspattern.first, 1), hi = std::clamp(obspattern.last, lo, npoints());
    v.first = pointof(a);
    v.last = pointof(b);
    v.tmin = a;
    v.tmax = b;
    if (v.first < lo) {
        v.first = lo;
        v.tmin = T(lo);
    }
    if (v.last > hi) {
        v.last = hi;
        v.tmax = T(hi);
    }
}

void scroll(View& v, int part, int x)
{
    const Pointspan p = barscroll(part, x, v.tmin, v.tmax, std::max(v.last - v.first, 1));
    v.first = p.first;
    v.last = p.last;
    v.tmin = T(v.first);
    v.tmax = T(v.last);
}

// The points with their count, and the model words the editor restores.
struct Points {
    int count = 0;
    std::array<double, kMaxBkgPoints + 1> tth{}, counts{};
    void take() { count = bkgpoints.count, tth = bkgpoints.tth, counts = bkgpoints.counts; }
    void put() const { bkgpoints.count = count, bkgpoints.tth = tth, bkgpoints.counts = counts; }
};

// The editor's level and its button row (menu 46): the level over the main
// window, the menu strip in the dialog scheme's Normal and the prompt in the
// second status line.
void buttons(int level)
{
    winlevel = level;
    curscheme = 2;
    const int* o = winstack.outer[1];
    const int b = winstack.frametype[1] == 0 ? winstack.border[1] : 0;
    waitflagoff();
    fillbox(o[0] + b + 2, o[1] + b, o[2] - b - 2, winstack.inner[1][1] - 1, wincolour(kNormal), wincolour(kNormal));
    statmsg.text = "modify points to change the background";
    statmsg.count = static_cast<int>(statmsg.text.size());
    statmsg.text.resize(80, ' ');
    statprompt2();
    infoshown = 0;
    curmenu = 46;
    pushbtnrow();
    waitflagon();
}

void circle(int x, int y, int colour)
{
    const int d = bkgmarksize;
    graphx[1] = x - d / 2;
    graphy[1] = y - d / 2;
    Graphs(d, kGopCircle, "", colour, colour);
}

// A pointer report of a point edit: a release, or a move with the button
// held, above the position bar. control 0 for a report, else the button.
void bkgpick(double& tth, int& counts, int& control, int& x, int& y)
{
    const int zone = graphwin.height - statusgeom.stripheight - 15;
    for (;;) {
        getevent(x, y, control);
        if (control != 0) return;
        if (y >= zone) continue;
        tth = (x - winstack.inner[1][0]) / plotxform.xscale + plotlimits[0];
        counts = static_cast<int>((graphwin.height - y) / plotxform.yscale - plotxform.yoffset);
        return;
    }
}

// Add (add true) or Delete: until OK or Cancel. Returns true after OK,
// which has drawn the plot again.
bool pointedit(bool add, View& v, int& changed)
{
    Points copy;
    copy.take();
    const int menu0 = curmenu;
    curmenu = 14;
    Dialoglevel row(Dialoglevel::kButtonRow);
    dragmode = 1;
    int lastx = -1, lasty = -1;
    bool ok = false;
    for (;;) {
        plotcursor.mode = 1;
        double t = 0.0;
        int c = 0, ctl = 0, x = 0, y = 0;
        bkgpick(t, c, ctl, x, y);
        if (ctl != 0) {
            if (ctl == 1) {
                ok = true;
                redraw(v, 200);
                break;
            }
            if (ctl == 2 || ctl == kEvRedraw) {
                copy.put();
                break;
            }
            continue;
        }
        if (x == lastx && y == lasty) continue; // the same report again (press, then release)
        lastx = x;
        lasty = y;
        if (add) {
            if (plotcursor.mode != 0 && progmode == 3 && (plotcursor.drawnx != 0 || plotcursor.drawny != 0))
                crosshairoff();
            if (bkgpoints.count >= kMaxBkgPoints) {
                gbeep(100, 100);
                continue;
            }
            circle(x, y, plotcolours[7]);
            const auto k = static_cast<std::size_t>(++bkgpoints.count);
            bkgpoints.tth[k] = t;
            bkgpoints.counts[k] = c;
            changed = 1;
            plotcursor.drawnx = plotcursor.drawny = 0;
            continue;
        }
        for (int k = 1; k <= std::min(bkgpoints.count, kMaxBkgPoints); ++k) {
            const auto u = static_cast<std::size_t>(k);
            int px = 0, py = 0;
            data2pix(bkgpoints.tth[u], bkgpoints.counts[u], px, py);
            if (std::hypot(px - x, py - y) >= bkgmarksize) continue;
            if (plotcursor.mode != 0 && progmode == 3 && (plotcursor.drawnx != 0 || plotcursor.drawny != 0))
                crosshairoff();
            circle(px, py, wincolour(1, kBodyBack));
            bkgpoints.tth[u] = -bkgpoints.tth[u];
            changed = 1;
            plotcursor.drawnx = plotcursor.drawny = 0;
            break;
        }
    }
    dragmode = 0;
    row.close();
    curmenu = menu0;
    return ok;
}

// The model and coefficient count of a fit.
struct Fitstate {
    int model = 0, count = 0;
    bool pointsmoved = false; // fitted to points other than the entry points
};

// The refit of Apply and OK, against the last refit.
void refit(Fitstate& last, int& changed)
{
    const int model = bkgmode.code, count = bkgmode.nbkgterms;
    int status = 0;
    if (model != last.model || (model != bkgcode::points && changed != 0))
        bkgseam.model(1, status);
    else if (model != bkgcode::points && count != last.count)
        bkgseam.estimate();
    last.pointsmoved = last.pointsmoved || changed != 0;
    last.model = model;
    last.count = count;
    changed = 0;
}

} // namespace

Bkgseam bkgseam{bkgmodel, bkgestimate};

void bkgeditor(double& tmin, double& tmax, double& ymax, int /*picksize*/)
{
    if (winmode == 0 || grafopen == 0) return;

    // 1. the entry copies and the window
    Points entry;
    entry.take();
    const int model0 = bkgmode.code, count0 = bkgmode.nbkgterms;
    const double tmin0 = tmin, tmax0 = tmax;
    Fitstate last{model0, count0, false};
    int changed = 0;
    View v;
    v.first = std::max(obspattern.first, 1);
    v.last = obspattern.last;
    v.tmin = tmin;
    v.tmax = tmax;
    v.ymax = ymax;
    const int tracking = pickmode, menu0 = curmenu;

    // 2, 3. level 2 over the main window, and the button row
    Dialoglevel tool(Dialoglevel::kOverMain);
    const int lv = tool.level();
    winstack.lastentry[lv] = tool.base();
    buttons(lv);

    bool due = true;
    bool done = false;
    while (!done) {
        if (due) redraw(v, 200);
        due = true;
        pickmode = 1;
        plotcursor.mode = 1;
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        switch (ctl) {
        case 0: {
            const int part = barpart(x, y);
            if (part != 0 && (v.first > obspattern.first || v.last < obspattern.last)) {
                scroll(v, part, x);
                plotswitch.ymaxfixed = static_cast<float>(v.ymax);
                plotswitch.autoscale = 0;
            } else {
                due = false;
            }
            break;
        }
        case 1: {
            const double kept = v.ymax;
            plotcursor.mode = 0;
            if (plotcursor.drawnx != 0 || plotcursor.drawny != 0) crosshairoff();
            double a = v.tmin, b = v.tmax, c = v.ymax;
            int status = 3;
            zoomtool(a, b, c, status);
            statusbar(std::string(80, ' '), -1, -1);
            if (status == 1) {
                v.first = std::max(obspattern.first, 1);
                v.last = obspattern.last;
                v.tmin = T(v.first);
                v.tmax = T(v.last);
                plotswitch.ymaxfixed = 0.0f;
            } else if (status == 2) {
                pointsof(v, a, b);
                if (std::fabs(c - kept) < 0.001) plotswitch.ymaxfixed = static_cast<float>(c);
                v.ymax = c;
            }
            redraw(v, 200);
            buttons(lv);
            due = false;
            break;
        }
        case 2: {
            plotcursor.mode = 0;
            int status = 0;
            guisvc.globalpardlg(150, 150, status);
            due = false;
            break;
        }
        case 3:
        case 4:
            plotcursor.mode = 0;
            if (pointedit(ctl == 3, v, changed)) due = false;
            buttons(lv);
            break;
        case 5:
            refit(last, changed);
            plotswitch.autoscale = 1;
            break;
        case 6:
        case 7:
            if (ctl == 6) {
                refit(last, changed);
            } else {
                // the entry points and model back, and the fit with them
                entry.put();
                bkgmode.code = model0;
                bkgmode.nbkgterms = count0;
                int status = 0;
                if (model0 != bkgcode::points) {
                    if (last.model != model0 || last.pointsmoved)
                        bkgseam.model(1, status);
                    else if (last.count != count0)
                        bkgseam.estimate();
                }
            }
            tmin = tmin0;
            tmax = tmax0;
            plotswitch.autoscale = 1;
            v.first = std::max(obspattern.first, 1);
            v.last = obspattern.last;
            v.tmin = T(v.first);
            v.tmax = T(v.last);
            winlevel = 1;
            redraw(v, 333);
            done = true;
            break;
        default:
            // a refresh request draws again; keys are not used
            if (ctl != kEvRedraw) due = false;
            break;
        }
    }
    ymax = v.ymax;
    tool.close();
    plotcursor.mode = 0;
    pickmode = tracking;
    curmenu = menu0;
}
