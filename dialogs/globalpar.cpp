// The dialog "Global Parameters". The zero shift is globpars[globslot::zero]
// (the data step keeps patzero equal to it); the background model and its
// term counts are the words of bkgmode. The coefficient count shown always
// belongs to the model shown: the polynomial's own count (limit 11), the
// Chebyshev series' own count (limit kMaxBkgCoef), none for interpolation
// points; switching the model switches the count, and a stored count above
// its model's limit is shown lowered to it.

#include "dialogs/globalpar.hpp"

#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "dialogs/fieldtext.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menutree.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace {

enum Ctl : int { kZero = 2, kUp = 3, kDown = 4, kValue = 5, kPoly = 6, kLinear = 7, kCheb = 8, kOK = 9, kCancel = 10 };

constexpr std::array<const char*, 3> kTypes{"Polynomial", "Linear Inter.", "Chebyshev"};

struct Counts {
    int poly = 0, cheb = 0; // the count of each model as the user left it
    int& of(int type) { return type == bkgcode::chebyshev ? cheb : poly; }
    static int limit(int type)
    {
        if (type == bkgcode::points) return 0;
        return type == bkgcode::chebyshev ? kMaxBkgCoef : kMaxPolyTerms;
    }
};

} // namespace

void globalpardlg(int x, int y, int& status)
{
    status = 2;
    const bool counter = steprun.prelim != 0 || steprun.rietveld != 0;
    Counts counts;
    counts.poly = std::min(bkgmode.polydegree, kMaxPolyTerms);
    counts.cheb = std::min(bkgmode.chebdegree, kMaxBkgCoef);
    const int storedtype = bkgmode.code == 0 ? bkgcode::polynomial : bkgmode.code;
    int type = storedtype;
    std::string text;   // the zero-shift text as it stands
    std::string orig;   // and as it was shown at opening
    auto fromstore = [&] {
        orig = ftext(globpars[globslot::zero], 7, 5);
        text = orig;
        type = storedtype;
    };
    fromstore();

    raiselevel();
    const int lv = winlevel;
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    waitflagoff();

    const int L = lineheight;
    int widest = 0;
    for (const char* t : kTypes) widest = std::max(widest, textwidth(t));
    const int W = 3 * L + widest;
    const int x2 = x + 2 * W + 5 * L, y2 = y + 7 * L + 4 * (L + 4);
    const int base = levelbase(lv);

    Fieldspot spot;
    int active = 0, first = 1;
    int ax = 0, ay = 0; // top left of the counter's arrows

    auto showcount = [&] {
        numfield(base + kValue, "(i3)", 3, 0.0, counts.of(type), 2);
    };
    auto drawcounter = [&] {
        int k = base + kZero;
        scrollarrows(ax, ay, k);
        showcount();
    };
    auto hidecounter = [&] {
        const int bb = wincolour(kBodyBack);
        fillbox(ax - 2, ay - 2, ax + 4 * L + 2, ay + 2 * L + 3, bb, bb);
        for (int k : {kUp, kDown}) ctrltable[base + k].active = 0;
    };
    auto counteron = [&] { return counter && type != bkgcode::points; };

    auto draw = [&] {
        int last = 0;
        winopen(x, y, x2, y2, "Global Parameters", 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        // Zero shift (control 2).
        const int zx = ix1 + L + textwidth("Zero Shift") + L / 2, zy = iy1 + L;
        const int zw = textwidth("0.0000000000");
        Fieldrects rects{};
        editfield(zx, zy, zw, "Zero Shift", text, last, rects, 1);
        spot = fieldspot(zx, zy, zw);
        // Coefficient counter (3 to 5; unused numbers in the data step).
        const int lx = zx + zw + 2 * L;
        ax = lx + textwidth("# Coeff. ") + L / 2;
        ay = zy - L / 2;
        if (counter) textlabel("# Coeff. ", 0, lx, spot.ty, 0);
        for (int k = 0; k < 3; ++k) regcontrol(last, 0, 0, 0, 0, 0, 0, 0, 0);
        if (counteron()) drawcounter();
        // The two frames and the model's options (6 to 8).
        const int fw = W;
        const int gap = (ix2 - ix1 - 2 * fw) / 3;
        const int fy1 = zy + L + 2 * L, fy2 = iy2 - 2 * L;
        const int f1 = ix1 + gap, f2 = f1 + fw + gap;
        fillbox(f1, fy1, f1 + fw, fy2, wincolour(kShadow), -1);
        fillbox(f2, fy1, f2 + fw, fy2, wincolour(kShadow), -1);
        for (int i = 0; i < 3; ++i) {
            const std::string_view t = kTypes[static_cast<std::size_t>(i)];
            optionbtn(f1 + L, fy1 + L / 2 + 2 + i * (L + 4), t, static_cast<int>(t.size()), 20, type == i + 1 ? 1 : 0, 1,
                      last);
        }
        // "OK" (9) and "Cancel" (10) from menu 14.
        const int m = menutree.first[14];
        const int w1 = menutree.width[m], w2 = menutree.width[m + 1];
        const int bgap = (ix2 - ix1 - w1 - w2) / 3;
        const int by = static_cast<int>(iy2 - 1.5 * L);
        regcontrol(last, ix1 + bgap, by, ix1 + bgap + w1, by + L, 1, 1, 0, 1);
        drawbutton(last, 0, "OK");
        regcontrol(last, ix1 + 2 * bgap + w1, by, ix1 + 2 * bgap + w1 + w2, by + L, 1, 1, 0, 1);
        drawbutton(last, 0, "Cancel");
        winstack.lastentry[lv] = last;
        // The zero text is open for editing from the start.
        focusctl(base + kZero);
        active = 0;
        first = 1;
        int xpos = spot.tx;
        textfield(spot.tx, spot.ty, spot.tw, text, first, 12, 0, xpos, active, 1);
    };
    draw();
    rawenter = 1;
    waitflagon();

    auto dot = [&](int k, int colour) {
        graphx[1] = ctrltable[base + k].x1 + 2;
        graphy[1] = ctrltable[base + k].y1 + 4;
        Graphs(5, kGopDisc, "", colour, colour);
    };

    bool ok = false;
    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvRedraw) {
            waitflagoff();
            fromstore();
            draw();
            waitflagon();
            continue;
        }
        if (ctl == kOK) {
            ok = true;
            break;
        }
        if (ctl == kCancel) break;
        if (ctl == kZero) {
            int xpos = px;
            textfield(spot.tx, spot.ty, spot.tw, text, first, 12, 0, xpos, active, 1);
            continue;
        }
        if ((ctl == kUp || ctl == kDown) && counteron()) {
            int& n = counts.of(type);
            if (ctl == kUp && n < Counts::limit(type)) ++n;
            if (ctl == kDown && n > 1) --n;
            waitflagoff();
            showcount();
            waitflagon();
            continue;
        }
        if (ctl >= kPoly && ctl <= kCheb) {
            const int now = ctl - kPoly + 1;
            if (now == type) continue;
            waitflagoff();
            if (type >= 1 && type <= 3) dot(kPoly + type - 1, wincolour(kBodyBack));
            const bool before = counteron();
            type = now;
            dot(ctl, wincolour(kBodyFore));
            if (counter) {
                if (before && !counteron()) hidecounter();
                if (counteron()) drawcounter();
            }
            waitflagon();
            continue;
        }
        if (ctl < 0 && ctl != kEvHelp && numkey(ctl)) {
            int xpos = spot.tx;
            textfield(spot.tx, spot.ty, spot.tw, text, first, 12, ctl, xpos, active, 1);
        }
        // Enter (raw), Tab, Esc and every other key or click change nothing.
    }

    rawenter = 0;
    if (ok) {
        double zero = globpars[globslot::zero];
        if (takefield(text, orig, zero, 0, "Zero Shift")) {
            globpars[globslot::zero] = zero;
            patzero = zero;
        }
        bkgmode.code = type;
        int n = 0;
        switch (type) {
        case bkgcode::polynomial: n = bkgmode.polydegree = counts.poly; break;
        case bkgcode::chebyshev: n = bkgmode.chebdegree = counts.cheb; break;
        case bkgcode::points: n = 0; break;
        default: n = bkgmode.polydegree = counts.poly; break; // polynomial over points
        }
        bkgmode.nbkgterms = n;
        status = 1;
    }

    waitflagoff();
    rawenter = 0;
    if (saved) scrsave(0, 0, 0, 0, 0);
    winlevel = lv - 1;
    curscheme = winstack.scheme[winlevel];
    waitflagon();
}
