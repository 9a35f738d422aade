// The dialog " Distances and Angles Limits ".

#include "dialogs/distlimdlg.hpp"

#include "records/datasettings.hpp"
#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "dialogs/fieldtext.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"
#include "rietveld/distang.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Controls: 1 title, 2 the phase choice (3 to 8 kept for its list), 9
// "Distances Table", 10 "Angles Table", 11 to 14 the limits, 15 "OK",
// 16 "Cancel".
enum Ctl : int { kArrow = 2, kDist = 9, kAng = 10, kField1 = 11, kOK = 15, kCancel = 16 };

const char* const kName[5] = {"", "Min. Distance", "Max. Distance", "Min. Angle", "Max. Angle"};

double& limit(int f)
{
    switch (f) {
    case 1: return distlimits.dmin;
    case 2: return distlimits.dmax;
    case 3: return distlimits.angmin;
    default: return distlimits.angmax;
    }
}

} // namespace

void distlimdlg(int x, int y, int& distsw, int& angsw, int& phase, int& status)
{
    status = 2;
    phase = 1;
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    std::array<std::string, 5> text, orig;
    for (int f = 1; f <= 4; ++f) orig[static_cast<std::size_t>(f)] = text[static_cast<std::size_t>(f)] = ftext(limit(f), 8, 4);

    Dialoglevel dlg;
    const int lv = dlg.level();

    const int L = lineheight;
    const int x2 = x + 460, y2 = y + 340;
    Rowtexts names;
    for (int p = 1; p <= nph; ++p) names.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    if (names.empty()) names.push_back("  ");
    std::array<Fieldspot, 5> spot{};
    Fieldrects rects{};
    int active = 0, first = 1, editing = 0;
    int boxx[2] = {0, 0}, boxy = 0;

    auto draw = [&] {
        int last = 0;
        winopen(x, y, x2, y2, " Distances and Angles Limits ", 0, last);
        const int ix1 = winstack.inner[lv][0], ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int m = x + winstack.border[lv] + L;
        const int cy = y + winstack.border[lv] + winstack.titleheight[lv] + 2 * L;
        int n = static_cast<int>(names.size()), nvis = 5, sel = -phase, krows = 0;
        choiceslots.slot = 1;
        choicelist(m, cy, m + 20 * L, n, names, nvis, last, sel, krows, 1);
        // The two switches.
        boxy = static_cast<int>(std::lround(cy + 2.5 * L));
        int nch = 15;
        boxx[0] = m + textwidth("Distances Table") + 2 * L;
        checkbox(boxx[0], boxy, "Distances Table", nch, distsw == 1 ? 1 : 0, last);
        nch = 12;
        boxx[1] = x + 230 + textwidth("Angles Table") + 2 * L;
        checkbox(boxx[1], boxy, "Angles Table", nch, angsw == 1 ? 1 : 0, last);
        // The groups of the limits.
        const int bw = textwidth("0000.0000");
        auto group = [&](int gy1, const char* title, int f) {
            const int gy2 = gy1 + 2 * L + 8;
            const int gx1 = m, gx2 = ix2 - L;
            bevelbox(gx1, gy1, gx2, gy2, 0, 1);
            bevelbox(gx1 + 3, gy1 + 3, gx2 - 3, gy2 - 3, 1, 1);
            textlabel(title, 0, gx1 + L, gy1 - static_cast<int>(fontcell.height / 2), 1);
            const int fy = gy1 + L - 4;
            const int fx1 = m + 5 * L, fx2 = fx1 + bw + 6 * L;
            editfield(fx1, fy, bw, "Min.", text[static_cast<std::size_t>(f)], last, rects, f);
            spot[static_cast<std::size_t>(f)] = fieldspot(fx1, fy, bw);
            editfield(fx2, fy, bw, "Max.", text[static_cast<std::size_t>(f + 1)], last, rects, f + 1);
            spot[static_cast<std::size_t>(f + 1)] = fieldspot(fx2, fy, bw);
            return gy2;
        };
        const int g1 = boxy + 2 * L;
        const int g2 = group(g1, " Distances:", 1) + L;
        group(g2, " Angles:", 3);
        const int by = static_cast<int>(std::lround(iy2 - 1.5 * L));
        okcancelrow(last, ix1, ix2, by);
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = kOK;
        active = 0;
        first = 1;
        editing = 0;
    };
    draw();
    rawenter = 1;
    waitflagon();

    auto startedit = [&](int f, int px) {
        editing = f;
        first = 1;
        int xpos = px;
        const Fieldspot& s = spot[static_cast<std::size_t>(f)];
        textfield(s.tx, s.ty, s.tw, text[static_cast<std::size_t>(f)], first, kFieldLen, 0, xpos, active, 1);
    };
    auto toggle = [&](int k) {
        int& sw = k == kDist ? distsw : angsw;
        sw = sw == 0 ? 1 : 0;
        checkmark(boxx[k - kDist], boxy, L, sw);
    };

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvEnter) ctl = kOK;
        if (ctl == kOK || ctl == kCancel) {
            status = ctl == kOK ? 1 : 2;
            break;
        }
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            waitflagon();
            continue;
        }
        if (ctl == kEvTab) {
            // Tab: a click on the control that has the focus, unless that
            // is "OK" or "Cancel".
            ctl = winstack.deffocus[lv];
            if (ctl == kOK || ctl == kCancel) continue;
            if (ctl >= kField1 && ctl < kField1 + 4) px = spot[static_cast<std::size_t>(ctl - kField1 + 1)].tx;
        }
        if (ctl >= kField1 && ctl < kField1 + 4) {
            startedit(ctl - kField1 + 1, px);
            continue;
        }
        if (ctl == kDist || ctl == kAng) {
            waitflagoff();
            toggle(ctl);
            waitflagon();
            continue;
        }
        if (ctl == kArrow) {
            int n = static_cast<int>(names.size()), nvis = 5, sel = phase, krows = 0;
            int arrowlast = kArrow;
            choiceslots.slot = 1;
            choicelist(0, 0, 0, n, names, nvis, arrowlast, sel, krows, 2);
            if (sel >= 1 && sel <= nph) phase = sel;
            continue;
        }
        if (ctl < 0 && editing > 0 && numkey(ctl)) {
            const Fieldspot& s = spot[static_cast<std::size_t>(editing)];
            int xpos = s.tx;
            textfield(s.tx, s.ty, s.tw, text[static_cast<std::size_t>(editing)], first, kFieldLen, ctl, xpos, active, 1);
        }
    }

    rawenter = 0;
    if (status == 1)
        for (int f = 1; f <= 4; ++f)
            takefield(text[static_cast<std::size_t>(f)], orig[static_cast<std::size_t>(f)], limit(f), 0, kName[f]);
    dlg.close();
}
