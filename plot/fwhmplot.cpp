// The FWHM and mixing-parameter plot (see plottools.hpp): one phase at a
// time in a square inset over the pattern plot, the value against 2-theta
// with both axes spanning the same world range.
#include "plot/plottools.hpp"

#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/inset.hpp"
#include "gui/levels.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "gui/drawhelp.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

int nint(double v) { return static_cast<int>(std::lround(v)); }

// Inset convention: x from the left margin, y up from the inner bottom edge
// of the current level less the bottom margin.
int pixx(double x) { return nint((x + plotxform.xoffset) * plotxform.xscale); }
int pixy(double y)
{
    const double bottom = winstack.inner[winlevel][3];
    return static_cast<int>(bottom - plotxform.bottommargin - nint((y + plotxform.yoffset) * plotxform.yscale));
}

std::string trimmed(const char* fmt, double v, std::size_t w)
{
    std::string t(w, ' ');
    recio::writestr(t, fmt, {v});
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The drawing of phase p (kind 1 mixing parameter, 2 FWHM) in the area
// x1..x2, top..y2 of the inset.
void drawphase(int p, int kind, int x1, int top, int x2, int y2)
{
    const int back = wincolour(std::clamp(winlevel, 1, 4), kBodyBack); // the dialog scheme on level 2
    fillbox(x1, top, x2, y2, back, back);
    const auto u = static_cast<std::size_t>(std::clamp(p, 1, kMaxPhases));
    const int n = std::clamp(nphasework.nrefl[u], 0, kMaxWidths);
    if (n == 0) return; // nothing to show: an empty drawing area
    const auto& t = reflwidths.tth[u];
    const auto& v = kind == 1 ? reflwidths.mix[u] : reflwidths.fwhm[u];

    // 1, 2. the ranges; a zero range is widened so that the scale exists
    double tmin = 999999.0, tmax = -999999.0, vmin = 999999.0, vmax = -999999.0;
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        tmin = std::min(tmin, t[k]);
        tmax = std::max(tmax, t[k]);
        vmin = std::min(vmin, v[k]);
        vmax = std::max(vmax, v[k]);
    }
    if (tmax == tmin) {
        tmin -= 0.5;
        tmax += 0.5;
    }
    if (vmax == vmin) {
        const double d = vmin != 0.0 ? std::fabs(vmin) * 0.1 * 0.05 : 0.05;
        vmin -= d;
        vmax += d;
    }

    // 3. the values drawn as f x v
    const double range = tmax - tmin, f = range / (vmax - vmin), fr = f * (vmax - vmin);
    insetscale(tmin - range / 5.0, f * vmin - fr / 10.0, tmax + range / 10.0, f * vmax + fr / 10.0, x2 - x1,
               (y2 - winstack.inner[winlevel][1]) - lineheight);

    // 4. the frame
    const int fx1 = pixx(tmin), fx2 = pixx(tmax), fy1 = pixy(f * vmax), fy2 = pixy(f * vmin);
    bevelbox(fx1 - 3, fy1 - 3, fx2 + 3, fy2 + 3, 0, 1);
    fillbox(fx1, fy1, fx2, fy2, back, back);
    bevelbox(fx1, fy1, fx2, fy2, 1, 1);

    // 5. the labels
    const int ch = static_cast<int>(fontcell.height);
    const int below = fy2 + lineheight / 3 + 3;
    for (const auto& [x, value] : {std::pair{fx1, tmin}, std::pair{fx2, tmax}}) {
        const std::string s = trimmed("(f8.2)", value, 8);
        textlabel(s, static_cast<int>(s.size()), x - textwidth(s) / 2, below, 0);
    }
    const double vals[3] = {vmax, (vmin + vmax) / 2.0, vmin};
    const int rows[3] = {fy1, (fy1 + fy2) / 2, fy2};
    for (int k = 0; k < 3; ++k) {
        const std::string s = trimmed("(f7.4)", vals[k], 7);
        textlabel(s, static_cast<int>(s.size()), fx1 - 6 - textwidth(s), rows[k] - ch / 2, 0);
    }

    // 6. the curve; values that are all 0 (a parameter the profile does
    // not use) give none
    bool any = false;
    for (int i = 1; i <= n; ++i) any = any || v[static_cast<std::size_t>(i)] != 0.0;
    for (int i = 1; i < n && any; ++i) {
        const auto k = static_cast<std::size_t>(i);
        worldline(t[k], f * v[k], t[k + 1], f * v[k + 1], 12);
    }
    gupdate();
}

} // namespace

void fwhmplot(int kind)
{
    if (winmode == 0 || grafopen == 0) return;
    const int W = graphwin.width, H = graphwin.height;
    const int side = H - 3 * statusgeom.stripheight;
    const int top = (H - side) / 2, left = (W - side) / 2;
    int x1 = left, y1 = top, x2 = left + side, y2 = top + side;
    const std::string title = kind == 1 ? " Mixing Parameter Plot" : " FWHM Plot ";
    insetopen(x1, y1, x2, y2, title, 0);
    const int lv = winlevel;
    const int scheme0 = curscheme;
    curscheme = 2;

    // the phase list as a drop-down field
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    Rowtexts names;
    for (int p = 1; p <= nph; ++p) names.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    if (names.empty()) names.push_back("  ");
    const int b = winstack.border[lv], lh = lineheight;
    const int cx1 = x1 + b + lh, cy = y1 + b + lh / 2, cx2 = x2 - b - lh;
    int n = static_cast<int>(names.size()), nvis = 5, sel = 1, krows = 0;
    int last = winstack.lastentry[lv];
    const int slot0 = choiceslots.slot;
    choiceslots.slot = 1;
    waitflagoff();
    choicelist(cx1, cy, cx2, n, names, nvis, last, sel, krows, 1);
    winstack.lastentry[lv] = last;
    const int areatop = cy + lh + 6;
    int phase = 1;
    drawphase(phase, kind, x1, areatop, x2, y2);
    waitflagon();

    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == 2) break;
        if (ctl != 3) continue;
        int arrow = levelbase(lv) + 3;
        choiceslots.slot = 1;
        sel = phase;
        choicelist(0, 0, 0, n, names, nvis, arrow, sel, krows, 2);
        if (sel >= 1 && sel <= nph) phase = sel;
        waitflagoff();
        drawphase(phase, kind, x1, areatop, x2, y2);
        waitflagon();
    }
    choiceslots.slot = slot0;
    curscheme = scheme0;
    insetend();
    scrsave(left - 1, top - 1, left + side + 1, top + side + 1, 0);
}
