// Point information of the pattern plot and the reflection pick (see
// pointinfo.hpp and plottools.hpp).
#include "plot/pointinfo.hpp"

#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/plottools.hpp"
#include "records/reftable.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Widths in degrees within this count as equal to the 1-degree limit.
constexpr double kTol = 1e-4;

int npoints() { return std::clamp(obspattern.npts, 1, kMaxPatPoints); }
double T(int i) { return obspattern.col[7][static_cast<std::size_t>(std::clamp(i, 1, kMaxPatPoints))]; }
double stepof() { return tthrange.step != 0.0 ? tthrange.step : 1.0; }
int pointof(double t) { return std::clamp(static_cast<int>((t - T(1)) / stepof() + 1.5), 1, npoints()); }

// The three fields of the strip.
struct Strip {
    int x1[3] = {}, x2[3] = {};
    int y1 = 0, y2 = 0;
};
Strip strip;

std::string formatted(const char* fmt, const std::vector<recio::OutItem>& items, std::size_t width)
{
    std::string t(width, ' ');
    recio::writestr(t, fmt, items);
    return t;
}

void drawstrip()
{
    const int lv = winlevel;
    const int s = statusgeom.stripheight;
    const int cw = static_cast<int>(fontcell.width);
    const int b = winstack.frametype[lv] == 0 ? winstack.border[1] : 0;
    const int menu = curmenu;
    const int off = menu >= 1 && menu <= Menutree::kMenus ? menutree.offset[static_cast<std::size_t>(menutree.first[menu])] : 0;
    const int x1 = winstack.outer[lv][0] + b + 2, x2 = winstack.outer[lv][2] - b - off - 2;
    const int y1 = winstack.inner[lv][1] - 1 - (s - 2), y2 = winstack.inner[lv][1] - 3;
    waitflagoff();
    bevelbox(x1, y1, x2, y2, 1, 0);
    const int fh = s - 8;
    strip.y1 = y1 + (y2 - y1 - fh) / 2;
    strip.y2 = strip.y1 + fh;
    const int ty = y1 + std::max(0, (y2 - y1 - static_cast<int>(fontcell.height)) / 2);
    const char* labels[3] = {"Two Theta :", "d :", "counts :"};
    const int widths[3] = {9, 10, 8};
    int x = x1 + cw;
    for (int f = 0; f < 3; ++f) {
        textlabel(labels[f], 0, x, ty, 0);
        x += textwidth(labels[f]) + fh;
        strip.x1[f] = x;
        strip.x2[f] = x + widths[f] * cw;
        bevelbox(strip.x1[f], strip.y1, strip.x2[f], strip.y2, 1, 0);
        x = strip.x2[f] + cw;
    }
    waitflagon();
}

void fieldshow(int f, const std::string& text)
{
    waitflagoff();
    const int n = wincolour(kNormal);
    fillbox(strip.x1[f] + 1, strip.y1 + 1, strip.x2[f] - 1, strip.y2 - 1, n, n);
    graphx[1] = strip.x1[f] + static_cast<int>(fontcell.width);
    graphy[1] = strip.y1 + std::max(0, (strip.y2 - strip.y1 - static_cast<int>(fontcell.height)) / 2);
    Graphs(static_cast<int>(text.size()), kGopText, text, wincolour(kBodyFore), wincolour(kBodyFore));
    waitflagon();
}

// The plot over plotwin again after a scroll.
void redrawplot()
{
    if (plotcursor.drawnx != 0 || plotcursor.drawny != 0) crosshairoff();
    const int* r = winstack.inner[winlevel];
    setclip(r[0], r[1], r[2], r[3] - 14);
    const int back = wincolour(1, kBodyBack);
    fillbox(r[0], r[1], r[2], r[3] - 14, back, back);
    double ymax = plotwin.ymax;
    int first = plotwin.first, last = plotwin.last;
    patplot(200, first, last, T(first), T(last), ymax, 0);
    plotwin.ymax = static_cast<float>(ymax);
    setclip(0, 0, graphwin.width, graphwin.height);
}

// A release on part k of the position bar: the window moves along the
// processing range with its width kept.
void scrollpick(int part, int x)
{
    const Pointspan p = barscroll(part, x, plotwin.tthmin, plotwin.tthmax, std::max(plotwin.last - plotwin.first, 1));
    plotwin.first = p.first;
    plotwin.last = p.last;
    plotwin.tthmin = static_cast<float>(T(p.first));
    plotwin.tthmax = static_cast<float>(T(p.last));
    redrawplot();
}

} // namespace

void pointinfo(int x, int y, int /*event*/)
{
    if (winmode == 0 || grafopen == 0) return;
    // The report that follows the choice of the reflection pick belongs to
    // the menu click: it is passed over once.
    if (plotcursor.pinfoflag != 0) {
        plotcursor.pinfoflag = 0;
        return;
    }
    if (infoshown == 0) {
        infoshown = 1;
        drawstrip();
    }
    double t = (x - winstack.inner[winlevel][0]) / plotxform.xscale + plotlimits[0];
    t = std::min(t, tthrange.max);
    const int k = pointof(t);
    const double a = T(k);
    const double d = wavecount.lambda1 / (2.0 * std::sin(a * 3.141592653589793 / 360.0));
    const int counts = static_cast<int>((graphwin.height - y) / plotxform.yscale - plotxform.yoffset);
    fieldshow(0, formatted("(f7.2)", {a}, 7));
    fieldshow(1, formatted("(f8.4)", {d}, 8));
    fieldshow(2, formatted("(i7)", {counts}, 7));
}

namespace {

// How a listing of reflections ended: by its "Cancel", which ends the pick
// as well, or by a release over the plot, which picks again there (x, y).
// Nothing listed or a scroll of the plot: none.
struct Listend {
    enum Kind { none, cancel, again } kind = none;
    int x = 0, y = 0;
};

bool overplot(int x, int y)
{
    const int* in = winstack.inner[winlevel];
    return in[0] <= x && x <= in[2] && in[1] <= y && y <= in[3];
}

Listend listnear(double t)
{
    // 1. the nearest row, the first of equal distances
    int r0 = 0;
    double best = 9999.0;
    for (int r = 1; r <= std::min(reftable.rows, kMaxReflRows); ++r) {
        const double dist = std::fabs(reftable(r, 12) - t);
        if (dist < best) {
            best = dist;
            r0 = r;
        }
    }
    // 3. the rows strictly within one degree around it
    std::vector<int> rows;
    if (r0 != 0 && best <= 1.0 + kTol)
        for (int r = std::max(r0 - 10, 1); r <= std::min(r0 + 10, reftable.rows); ++r)
            if (std::fabs(reftable(r, 12) - t) < 1.0 - kTol) rows.push_back(r);
    // 2. nothing to list: no row at all, the nearest too far, or exactly
    // one degree away
    if (rows.empty()) {
        const int mode = plotcursor.mode;
        plotcursor.mode = 0;
        int result = 0;
        msgbox("WARNING !", "No reflections within 1 degree ... ", 0, result);
        infoshown = 0;
        plotcursor.mode = mode;
        return {};
    }

    const int count = static_cast<int>(rows.size());
    const int mode = plotcursor.mode;
    plotcursor.mode = 0;
    const int menu0 = curmenu;
    curmenu = count == 1 ? 16 : 13;
    Dialoglevel row(Dialoglevel::kButtonRow);
    auto show = [&](int i) {
        const int r = rows[static_cast<std::size_t>(i - 1)];
        const std::string text = formatted(
            "(i3,' /',i3,')  (H, K, L)= (',i3,2(',',i3),') ','    Two-Theta=',f10.4,'     Phase #',i3)",
            {i, count, static_cast<int>(reftable(r, 1)), static_cast<int>(reftable(r, 2)),
             static_cast<int>(reftable(r, 3)), reftable(r, 12), static_cast<int>(reftable(r, 4))},
            77);
        statmsg.text = text + std::string(3, ' ');
        statmsg.count = 77;
        statprompt();
    };
    // The row's "Cancel" stands where the pick's own did: it ends the pick,
    // and a release over the plot picks the next point at once.
    Listend end;
    int i = 1;
    show(i);
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == 0 && overplot(x, y)) {
            end = {Listend::again, x, y};
            break;
        }
        if (ctl <= 0) {
            if (ctl != kEvRedraw) gbeep(100, 100);
            continue;
        }
        if (count == 1 || ctl >= 3) {
            end.kind = Listend::cancel;
            break;
        }
        i = ctl == 1 ? (i == 1 ? count : i - 1) : (i == count ? 1 : i + 1);
        show(i);
    }
    // The pick's own row takes the listing's place again.
    row.close();
    if (winlevel > 1) --winlevel;
    curmenu = menu0;
    curscheme = winstack.scheme[winlevel];
    pushbtnrow();
    plotcursor.mode = mode;
    return end;
}

// A release of the reflection pick outside its button: on the position bar
// it scrolls the plot, elsewhere in the plot it lists the reflections near
// the point under the pointer.
Listend pickat(int x, int y)
{
    if (const int part = barpart(x, y); part != 0) {
        if (plotwin.first > obspattern.first || plotwin.last < obspattern.last) scrollpick(part, x);
        return {};
    }
    const double t = std::min((x - winstack.inner[winlevel][0]) / plotxform.xscale + plotlimits[0], tthrange.max);
    const Listend end = listnear(T(pointof(t)));
    plotcursor.x = plotcursor.y = 0;
    return end;
}

// Picks at (x, y), and again at every release over the plot while a listing
// is shown. True when a listing's "Cancel" ended the pick.
bool pickfrom(int x, int y)
{
    for (;;) {
        const Listend end = pickat(x, y);
        if (end.kind != Listend::again) return end.kind == Listend::cancel;
        x = end.x;
        y = end.y;
    }
}

} // namespace

void hklinfo(double t) { listnear(t); }

void hklpick(int mode)
{
    if (mode == 1 && winmode != 0 && grafopen != 0) {
        const int menu0 = curmenu;
        curmenu = 16;
        Dialoglevel row(Dialoglevel::kButtonRow);
        const int tracking = pickmode;
        pickmode = 1;
        for (;;) {
            plotcursor.mode = 2;
            int x = 0, y = 0, ctl = 0;
            getevent(x, y, ctl);
            if (ctl == kEvEscape) continue;
            const bool picked = ctl == 0 && overplot(x, y);
            if (picked && !pickfrom(x, y)) continue;
            if (ctl == kEvRedraw) {
                keepimage(0, 0, graphwin.width, graphwin.height, 0);
                break;
            }
            if (picked || ctl > 0) {
                if (plotcursor.drawnx != 0 || plotcursor.drawny != 0) crosshairoff();
                plotcursor.drawnx = plotcursor.drawny = 0;
                break;
            }
            gbeep(100, 100);
        }
        curmenu = menu0;
        pickmode = tracking;
    } else {
        curscheme = winstack.scheme[winlevel];
    }
    plotcursor.mode = 0;
}
