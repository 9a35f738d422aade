// The pattern plot: its transform, the curves, the frame and the position
// bar, and the program's icon (see patplot.hpp). The marks on the plot are
// in plotmarks.cpp.
#include "plot/patplot.hpp"

#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "records/workarrays.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/scrollbar.hpp"
#include "gui/palette.hpp"
#include "records/background.hpp"
#include "records/workstore.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Nearest whole number, halves away from zero.
int nint(double v) { return v >= 0.0 ? static_cast<int>(v + 0.5) : -static_cast<int>(0.5 - v); }

int colour(int item) { return plotcolours[static_cast<std::size_t>(std::clamp(item, 1, Colschemes::kDraw))]; }

double abscissa(int i) { return obspattern.col[7][static_cast<std::size_t>(i)]; }

bool windowopen() { return winmode != 0 && grafopen != 0; }

// The interval scale s(j) of point i for a window of points first..last:
// the first interval only in a narrow window, then the interval holding i;
// points after the last interval take the slot after it, and after the
// tenth the tenth.
double intervalscale(int i, int first, int last)
{
    const int n = std::clamp(zoomlevels.current, 1, Zoomlevels::kLevels);
    auto R = [](int k) { return zoomlevels.level[static_cast<std::size_t>(k)].last; };
    int j = 0;
    if (last - first < 500 && i <= R(1))
        j = 1;
    else if (i <= R(2))
        j = 2;
    else {
        for (int k = 3; k <= n && j == 0; ++k)
            if (R(k - 1) < i && i <= R(k)) j = k;
        if (j == 0) j = std::max(n + 1, 3);
    }
    return zoomlevels.level[static_cast<std::size_t>(std::min(j, Zoomlevels::kLevels))].factor;
}

// The value of curve code at point i.
double curvevalue(int code, int i, int first, int last)
{
    const auto u = static_cast<std::size_t>(i);
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 6: return obspattern.col[static_cast<std::size_t>(code)][u];
    case 4: return obspattern.col[2][u] - (intervalscale(i, first, last) * obspattern.col[3][u] + plotbkg.col[1][u]);
    case 5: return intervalscale(i, first, last) * obspattern.col[3][u] + plotbkg.col[1][u];
    case 7: return plotbkg.col[1][u];
    default: break;
    }
    const int p = code - 10;
    if (p >= 1 && p <= std::min(kMaxPhases, phprofile.n2) && i <= phprofile.n1)
        return phprofile(i, p) * phasesets.phrecord[static_cast<std::size_t>(p)][phrec::scale] + plotbkg.col[1][u];
    return 0.0;
}

int pointx(int i) { return nint((abscissa(i) + plotxform.xoffset) * plotxform.xscale); }

// Clamps a point range to the pattern's storage.
void clamprange(int& first, int& last)
{
    first = std::max(first, 1);
    last = std::min(last, kPlotPoints);
}

// The position bar under the plot when the window is narrower than the
// processing range (the entries of kPlotBar); otherwise its entries are
// cleared so that no stale bar answers a click.
void positionbar(double tmin, double tmax)
{
    const double lo = abscissa(obspattern.first), hi = abscissa(obspattern.last);
    if (static_cast<float>(tmin) == static_cast<float>(lo) && static_cast<float>(tmax) == static_cast<float>(hi)) {
        for (int k = kPlotBarFirst; k <= kPlotBarLast; ++k) ctrltable[k] = Ctrlentry{};
        return;
    }
    scrollstate.hslot = 1;
    Scrollslot& s = scrollstate.slot[1];
    s.minimum = lo;
    s.maximum = hi;
    s.value = tmin;
    s.step = 1.0;
    s.page = tmax - tmin;
    const double range = hi - lo;
    const double pos = range != 0.0 ? (tmin - lo) / range : 0.0;
    const double size = range != 0.0 ? (tmax - tmin) / range : 1.0;
    int last = kPlotBar;
    const int w = graphwin.width, h = graphwin.height;
    hscrolldraw(0, h - statusgeom.stripheight - 14, w, 12, last, pos, size);
    slider(1, 0, kPlotBar, 0, "", 0, size);
}

} // namespace

void plotscale(double xmin, double ymin, double xmax, double ymax, int& ymode)
{
    const int level = std::clamp(winlevel, 1, Winstack::kLevels);
    const int X1 = winstack.inner[level][0], Y1 = winstack.inner[level][1];
    const int X2 = winstack.inner[level][2], Y2 = winstack.inner[level][3];
    const double dx = (xmax - xmin) / 20.0;
    const double x0 = xmin - dx, x1 = xmax + dx;
    const double y1 = ymax + (ymax - ymin) / 20.0;
    const int H = Y2 - Y1 - 14;
    const int axisrow = static_cast<int>(Y2 - fontcell.height - 24);

    // The tick band: ten pixels per phase and 15 below them, shrunk to a
    // fifth of the plot height; never a negative row, never a division by
    // a phase count of 0.
    const int phases = phasefiles.count;
    int rowheight = 10;
    int band = phases * 10 + 15;
    const int fifth = static_cast<int>(0.2 * H);
    if (band > fifth) {
        rowheight = phases > 0 ? std::max(0, (fifth - 15) / phases) : 0;
        band = phases * rowheight + 15;
    }

    const bool ticks = plotswitch.reflmarks != 0;
    int bottom = 0;
    if (plotswitch.difference != 0) {
        const int base = ticks ? axisrow - band : axisrow;
        const double f = ticks ? 0.04 : 0.08;
        plotgeom.diffrow = static_cast<int>(base - f * H);
        bottom = static_cast<int>(plotgeom.diffrow - 0.06 * H);
    } else {
        bottom = ticks ? axisrow - band : static_cast<int>(axisrow - 0.05 * H);
    }

    plotxform.xscale = (X2 - X1) / (x1 - x0);
    plotxform.yscale = (bottom - Y1) / (y1 - 0.0);
    plotxform.xoffset = X1 / plotxform.xscale - x0;
    switch (ymode) {
    case 0: plotxform.yoffset = (graphwin.height - bottom) / plotxform.yscale; break;
    case 1: plotxform.yoffset = (H - bottom) / plotxform.yscale; break;
    case 2: plotxform.yoffset = (bottom / 3) / plotxform.yscale; break;
    default: break;
    }
    plotgeom.axisrow = axisrow;
    plotgeom.bottomrow = bottom;
    plotgeom.rowheight = rowheight;
    plotlimits = {x0, x1, 0.0, y1};
}

void data2pix(double x, double y, int& px, int& py)
{
    px = nint((x + plotxform.xoffset) * plotxform.xscale);
    py = graphwin.height - nint((y + plotxform.yoffset) * plotxform.yscale);
}

void data2pixr(double x, double y, int base, int& px, int& py)
{
    const int h = graphwin.height;
    px = nint((x + plotxform.xoffset) * plotxform.xscale);
    py = h - nint(h + y * plotxform.yscale - base);
}

void prof2pix(int code, int base, int first, int last)
{
    clamprange(first, last);
    const int h = graphwin.height;
    for (int i = first; i <= last; ++i) {
        const auto u = static_cast<std::size_t>(i);
        curvepix.x[u] = pointx(i);
        curvepix.y[u] = h - nint(h + curvevalue(code, i, first, last) * plotxform.yscale - base);
    }
}

void prof2pixb(int code, int first, int last)
{
    clamprange(first, last);
    const int level = std::clamp(winlevel, 1, Winstack::kLevels);
    const int Y2 = winstack.inner[level][3];
    const double lower = code == 4 ? 70.0 : 0.0;
    for (int i = first; i <= last; ++i) {
        const auto u = static_cast<std::size_t>(i);
        curvepix.x[u] = pointx(i);
        curvepix.y[u] = Y2 - nint((curvevalue(code, i, first, last) + plotxform.yoffset) * plotxform.yscale - lower);
    }
}

void patplot(int /*mode*/, int& first, int& last, double tmin, double tmax, double& ymax, int /*ymode*/)
{
    if (!windowopen()) return;
    const int lo = std::max(obspattern.first, 1), hi = std::min(obspattern.last, kPlotPoints);

    // 1. the window's points, moved inward only
    ymax = -9999.0;
    double ymin = 9999.0;
    first = std::max(first, lo);
    last = std::min(last, hi);
    while (first < last && abscissa(first) < tmin) ++first;
    while (last > first && abscissa(last) > tmax) --last;

    // 2, 3. the y range of the shown curves, or the fixed maximum
    auto take = [&](double v) {
        if (v > ymax) ymax = v;
        if (v < ymin) ymin = v;
    };
    if (plotswitch.observed != 0)
        for (int i = first; i <= last; ++i) take(obspattern.col[2][static_cast<std::size_t>(i)]);
    if (plotswitch.calculated != 0) {
        const double s1 = zoomlevels.level[1].factor;
        for (int i = first; i <= last; ++i)
            take(s1 * obspattern.col[3][static_cast<std::size_t>(i)] + plotbkg.col[1][static_cast<std::size_t>(i)]);
    }
    if (plotswitch.autoscale == 0 && plotswitch.ymaxfixed > 0) ymax = plotswitch.ymaxfixed;
    if (ymax <= 0.0) {
        // No shown curve gives a scale: the fixed maximum, else the
        // background, else 1.
        ymax = 0.0;
        if (plotswitch.ymaxfixed > 0)
            ymax = plotswitch.ymaxfixed;
        else
            for (int i = first; i <= last; ++i) ymax = std::max(ymax, plotbkg.col[1][static_cast<std::size_t>(i)]);
        if (ymax <= 0.0) ymax = 1.0;
        ymin = 0.0;
    }
    if (ymin > ymax) ymin = 0.0; // a fixed maximum with no shown curve

    // 4, 5. transform and axis
    int mode0 = 0;
    plotscale(tmin, ymin, tmax, ymax, mode0);
    if (plotswitch.xaxis == 1) xaxis(tmin, tmax);

    const int bottom = plotgeom.bottomrow;
    auto curve = [&](int code, int base, int item) {
        prof2pix(code, base, first, last);
        polylinexy(first, last, colour(item), curvepix.x, curvepix.y);
    };
    // 6 - 10. curves, sticks, profiles, background and its points
    if (plotswitch.observed != 0) curve(2, bottom, 1);
    if (plotswitch.calculated != 0) curve(5, bottom, 2);
    const int nph = std::clamp(nphasework.nphase, 0, kMaxPhases);
    if (plotready == 1) {
        bool any = false;
        for (int p = 1; p <= nph; ++p) any = any || phaseswitch.sticks[static_cast<std::size_t>(p)] == 1;
        if (any) reflsticks(ymax);
    }
    for (int p = 1; p <= nph; ++p)
        if (phaseswitch.profile[static_cast<std::size_t>(p)] == 1) curve(10 + p, bottom, 8 + p);
    if (plotswitch.background != 0) {
        curve(7, bottom, 3);
        bkgcircles(first, last);
    }

    // 11. zero line of the curves
    int xa = 0, xb = 0, y = 0;
    data2pix(obspattern.col[1][static_cast<std::size_t>(first)], 0.0, xa, y);
    data2pix(obspattern.col[1][static_cast<std::size_t>(last)], 0.0, xb, y);
    drawline(xa, bottom, xb, bottom, colour(5));

    // 12, 13. interval marks and reflection ticks
    if (plotswitch.intervals != 0) {
        int a[Zoomlevels::kLevels + 1] = {}, r[Zoomlevels::kLevels + 1] = {};
        const int n = std::clamp(zoomlevels.current, 0, Zoomlevels::kLevels);
        for (int k = 1; k <= n; ++k) {
            a[k] = zoomlevels.level[static_cast<std::size_t>(k)].first;
            r[k] = zoomlevels.level[static_cast<std::size_t>(k)].last;
        }
        intmarks(a, r, n, colour(8), colour(2));
    }
    if (plotswitch.reflmarks == 1) refticks(tmin, tmax);

    // 14. difference curve on its own zero line
    if (plotswitch.difference != 0) {
        const int d = plotgeom.diffrow;
        data2pix(patarrays.tthmin, 0.0, xa, y);
        data2pix(patarrays.tthmax, 0.0, xb, y);
        drawline(xa, d, xb, d, colour(6));
        curve(4, d, 4);
    }

    // 15, 16. frame and position bar
    const int level = std::clamp(winlevel, 1, Winstack::kLevels);
    const int* o = winstack.outer[level];
    setclip(o[0], o[1], o[2], o[3]);
    fillbox(o[0], winstack.inner[1][1], graphwin.width - 1, graphwin.height - statusgeom.stripheight - 1, 0, -1);
    positionbar(tmin, tmax);
}

void plotlogo()
{
    if (!windowopen()) return;
    const int x1 = winstack.inner[1][0], y1 = winstack.inner[1][1];
    const int face = wincolour(kButtonFace), fore = wincolour(kBodyFore);
    const int fx[6] = {20, 14, 14, 26, 26, 20}, fy[6] = {10, 4, 1, 1, 4, 10};
    for (int k = 0; k < 6; ++k) {
        graphx[static_cast<std::size_t>(k + 1)] = x1 + fx[k];
        graphy[static_cast<std::size_t>(k + 1)] = y1 + fy[k];
    }
    Graphs(6, kGopFilledPolygon, "", face, face);
    const int ox[9] = {20, 14, 14, 26, 26, 14, 14, 20, 20}, oy[9] = {10, 4, 1, 1, 2, 2, 4, 9, 10};
    for (int k = 0; k < 9; ++k) {
        graphx[static_cast<std::size_t>(k + 1)] = x1 + ox[k];
        graphy[static_cast<std::size_t>(k + 1)] = y1 + oy[k];
    }
    Graphs(9, kGopPolygon, "", fore, fore);
    graphx[1] = x1 + 14;
    graphy[1] = y1 + 1;
    graphx[2] = x1 + 26;
    graphy[2] = y1 + 10;
    Graphs(1, kGopImageHandle, "", 0, 0);
}
