// The dialog "Set Plot Options" with its pages "General" and "Phases".

#include "dialogs/plotoptdlg.hpp"

#include "records/runwords.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "rietveld/rietrefine.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "base/texthelp.hpp"
#include "plot/patplot.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Controls of the frame: 1 title, 2 "OK", 3 "Cancel", 4 the page list;
// the page's controls from 5 (General: 5..12 the switches, 13 "Two Theta",
// 14 "d"; Phases: 5 + 2 (p - 1) the profile of phase p, one more its
// histogram).
enum Ctl : int { kOK = 2, kCancel = 3, kPages = 4, kFirst = 5 };

int nint(double v) { return static_cast<int>(std::lround(v)); }

std::string phasename(int p)
{
    const std::string& full = phasefiles.name[static_cast<std::size_t>(p)];
    std::string dir(full.size(), ' '), name(full.size(), ' ');
    splitpath(full, dir, name);
    return std::string(rtrim(name));
}

} // namespace

int plotoptcolumn(int p, int n) { return p >= nint(n / 2.0 + 1.0) ? 2 : 1; }

void plotoptdlg(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
                const std::array<int, 8>& enabled, int& status)
{
    status = 2;
    count = std::clamp(count, 0, std::min(8, static_cast<int>(labels.size())));
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    const int profcol = refinedone != 0 || promptstep > 2 ? 1 : 0;

    raiselevel();
    const int lv = winlevel;
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    waitflagoff();

    const int L = lineheight;
    const int x2 = x + 540, y2 = y + 300;
    int page = 1;
    Rowtexts pages{"  General", "  Phases"};
    int px1 = 0, py1 = 0, px2 = 0, py2 = 0; // the page area
    int pagelast = 0;                        // last control of the frame

    auto optionat = [&](int k, std::string_view label, int on, int enabledflag) {
        const Ctrlentry& e = ctrltable[k];
        int last = k - 1;
        optionbtn(e.x1, e.y1 + 2, label, static_cast<int>(label.size()), 20, on, enabledflag, last);
    };
    // Page General: switch i (1-based) at its column and row.
    auto switchspot = [&](int i, int& bx, int& by) {
        const int half = nint(count / 2.0);
        const int col = i <= half ? 1 : 2;
        const int row = col == 1 ? i - 1 : i - half - 1;
        bx = col == 1 ? (px1 + px2) / 2 - 2 * L : px2 - 4 * L;
        by = py1 + 2 * L + row * (L + 4);
    };
    auto drawgeneral = [&] {
        int last = pagelast;
        for (int i = 1; i <= count; ++i) {
            int bx = 0, by = 0;
            switchspot(i, bx, by);
            const std::string& l = labels[static_cast<std::size_t>(i - 1)];
            int nch = std::min(static_cast<int>(rtrim(l).size()), 30);
            checkbox(bx, by, l, nch, switches[static_cast<std::size_t>(i - 1)] >= 1 ? 1 : 0, last);
        }
        int bx = 0, by = 0;
        switchspot(1, bx, by);
        const int rows = nint(count / 2.0);
        const int oy = nint(by + (rows - 1 + 1.5) * (L + 4));
        const int ox = bx - 6 * L;
        optionbtn(ox, oy, "Two Theta", 9, 20, plotswitch.xunit == 1 ? 1 : 0, 1, last);
        optionbtn(ox, oy + L + 4, "d", 1, 20, plotswitch.xunit == 0 ? 1 : 0, 1, last);
        winstack.lastentry[lv] = last;
    };
    // Page Phases.
    auto rowspot = [&](int p, int& bx, int& by) {
        const int second = nint(nph / 2.0 + 1.0);
        const int col = plotoptcolumn(p, nph);
        const int row = col == 1 ? p - 1 : p - second;
        bx = px1 + L + (col == 2 ? (px2 - px1) / 2 - L : 0);
        by = nint(py1 + 1.5 * L) + L + 4 + row * (L + 4);
    };
    auto drawphaserow = [&](int p) {
        int bx = 0, by = 0;
        rowspot(p, bx, by);
        const int k = pagelast + 2 * p - 1;
        const auto i = static_cast<std::size_t>(p);
        int last = k - 1;
        optionbtn(bx + 10, by + 2, "", 0, 20, phaseswitch.keptprofile[i] != 0 ? 1 : 0, profcol, last);
        optionbtn(bx + 10 + 2 * L + L, by + 2, phasename(p), static_cast<int>(phasename(p).size()), 20,
                  phaseswitch.keptsticks[i] != 0 ? 1 : 0, 1, last);
    };
    auto drawphases = [&] {
        const int hy = nint(py1 + 1.5 * L);
        textlabel("Profile  Histogram", 0, px1 + L, hy, 0);
        if (nph >= 2) textlabel("Profile  Histogram", 0, px1 + L + (px2 - px1) / 2 - L, hy, 0);
        int last = pagelast;
        for (int p = 1; p <= nph; ++p) {
            last += 2;
            drawphaserow(p);
        }
        winstack.lastentry[lv] = last;
    };
    auto drawpage = [&] {
        const int bb = wincolour(kBodyBack);
        fillbox(px1, py1, px2, py2, bb, bb);
        for (int k = pagelast + 1; k <= winstack.lastentry[lv]; ++k) ctrltable[k] = Ctrlentry{};
        winstack.lastentry[lv] = pagelast;
        if (page == 1) {
            drawgeneral();
        } else {
            drawphases();
        }
    };
    auto drawpagelist = [&](int last) {
        const int ix1 = winstack.inner[lv][0];
        const int lx1 = ix1 + L, ly1 = y + 2 * L;
        const double ch = fontcell.height;
        const int lx2 = lx1 + std::max(textwidth("Phases"), textwidth("General")) + 2 * L;
        const int ly2 = static_cast<int>(ly1 + 0.4 * ch + 2 * static_cast<int>(1.4 * ch) + 2);
        pages[0][0] = page == 1 ? '>' : ' ';
        pages[1][0] = page == 2 ? '>' : ' ';
        scrollstate.vslot = 1;
        int roww = 0, nvis = 2, sbbase = 0, first = 1, lastrow = 0, k = 0;
        listbox(lx1, ly1, lx2, ly2, 2, pages, roww, nvis, last, sbbase, first, lastrow, k);
        return lx2;
    };
    auto drawframe = [&] {
        int last = 0;
        winopen(x, y, x2, y2, "Set Plot Options", 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int by = nint(iy2 - 1.5 * L);
        okcancelrow(last, ix1, ix2, by);
        winstack.deffocus[lv] = kOK;
        const int lx2 = drawpagelist(last);
        last = kPages;
        pagelast = last;
        winstack.lastentry[lv] = last;
        px1 = lx2 + L / 2;
        py1 = iy1;
        px2 = ix2 - 1;
        py2 = by - L / 2;
        drawpage();
    };
    drawframe();
    waitflagon();

    auto click = [&](int ctl) {
        if (page == 1) {
            const int i = ctl - kFirst + 1;
            if (i >= 1 && i <= count) {
                if (enabled[static_cast<std::size_t>(i - 1)] == 0) {
                    gbeep(100, 100);
                    return;
                }
                int& s = switches[static_cast<std::size_t>(i - 1)];
                s = s < 1 ? 1 : 0;
                const Ctrlentry& e = ctrltable[ctl];
                checkmark(e.x2 - L + 1, e.y1, L, s);
                return;
            }
            if (i == count + 1 || i == count + 2) {
                plotswitch.xunit = 1 - plotswitch.xunit;
                const int k = pagelast + count + 1;
                optionat(k, "Two Theta", plotswitch.xunit == 1 ? 1 : 0, 1);
                optionat(k + 1, "d", plotswitch.xunit == 0 ? 1 : 0, 1);
            }
            return;
        }
        const int j = ctl - kFirst;
        const int p = j / 2 + 1;
        if (j < 0 || p > nph) return;
        const auto pi = static_cast<std::size_t>(p);
        const bool profile = j % 2 == 0;
        if (profile && profcol == 0) return;
        int& mine = profile ? phaseswitch.keptprofile[pi] : phaseswitch.keptsticks[pi];
        int& other = profile ? phaseswitch.keptsticks[pi] : phaseswitch.keptprofile[pi];
        if (mine == 0) {
            mine = 1;
            other = 0;
        } else {
            mine = 0;
        }
        drawphaserow(p);
    };

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvEnter) ctl = kOK;
        if (ctl == kOK) {
            status = 1;
            break;
        }
        if (ctl == kCancel) break;
        waitflagoff();
        if (ctl == kEvRedraw) {
            drawframe();
        } else if (ctl == kPages) {
            const double ch = fontcell.height;
            const int row = static_cast<int>(std::floor((py - ctrltable[kPages].y1 - 0.2 * ch) / (1.4 * ch))) + 1;
            if (row == 1 || row == 2) {
                page = row;
                drawpagelist(kPages - 1);
                drawpage();
            }
        } else if (ctl == kEvTab) {
            const int k = winstack.deffocus[lv];
            if (k > kPages) click(k);
        } else if (ctl >= kFirst) {
            click(ctl);
        }
        waitflagon();
    }

    waitflagoff();
    if (saved) scrsave(0, 0, 0, 0, 0);
    winlevel = lv - 1;
    curscheme = winstack.scheme[winlevel];
    waitflagon();
}
