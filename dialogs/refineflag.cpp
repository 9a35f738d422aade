// The dialog "Set parameters to refine" and its grids. The dialog edits
// copies: the texts of "Eps" and of the damping factors, the weighting, the
// cycles, the two global flags and the grid buffers; "OK" stores them (the
// grids, cycles and damping factors only for the user's own strategy) and
// "Cancel" or a refresh request stores nothing. The grids run over the
// phases of the refinement work area; the project's phase list is left
// alone.

#include "dialogs/refineflag.hpp"

#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/phasenames.hpp"
#include "dialogs/fieldtext.hpp"
#include "engine/lsstate.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/tabs.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"
#include "datain/phtables.hpp"
#include "gui/palette.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Controls of the level.
enum Ctl : int {
    kEps = 2,
    kAuto = 3,
    kWUp = 4,
    kWDown = 5,
    kZero = 7,
    kBkg = 8,
    kCUp = 9,
    kCDown = 10,
    kDamp1 = 12, // to 15
    kOK = 16,
    kCancel = 17,
    kTab1 = 18, // to 22
    kGrid = 23, // the grids' own controls from here
};

const std::vector<std::string> kTabs{"Profile", "Pref.Orient.", "Cell", "Anis. Peaks", "Struct. Par."};
const char* const kHeads[kGridCols + 1] = {"",   "sc", "W",  "V",  "U",  "m0", "m1", "m2", "asy", "G1", "f1", "G2", "f2", "G3",
                                           "f3", "a",  "b",  "c",  "al", "be", "ga", "W",  "V",  "U",  "m0", "m1", "m2"};
constexpr int kPhaseSlot = 6, kAtomSlot = 7, kChoiceSlot = 2;

struct State {
    std::string eps, epsorig;
    std::array<std::string, 5> damp, damporig; // 1..4
    int weight = 1, zero = 0, bkg = 0, autoon = 0, tab = 1, phase = 1;
    // the phase list and the atom list: first row shown
    int pfirst = 1, afirst = 1;
};

std::string phasename(int p)
{
    std::string dir(80, ' '), name(80, ' ');
    splitpath(phasefiles.name[p], dir, name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return "  " + name;
}

} // namespace

void refineflagdlg(int& status)
{
    status = kEvEscape;
    const int nph = std::clamp(nphasework.nphase, 0, kMaxPhases);
    State st;
    st.epsorig = ftext(epsconv, 8, 5, 25);
    st.eps = st.epsorig;
    const double dv[5] = {0, dampfac.general, dampfac.cell, dampfac.atoms, dampfac.bkg};
    for (int i = 1; i <= 4; ++i) st.damp[static_cast<std::size_t>(i)] = st.damporig[static_cast<std::size_t>(i)] = ftext(dv[i], 7, 4, 8);
    if (refcycles <= 0 || refcycles > kCycleSlots) refcycles = kCycleSlots;
    int cycles = refcycles;
    st.weight = weightscheme >= 1 && weightscheme <= 3 ? weightscheme : 1;
    st.zero = globflags(1, globgroup::zero);
    st.bkg = globflags(1, globgroup::bkg);
    st.autoon = runflags.noauto == 0 ? 1 : 0;
    loadphflags(flaggridbuf);
    loadatflags(atomflagbuf);

    raiselevel();
    const int lv = winlevel;
    winstack.deffocus[lv] = 0;
    waitflagoff();
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    const int X1 = 40, Y1 = 30, X2 = 680, Y2 = 460;
    const int L = lineheight;
    const int base = levelbase(lv);
    int strip[4] = {};
    Rowtexts phrows, atrows;
    for (int p = 1; p <= nph; ++p) phrows.push_back(phasename(p));
    // Geometry of the open text and the grids.
    std::array<Fieldspot, 6> spots{}; // 1 Eps, 2..5 damping factors
    int editing = 0, first = 1, active = 0;
    // The grid in use: first check box, columns, rows shown, list controls.
    int boxfirst = 0, boxcols = 0, boxrows = 0, listk = 0, listsb = 0, listn = 0, nvis = 0, choicearrow = 0;
    int gx0 = 0, gy0 = 0, gpitch = 0, rowpitch = 0;

    auto textof = [&](int i) -> std::string& { return i == 1 ? st.eps : st.damp[static_cast<std::size_t>(i - 1)]; };
    auto maxof = [](int i) { return i == 1 ? 10 : 8; };
    auto showtext = [&](int i) {
        const Fieldspot& s = spots[static_cast<std::size_t>(i)];
        const int bb = wincolour(kBodyBack);
        fillbox(s.tx, s.ty - 1, s.tx + s.tw, static_cast<int>(s.ty + fontcell.height + 1), bb, bb);
        const std::string t = fits(textof(i), s.tw);
        if (!t.empty()) textlabel(t, static_cast<int>(t.size()), s.tx, s.ty, 0);
    };

    // The cells of the grid in use, from the first row shown.
    auto drawboxes = [&](bool atoms) {
        const int keep = lineheight;
        lineheight = keep * 3 / 4;
        int last = boxfirst - 1;
        const int bb = wincolour(kNormal);
        fillbox(gx0 - 2, gy0 - 2, gx0 + boxcols * gpitch + 2, gy0 + nvis * rowpitch + 2, bb, bb);
        const int firstrow = atoms ? st.afirst : st.pfirst;
        const int count = atoms ? listn : nph;
        boxrows = 0;
        for (int r = 0; r < nvis && firstrow + r <= count; ++r) {
            ++boxrows;
            for (int c = 1; c <= boxcols; ++c) {
                int on = 0;
                if (atoms)
                    on = atomflagbuf(st.phase, firstrow + r, c);
                else
                    on = flaggridbuf.f[firstrow + r][std::accumulate(kGridCounts.begin(), kGridCounts.begin() + (st.tab - 1), 0) + c];
                int nch = 0;
                checkbox(gx0 + (c - 1) * gpitch, gy0 + r * rowpitch, "", nch, on > 0 ? 1 : 0, last);
            }
        }
        lineheight = keep;
        winstack.lastentry[lv] = last;
    };

    auto drawgrid = [&](int mode) {
        const int px1 = strip[0], py1 = strip[1], py2 = strip[3];
        int last = base + kTab1 + 4;
        const double ch = fontcell.height;
        rowpitch = static_cast<int>(std::lround(1.4 * ch));
        if (st.tab <= 4) {
            scrollstate.vslot = kPhaseSlot;
            const int lx1 = px1 + 2 * L, ly1 = py1 + static_cast<int>(2.5 * L), lx2 = lx1 + 8 * L, ly2 = py2 - L / 2;
            int roww = 0, lastrow = 0;
            nvis = 0;
            listbox(lx1, ly1, lx2, ly2, nph, phrows, roww, nvis, last, listsb, st.pfirst, lastrow, listk);
            listn = nph;
            boxcols = kGridCounts[static_cast<std::size_t>(st.tab - 1)];
            gx0 = lx2 + L;
            gy0 = ly1 + static_cast<int>(0.2 * ch);
            gpitch = L + 8;
            const int col0 = std::accumulate(kGridCounts.begin(), kGridCounts.begin() + (st.tab - 1), 0);
            for (int c = 1; c <= boxcols; ++c) {
                const char* h = kHeads[col0 + c];
                textlabel(h, 0, gx0 + (c - 1) * gpitch + (L * 3 / 4) / 2 - textwidth(h) / 2, ly1 - L, 0);
            }
            boxfirst = last + 1;
            drawboxes(false);
        } else {
            if (mode == 1) {
                st.phase = std::clamp(st.phase, 1, std::max(nph, 1));
            }
            const int cx1 = px1 + L, cy = py1 + static_cast<int>(2.5 * L), cx2 = cx1 + 10 * L;
            int n = static_cast<int>(phrows.size()), cvis = 4, sel = -st.phase, krows = 0;
            choiceslots.slot = kChoiceSlot;
            if (n > 0) {
                choicelist(cx1, cy, cx2, n, phrows, cvis, last, sel, krows, 1);
                choicearrow = choiceslots.arrow[kChoiceSlot];
            } else {
                choicearrow = 0;
            }
            atrows.clear();
            const int na = st.phase <= nph ? std::clamp(phatoms.ph[st.phase].natoms, 0, kGridAtoms) : 0;
            const auto& el = phcontents.ph[st.phase];
            for (int a = 1; a <= na; ++a) {
                const int t = phatoms.ph[st.phase].at[static_cast<std::size_t>(a)].typeidx;
                std::string s = "  ";
                if (t >= 1 && t <= el.ntypes) s += el.el[static_cast<std::size_t>(t)].symbol.substr(0, 2);
                atrows.push_back(s);
            }
            scrollstate.vslot = kAtomSlot;
            const int lx1 = cx2 + L, ly1 = cy, lx2 = lx1 + 5 * L, ly2 = py2 - L / 2;
            int roww = 0, lastrow = 0;
            nvis = 0;
            st.afirst = std::clamp(st.afirst, 1, std::max(1, na));
            listbox(lx1, ly1, lx2, ly2, na, atrows, roww, nvis, last, listsb, st.afirst, lastrow, listk);
            listn = na;
            boxcols = 5;
            gx0 = lx2 + L;
            gy0 = ly1 + static_cast<int>(0.2 * ch);
            gpitch = L + 8;
            static const char* const kAt[5] = {"x", "y", "z", "B", "occ"};
            for (int c = 1; c <= 5; ++c)
                textlabel(kAt[c - 1], 0, gx0 + (c - 1) * gpitch + (L * 3 / 4) / 2 - textwidth(kAt[c - 1]) / 2, ly1 - L, 0);
            boxfirst = last + 1;
            drawboxes(true);
        }
    };

    auto drawtabs = [&](int mode) {
        int last = base + kCancel;
        // Tabs 4 line heights wide, wider when a caption would not fit.
        int tw = 4 * L;
        for (const std::string& t : kTabs) tw = std::max(tw, textwidth(t) + 12);
        tw = std::min(tw, (strip[2] - strip[0]) / 5);
        tabframe(strip[0], strip[1], strip[2], strip[3], 5, kTabs, tw, st.tab, last);
        winstack.lastentry[lv] = last;
        drawgrid(mode);
    };

    // The whole dialog; while automatic refinement is on, everything below
    // the first frame except the buttons in the highlight colour.
    auto drawall = [&] {
        int last = 0;
        winopen(X1, Y1, X2, Y2, "Set parameters to refine", 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int fx1 = ix1 + L, fx2 = ix2 - L;
        // Frame 1: "Eps" and "Automatic Refinement".
        const int f1y = iy1 + L;
        fillbox(fx1, f1y, fx2, f1y + 3 * L, wincolour(kShadow), -1);
        const int rowy = f1y + L;
        const int ex = fx1 + L + textwidth("Eps") + L / 2;
        const int ew = textwidth("0.000000000") + L;
        textlabel("Eps", 0, fx1 + L, static_cast<int>(rowy + (L - fontcell.height) / 2), 0);
        bevelbox(ex, rowy, ex + ew, rowy + L, 1, 1);
        regcontrol(last, ex, rowy, ex + ew, rowy + L, 1, 0, 0, 1);
        spots[1] = {ex + L / 2, static_cast<int>(rowy + (L - fontcell.height) / 2), ew - L / 2 - 3};
        showtext(1);
        int nch = static_cast<int>(std::string_view("Automatic Refinement").size());
        const int axb = ex + ew + 6 * L + textwidth("Automatic Refinement") + L + 4;
        checkbox(axb, rowy, "Automatic Refinement", nch, st.autoon, last);

        // Dimmed colours for the rest while automatic refinement is on.
        auto& sch = winscheme[static_cast<std::size_t>(curscheme)];
        const int keepfore = sch[kBodyFore], keepbtn = sch[kButtonFore];
        if (st.autoon) sch[kBodyFore] = sch[kButtonFore] = sch[kShadow];

        // Frame 2: weighting, global flags, cycles, damping factors.
        const int f2y = f1y + 3 * L + L / 2;
        fillbox(fx1, f2y, fx2, f2y + 5 * L, wincolour(kShadow), -1);
        const int w30 = X1 + static_cast<int>(0.3 * (X2 - X1)), w20 = X1 + static_cast<int>(0.2 * (X2 - X1));
        const int wy = f2y + 4;
        textlabel("Weighting Scheme", 0, w30 - L / 2 - textwidth("Weighting Scheme"), wy + L - static_cast<int>(fontcell.height) / 2, 0);
        scrollarrows(w30, wy, last);
        numfield(base + 6, "(i3)", 3, 0.0, st.weight, 2);
        nch = static_cast<int>(std::string_view("Refine Instrument Zero").size());
        checkbox(fx2 - L - L, wy + 2, "Refine Instrument Zero", nch, st.zero, last);
        nch = static_cast<int>(std::string_view("Refine Background").size());
        checkbox(fx2 - L - L, wy + L + 8, "Refine Background", nch, st.bkg, last);
        const int cy = wy + 2 * L + 6;
        textlabel("# of Cycles", 0, w20 - L / 2 - textwidth("# of Cycles"), cy + L - static_cast<int>(fontcell.height) / 2, 0);
        scrollarrows(w20, cy, last);
        numfield(base + 11, "(i3)", 3, 0.0, cycles, 2);
        const int dl = w20 + 4 * L + L;
        const int dy = cy + L - L / 2 + 1;
        textlabel("Damp. Factors:", 0, dl, static_cast<int>(dy + (L - fontcell.height) / 2), 0);
        const int dbw = std::max(3 * L, textwidth("0000000") + 6);
        const int dx0 = dl + textwidth("Damp. Factors:") + L / 2;
        const int dstep = std::min(static_cast<int>(3.5 * L), (fx2 - 8 - dx0 - dbw) / 3);
        for (int i = 1; i <= 4; ++i) {
            const int x = dx0 + (i - 1) * dstep;
            bevelbox(x, dy, x + dbw, dy + L, 1, 1);
            regcontrol(last, x, dy, x + dbw, dy + L, 1, 0, 0, 1);
            spots[static_cast<std::size_t>(i + 1)] = {x + 3, static_cast<int>(dy + (L - fontcell.height) / 2), dbw - 6};
            showtext(i + 1);
            const std::string cap = "(" + std::to_string(i) + ")";
            textlabel(cap, 0, x + dbw / 2 - textwidth(cap) / 2, dy + L + 1, 0);
        }
        // "OK" and "Cancel".
        const int bw = 5 * L, gap = (ix2 - ix1 - 2 * bw) / 3;
        const int by = static_cast<int>(iy2 - 1.5 * L);
        sch[kBodyFore] = keepfore;
        sch[kButtonFore] = keepbtn;
        regcontrol(last, ix1 + gap, by, ix1 + gap + bw, by + L, 1, 1, 0, 1);
        drawbutton(last, 0, "OK");
        regcontrol(last, ix1 + 2 * gap + bw, by, ix1 + 2 * gap + 2 * bw, by + L, 1, 1, 0, 1);
        drawbutton(last, 0, "Cancel");
        winstack.lastentry[lv] = last;
        if (st.autoon) sch[kBodyFore] = sch[kButtonFore] = sch[kShadow];
        strip[0] = fx1;
        strip[1] = f2y + 5 * L + L / 2;
        strip[2] = fx2;
        strip[3] = by - L / 2;
        drawtabs(1);
        sch[kBodyFore] = keepfore;
        sch[kButtonFore] = keepbtn;
        editing = 0;
        active = 0;
    };
    drawall();
    waitflagon();

    auto startedit = [&](int i, int xpos) {
        editing = i;
        first = 1;
        const Fieldspot& s = spots[static_cast<std::size_t>(i)];
        int x = xpos < 0 ? s.tx : xpos;
        if (i > 1) rawenter = 1;
        textfield(s.tx, s.ty, s.tw, textof(i), first, maxof(i), 0, x, active, 1);
    };
    auto coloffset = [&] { return std::accumulate(kGridCounts.begin(), kGridCounts.begin() + (st.tab - 1), 0); };

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvRedraw) {
            status = kEvRedraw;
            break;
        }
        if (ctl == kCancel) break;
        if (ctl == kOK) {
            status = 0;
            break;
        }
        if (ctl == kEvTab) {
            waitflagoff();
            for (int i = 2; i <= 5; ++i) showtext(i);
            waitflagon();
            ctl = winstack.deffocus[lv];
            px = -1;
            if (ctl != kEps && (st.autoon || ctl < kDamp1 || ctl > kDamp1 + 3)) continue;
        }
        if (ctl < 0) {
            if (editing > 0 && numkey(ctl)) {
                const Fieldspot& s = spots[static_cast<std::size_t>(editing)];
                int x = s.tx;
                textfield(s.tx, s.ty, s.tw, textof(editing), first, maxof(editing), ctl, x, active, 1);
            }
            continue;
        }
        if (ctl == kEps) {
            startedit(1, px);
            continue;
        }
        if (ctl == kAuto) {
            st.autoon = 1 - st.autoon;
            waitflagoff();
            drawall();
            waitflagon();
            continue;
        }
        if (st.autoon || ctl <= 0) continue;
        waitflagoff();
        if (ctl == kWUp || ctl == kWDown) {
            if (ctl == kWUp && st.weight < 3) ++st.weight;
            if (ctl == kWDown && st.weight > 1) --st.weight;
            numfield(base + 6, "(i3)", 3, 0.0, st.weight, 2);
        } else if (ctl == kCUp || ctl == kCDown) {
            if (ctl == kCUp && cycles < kCycleSlots) ++cycles;
            if (ctl == kCDown && cycles > 1) --cycles;
            numfield(base + 11, "(i3)", 3, 0.0, cycles, 2);
        } else if (ctl == kZero || ctl == kBkg) {
            int& flag = ctl == kZero ? st.zero : st.bkg;
            flag = flag > 0 ? 0 : 1;
            const Ctrlentry& e = ctrltable[base + ctl];
            checkmark(e.x2 - L + 1, e.y1, L, flag);
        } else if (ctl >= kDamp1 && ctl <= kDamp1 + 3) {
            waitflagon();
            startedit(ctl - kDamp1 + 2, px);
            continue;
        } else if (ctl >= kTab1 && ctl < kTab1 + 5) {
            st.tab = ctl - kCancel;
            drawtabs(1);
        } else if (ctl + base == choicearrow && st.tab == 5 && choicearrow > 0) {
            int n = static_cast<int>(phrows.size()), cvis = 4, sel = st.phase, krows = 0, alast = choicearrow;
            choiceslots.slot = kChoiceSlot;
            waitflagon();
            choicelist(0, 0, 0, n, phrows, cvis, alast, sel, krows, 2);
            waitflagoff();
            if (sel >= 1 && sel <= nph && sel != st.phase) {
                st.phase = sel;
                st.afirst = 1;
                drawtabs(2);
            }
        } else if (listk > 0 && ctl + base >= listk && ctl + base <= listk + (listn > nvis ? 5 : 0)) {
            const int action = ctl + base - listk + 1;
            if (action >= 2) {
                const bool atoms = st.tab == 5;
                scrollstate.vslot = atoms ? kAtomSlot : kPhaseSlot;
                int& f = atoms ? st.afirst : st.pfirst;
                int lastrow = 0, sel = 0;
                listscroll(action, f, lastrow, nvis, listn, listk, atoms ? atrows : phrows, py, listsb, 0, 0, sel);
                drawboxes(atoms);
            }
        } else if (boxfirst > 0 && ctl + base >= boxfirst && ctl + base < boxfirst + boxrows * boxcols) {
            const int idx = ctl + base - boxfirst;
            const int r = idx / boxcols, c = idx % boxcols + 1;
            const bool atoms = st.tab == 5;
            const int item = (atoms ? st.afirst : st.pfirst) + r;
            if (item <= (atoms ? listn : nph)) {
                int& flag = atoms ? atomflagbuf(st.phase, item, c) : flaggridbuf.f[item][coloffset() + c];
                flag = flag < 1 ? 1 : 0;
                const Ctrlentry& e = ctrltable[ctl + base];
                checkmark(e.x1, e.y1, e.x2 - e.x1 + 1, flag);
            }
        }
        waitflagon();
    }
    rawenter = 0;

    if (status == 0) {
        if (!st.autoon) {
            refcycles = cycles;
            storephflags(flaggridbuf, st.zero, st.bkg);
            storeatflags(atomflagbuf);
            double* dp[5] = {nullptr, &dampfac.general, &dampfac.cell, &dampfac.atoms, &dampfac.bkg};
            for (int i = 1; i <= 4; ++i)
                takefield(st.damp[static_cast<std::size_t>(i)], st.damporig[static_cast<std::size_t>(i)], *dp[i], 0,
                          "Damp. Factors: (" + std::to_string(i) + ")");
        }
        takefield(st.eps, st.epsorig, epsconv, 0, "Eps");
        runflags.noauto = st.autoon ? 0 : 1;
        weightscheme = st.weight;
    }

    waitflagoff();
    if (saved) scrsave(0, 0, 0, 0, 0);
    waitflagon();
    winlevel = lv - 1;
    curscheme = winstack.scheme[winlevel];
}
