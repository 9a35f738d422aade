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
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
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

// Controls of the level: 2 "Eps", 3 "Automatic Refinement", 4 and 5 the
// weighting's arrows, 7 "Refine Instrument Zero", 8 "Refine Background", 9
// and 10 the cycles' arrows, 12 to 15 the damping factors, 16 "OK", 17
// "Cancel", 18 to 22 the tabs; the grids' own controls from 23.
enum Ctl : int { kEps = 2, kAuto = 3, kWUp = 4, kWDown = 5, kZero = 7, kBkg = 8, kCUp = 9, kCDown = 10,
                 kDamp1 = 12, kOK = 16, kCancel = 17, kTab1 = 18 };

const std::vector<std::string> kTabs{"Profile", "Pref.Orient.", "Cell", "Anis. Peaks", "Struct. Par."};
const char* const kHeads[kGridCols + 1] = {"",   "sc", "W",  "V",  "U",  "m0", "m1", "m2", "asy", "G1", "f1", "G2", "f2", "G3",
                                           "f3", "a",  "b",  "c",  "al", "be", "ga", "W",  "V",  "U",  "m0", "m1", "m2"};
const char* const kAtomHeads[5] = {"x", "y", "z", "B", "occ"};
constexpr int kPhaseSlot = 6, kAtomSlot = 7, kChoiceSlot = 2;
constexpr int kX1 = 40, kY1 = 30, kX2 = 680, kY2 = 460;

std::string phasename(int p)
{
    std::string dir(80, ' '), name(80, ' ');
    splitpath(phasefiles.name[p], dir, name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return "  " + name;
}

// While automatic refinement is on, the body and button texts of the
// current scheme take the Shadow colour; the object puts them back.
class Dimmed {
public:
    explicit Dimmed(bool on) : sch_(winscheme[static_cast<std::size_t>(curscheme)])
    {
        keepfore_ = sch_[kBodyFore];
        keepbtn_ = sch_[kButtonFore];
        set(on);
    }
    ~Dimmed() { set(false); }
    Dimmed(const Dimmed&) = delete;
    Dimmed& operator=(const Dimmed&) = delete;
    void set(bool on)
    {
        sch_[kBodyFore] = on ? sch_[kShadow] : keepfore_;
        sch_[kButtonFore] = on ? sch_[kShadow] : keepbtn_;
    }

private:
    std::array<int, 12>& sch_;
    int keepfore_ = 0, keepbtn_ = 0;
};

// The dialog: the copies it edits and the geometry of what it drew.
class Refinedlg {
public:
    Refinedlg();
    int run();
    void store();

private:
    std::string& textof(int i) { return i == 1 ? eps_ : damp_[static_cast<std::size_t>(i - 1)]; }
    static int maxof(int i) { return i == 1 ? 10 : 8; }
    int coloffset() const { return std::accumulate(kGridCounts.begin(), kGridCounts.begin() + (tab_ - 1), 0); }
    bool atoms() const { return tab_ == 5; }

    void showtext(int i);
    void startedit(int i, int xpos);
    void drawall();
    void drawfirst(int& last, int iy1, int fx1);
    int drawsecond(int& last, int f2y, int fx2);
    void drawdamping(int& last, int dl, int dy, int fx2);
    void drawtabs();
    void drawheads(const char* const* heads, int ly1);
    void drawphasegrid(int& last);
    void drawatomgrid(int& last);
    void atomrows();
    void drawboxes();
    bool key(int ctl);
    void click(int ctl, int px, int py);
    void arrows(int ctl);
    void choosephase();
    void scrollrows(int ctl, int py);
    void togglecell(int ctl);

    int nph_ = 0, lv_ = 0, base_ = 0, L_ = lineheight;
    std::string eps_, epsorig_;
    std::array<std::string, 5> damp_, damporig_; // 1..4
    int cycles_ = 0, weight_ = 1, zero_ = 0, bkg_ = 0, autoon_ = 0, tab_ = 1, phase_ = 1;
    // the phase list and the atom list: first row shown
    int pfirst_ = 1, afirst_ = 1;
    int strip_[4] = {};
    Rowtexts phrows_, atrows_;
    std::array<Fieldspot, 6> spots_{}; // 1 Eps, 2..5 damping factors
    int editing_ = 0, first_ = 1, active_ = 0;
    // The grid in use: first check box, columns, rows shown, list controls.
    int boxfirst_ = 0, boxcols_ = 0, boxrows_ = 0, listk_ = 0, listsb_ = 0, listn_ = 0, nvis_ = 0, choicearrow_ = 0;
    int gx0_ = 0, gy0_ = 0, gpitch_ = 0, rowpitch_ = 0;
};

Refinedlg::Refinedlg() : nph_(std::clamp(nphasework.nphase, 0, kMaxPhases))
{
    epsorig_ = ftext(epsconv, 8, 5, 25);
    eps_ = epsorig_;
    const double dv[5] = {0, dampfac.general, dampfac.cell, dampfac.atoms, dampfac.bkg};
    for (std::size_t i = 1; i <= 4; ++i) damp_[i] = damporig_[i] = ftext(dv[i], 7, 4, 8);
    if (refcycles <= 0 || refcycles > kCycleSlots) refcycles = kCycleSlots;
    cycles_ = refcycles;
    weight_ = weightscheme >= 1 && weightscheme <= 3 ? weightscheme : 1;
    zero_ = globflags(1, globgroup::zero);
    bkg_ = globflags(1, globgroup::bkg);
    autoon_ = runflags.noauto == 0 ? 1 : 0;
    loadphflags(flaggridbuf);
    loadatflags(atomflagbuf);
    for (int p = 1; p <= nph_; ++p) phrows_.push_back(phasename(p));
}

void Refinedlg::showtext(int i)
{
    const Fieldspot& s = spots_[static_cast<std::size_t>(i)];
    const int bb = wincolour(kBodyBack);
    fillbox(s.tx, s.ty - 1, s.tx + s.tw, static_cast<int>(s.ty + fontcell.height + 1), bb, bb);
    const std::string t = fits(textof(i), s.tw);
    if (!t.empty()) textlabel(t, static_cast<int>(t.size()), s.tx, s.ty, 0);
}

// The field's own editing: Enter comes raw once a damping factor was opened
// (the Eps field leaves it to the wait).
void Refinedlg::startedit(int i, int xpos)
{
    editing_ = i;
    first_ = 1;
    const Fieldspot& s = spots_[static_cast<std::size_t>(i)];
    int x = xpos < 0 ? s.tx : xpos;
    if (i > 1) rawenter = 1;
    textfield(s.tx, s.ty, s.tw, textof(i), first_, maxof(i), 0, x, active_, 1);
}

// The cells of the grid in use, from the first row shown.
void Refinedlg::drawboxes()
{
    const int keep = lineheight;
    lineheight = keep * 3 / 4;
    int last = boxfirst_ - 1;
    const int bb = wincolour(kNormal);
    fillbox(gx0_ - 2, gy0_ - 2, gx0_ + boxcols_ * gpitch_ + 2, gy0_ + nvis_ * rowpitch_ + 2, bb, bb);
    const int firstrow = atoms() ? afirst_ : pfirst_;
    const int count = atoms() ? listn_ : nph_;
    boxrows_ = 0;
    for (int r = 0; r < nvis_ && firstrow + r <= count; ++r) {
        ++boxrows_;
        for (int c = 1; c <= boxcols_; ++c) {
            const int on = atoms() ? atomflagbuf(phase_, firstrow + r, c) : flaggridbuf.f[firstrow + r][coloffset() + c];
            int nch = 0;
            checkbox(gx0_ + (c - 1) * gpitch_, gy0_ + r * rowpitch_, "", nch, on > 0 ? 1 : 0, last);
        }
    }
    lineheight = keep;
    winstack.lastentry[lv_] = last;
}

// The column captions of the grid over its first row.
void Refinedlg::drawheads(const char* const* heads, int ly1)
{
    gy0_ = ly1 + static_cast<int>(0.2 * fontcell.height);
    gpitch_ = L_ + 8;
    for (int c = 1; c <= boxcols_; ++c) {
        const char* h = heads[c - 1];
        textlabel(h, 0, gx0_ + (c - 1) * gpitch_ + (L_ * 3 / 4) / 2 - textwidth(h) / 2, ly1 - L_, 0);
    }
}

// Tabs 1 to 4: the phase list and a row of check boxes per phase.
void Refinedlg::drawphasegrid(int& last)
{
    scrollstate.vslot = kPhaseSlot;
    const int lx1 = strip_[0] + 2 * L_, ly1 = strip_[1] + static_cast<int>(2.5 * L_), lx2 = lx1 + 8 * L_;
    const int ly2 = strip_[3] - L_ / 2;
    int roww = 0, lastrow = 0;
    nvis_ = 0;
    listbox(lx1, ly1, lx2, ly2, nph_, phrows_, roww, nvis_, last, listsb_, pfirst_, lastrow, listk_);
    listn_ = nph_;
    boxcols_ = kGridCounts[static_cast<std::size_t>(tab_ - 1)];
    gx0_ = lx2 + L_;
    drawheads(&kHeads[coloffset() + 1], ly1);
    boxfirst_ = last + 1;
    drawboxes();
}

// The element symbols of the atoms of the phase chosen.
void Refinedlg::atomrows()
{
    atrows_.clear();
    const int na = phase_ <= nph_ ? std::clamp(phatoms.ph[phase_].natoms, 0, kGridAtoms) : 0;
    const auto& el = phcontents.ph[phase_];
    for (int a = 1; a <= na; ++a) {
        const int t = phatoms.ph[phase_].at[static_cast<std::size_t>(a)].typeidx;
        std::string s = "  ";
        if (t >= 1 && t <= el.ntypes) s += el.el[static_cast<std::size_t>(t)].symbol.substr(0, 2);
        atrows_.push_back(s);
    }
}

// Tab 5: the phase choice, its atom list and a row of check boxes per atom.
void Refinedlg::drawatomgrid(int& last)
{
    const int cx1 = strip_[0] + L_, cy = strip_[1] + static_cast<int>(2.5 * L_), cx2 = cx1 + 10 * L_;
    int n = static_cast<int>(phrows_.size()), cvis = 4, sel = -phase_, krows = 0;
    choiceslots.slot = kChoiceSlot;
    choicearrow_ = 0;
    if (n > 0) {
        choicelist(cx1, cy, cx2, n, phrows_, cvis, last, sel, krows, 1);
        choicearrow_ = choiceslots.arrow[kChoiceSlot];
    }
    atomrows();
    const int na = static_cast<int>(atrows_.size());
    scrollstate.vslot = kAtomSlot;
    const int lx1 = cx2 + L_, lx2 = lx1 + 5 * L_, ly2 = strip_[3] - L_ / 2;
    int roww = 0, lastrow = 0;
    nvis_ = 0;
    afirst_ = std::clamp(afirst_, 1, std::max(1, na));
    listbox(lx1, cy, lx2, ly2, na, atrows_, roww, nvis_, last, listsb_, afirst_, lastrow, listk_);
    listn_ = na;
    boxcols_ = 5;
    gx0_ = lx2 + L_;
    drawheads(kAtomHeads, cy);
    boxfirst_ = last + 1;
    drawboxes();
}

void Refinedlg::drawtabs()
{
    int last = base_ + kCancel;
    // Tabs 4 line heights wide, wider when a caption would not fit.
    int tw = 4 * L_;
    for (const std::string& t : kTabs) tw = std::max(tw, textwidth(t) + 12);
    tw = std::min(tw, (strip_[2] - strip_[0]) / 5);
    tabframe(strip_[0], strip_[1], strip_[2], strip_[3], 5, kTabs, tw, tab_, last);
    winstack.lastentry[lv_] = last;
    rowpitch_ = static_cast<int>(std::lround(1.4 * fontcell.height));
    last = base_ + kTab1 + 4;
    if (atoms()) {
        phase_ = std::clamp(phase_, 1, std::max(nph_, 1));
        drawatomgrid(last);
    } else {
        drawphasegrid(last);
    }
}

// Frame 1: "Eps" and "Automatic Refinement".
void Refinedlg::drawfirst(int& last, int iy1, int fx1)
{
    const int f1y = iy1 + L_;
    fillbox(fx1, f1y, strip_[2], f1y + 3 * L_, wincolour(kShadow), -1);
    const int rowy = f1y + L_;
    const int ex = fx1 + L_ + textwidth("Eps") + L_ / 2;
    const int ew = textwidth("0.000000000") + L_;
    textlabel("Eps", 0, fx1 + L_, static_cast<int>(rowy + (L_ - fontcell.height) / 2), 0);
    bevelbox(ex, rowy, ex + ew, rowy + L_, 1, 1);
    regcontrol(last, ex, rowy, ex + ew, rowy + L_, 1, 0, 0, 1);
    spots_[1] = {ex + L_ / 2, static_cast<int>(rowy + (L_ - fontcell.height) / 2), ew - L_ / 2 - 3};
    showtext(1);
    int nch = static_cast<int>(std::string_view("Automatic Refinement").size());
    const int axb = ex + ew + 6 * L_ + textwidth("Automatic Refinement") + L_ + 4;
    checkbox(axb, rowy, "Automatic Refinement", nch, autoon_, last);
}

// Frame 2: weighting, global flags, cycles and damping factors; returns its top.
int Refinedlg::drawsecond(int& last, int f2y, int fx2)
{
    fillbox(strip_[0], f2y, fx2, f2y + 5 * L_, wincolour(kShadow), -1);
    const int w30 = kX1 + static_cast<int>(0.3 * (kX2 - kX1)), w20 = kX1 + static_cast<int>(0.2 * (kX2 - kX1));
    const int half = static_cast<int>(fontcell.height) / 2;
    const int wy = f2y + 4;
    textlabel("Weighting Scheme", 0, w30 - L_ / 2 - textwidth("Weighting Scheme"), wy + L_ - half, 0);
    scrollarrows(w30, wy, last);
    numfield(base_ + 6, "(i3)", 3, 0.0, weight_, 2);
    int nch = static_cast<int>(std::string_view("Refine Instrument Zero").size());
    checkbox(fx2 - L_ - L_, wy + 2, "Refine Instrument Zero", nch, zero_, last);
    nch = static_cast<int>(std::string_view("Refine Background").size());
    checkbox(fx2 - L_ - L_, wy + L_ + 8, "Refine Background", nch, bkg_, last);
    const int cy = wy + 2 * L_ + 6;
    textlabel("# of Cycles", 0, w20 - L_ / 2 - textwidth("# of Cycles"), cy + L_ - half, 0);
    scrollarrows(w20, cy, last);
    numfield(base_ + 11, "(i3)", 3, 0.0, cycles_, 2);
    drawdamping(last, w20 + 4 * L_ + L_, cy + L_ - L_ / 2 + 1, fx2);
    return f2y;
}

// "Damp. Factors:" and its four fields, captioned (1) to (4).
void Refinedlg::drawdamping(int& last, int dl, int dy, int fx2)
{
    textlabel("Damp. Factors:", 0, dl, static_cast<int>(dy + (L_ - fontcell.height) / 2), 0);
    const int dbw = std::max(3 * L_, textwidth("0000000") + 6);
    const int dx0 = dl + textwidth("Damp. Factors:") + L_ / 2;
    const int dstep = std::min(static_cast<int>(3.5 * L_), (fx2 - 8 - dx0 - dbw) / 3);
    for (int i = 1; i <= 4; ++i) {
        const int x = dx0 + (i - 1) * dstep;
        bevelbox(x, dy, x + dbw, dy + L_, 1, 1);
        regcontrol(last, x, dy, x + dbw, dy + L_, 1, 0, 0, 1);
        spots_[static_cast<std::size_t>(i + 1)] = {x + 3, static_cast<int>(dy + (L_ - fontcell.height) / 2), dbw - 6};
        showtext(i + 1);
        const std::string cap = "(" + std::to_string(i) + ")";
        textlabel(cap, 0, x + dbw / 2 - textwidth(cap) / 2, dy + L_ + 1, 0);
    }
}

// The whole dialog; while automatic refinement is on, everything below
// the first frame except the buttons in the Shadow colour.
void Refinedlg::drawall()
{
    int last = 0;
    winopen(kX1, kY1, kX2, kY2, "Set parameters to refine", 0, last);
    const int ix1 = winstack.inner[lv_][0], iy1 = winstack.inner[lv_][1];
    const int ix2 = winstack.inner[lv_][2], iy2 = winstack.inner[lv_][3];
    strip_[0] = ix1 + L_;
    strip_[2] = ix2 - L_;
    drawfirst(last, iy1, strip_[0]);
    Dimmed dim(autoon_ != 0);
    const int f2y = drawsecond(last, iy1 + L_ + 3 * L_ + L_ / 2, strip_[2]);
    // "OK" and "Cancel".
    const int bw = 5 * L_, gap = (ix2 - ix1 - 2 * bw) / 3;
    const int by = static_cast<int>(iy2 - 1.5 * L_);
    dim.set(false);
    regcontrol(last, ix1 + gap, by, ix1 + gap + bw, by + L_, 1, 1, 0, 1);
    drawbutton(last, 0, "OK");
    regcontrol(last, ix1 + 2 * gap + bw, by, ix1 + 2 * gap + 2 * bw, by + L_, 1, 1, 0, 1);
    drawbutton(last, 0, "Cancel");
    winstack.lastentry[lv_] = last;
    dim.set(autoon_ != 0);
    strip_[1] = f2y + 5 * L_ + L_ / 2;
    strip_[3] = by - L_ / 2;
    drawtabs();
    editing_ = 0;
    active_ = 0;
}

// Tab and the keys of the open text; true when the event is done with.
bool Refinedlg::key(int ctl)
{
    if (ctl != kEvTab) {
        if (editing_ > 0 && numkey(ctl)) {
            const Fieldspot& s = spots_[static_cast<std::size_t>(editing_)];
            int x = s.tx;
            textfield(s.tx, s.ty, s.tw, textof(editing_), first_, maxof(editing_), ctl, x, active_, 1);
        }
        return true;
    }
    waitflagoff();
    for (int i = 2; i <= 5; ++i) showtext(i);
    waitflagon();
    const int k = winstack.deffocus[lv_];
    if (k == kEps) startedit(1, -1);
    else if (!autoon_ && k >= kDamp1 && k <= kDamp1 + 3) startedit(k - kDamp1 + 2, -1);
    return true;
}

void Refinedlg::arrows(int ctl)
{
    if (ctl == kWUp || ctl == kWDown) {
        if (ctl == kWUp && weight_ < 3) ++weight_;
        if (ctl == kWDown && weight_ > 1) --weight_;
        numfield(base_ + 6, "(i3)", 3, 0.0, weight_, 2);
        return;
    }
    if (ctl == kCUp && cycles_ < kCycleSlots) ++cycles_;
    if (ctl == kCDown && cycles_ > 1) --cycles_;
    numfield(base_ + 11, "(i3)", 3, 0.0, cycles_, 2);
}

void Refinedlg::choosephase()
{
    int n = static_cast<int>(phrows_.size()), cvis = 4, sel = phase_, krows = 0, alast = choicearrow_;
    choiceslots.slot = kChoiceSlot;
    waitflagon();
    choicelist(0, 0, 0, n, phrows_, cvis, alast, sel, krows, 2);
    waitflagoff();
    if (sel >= 1 && sel <= nph_ && sel != phase_) {
        phase_ = sel;
        afirst_ = 1;
        drawtabs();
    }
}

void Refinedlg::scrollrows(int ctl, int py)
{
    const int action = ctl + base_ - listk_ + 1;
    if (action < 2) return;
    scrollstate.vslot = atoms() ? kAtomSlot : kPhaseSlot;
    int& f = atoms() ? afirst_ : pfirst_;
    int lastrow = 0, sel = 0;
    listscroll(action, f, lastrow, nvis_, listn_, listk_, atoms() ? atrows_ : phrows_, py, listsb_, 0, 0, sel);
    drawboxes();
}

void Refinedlg::togglecell(int ctl)
{
    const int idx = ctl + base_ - boxfirst_;
    const int r = idx / boxcols_, c = idx % boxcols_ + 1;
    const int item = (atoms() ? afirst_ : pfirst_) + r;
    if (item > (atoms() ? listn_ : nph_)) return;
    int& flag = atoms() ? atomflagbuf(phase_, item, c) : flaggridbuf.f[item][coloffset() + c];
    flag = flag < 1 ? 1 : 0;
    const Ctrlentry& e = ctrltable[ctl + base_];
    checkmark(e.x1, e.y1, e.x2 - e.x1 + 1, flag);
}

// A click on a control of the user's own strategy (with the wait flag off).
void Refinedlg::click(int ctl, int px, int py)
{
    const int k = ctl + base_;
    if (ctl == kWUp || ctl == kWDown || ctl == kCUp || ctl == kCDown) {
        arrows(ctl);
    } else if (ctl == kZero || ctl == kBkg) {
        int& flag = ctl == kZero ? zero_ : bkg_;
        flag = flag > 0 ? 0 : 1;
        const Ctrlentry& e = ctrltable[k];
        checkmark(e.x2 - L_ + 1, e.y1, L_, flag);
    } else if (ctl >= kDamp1 && ctl <= kDamp1 + 3) {
        waitflagon();
        startedit(ctl - kDamp1 + 2, px);
        waitflagoff();
    } else if (ctl >= kTab1 && ctl < kTab1 + 5) {
        tab_ = ctl - kCancel;
        drawtabs();
    } else if (k == choicearrow_ && atoms() && choicearrow_ > 0) {
        choosephase();
    } else if (listk_ > 0 && k >= listk_ && k <= listk_ + (listn_ > nvis_ ? 5 : 0)) {
        scrollrows(ctl, py);
    } else if (boxfirst_ > 0 && k >= boxfirst_ && k < boxfirst_ + boxrows_ * boxcols_) {
        togglecell(ctl);
    }
}

// The wait: 0 after "OK", kEvEscape after "Cancel", kEvRedraw on a refresh request.
int Refinedlg::run()
{
    lv_ = winlevel;
    base_ = levelbase(lv_);
    winstack.deffocus[lv_] = 0;
    drawall();
    waitflagon();
    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvRedraw || ctl == kCancel) return ctl == kCancel ? kEvEscape : kEvRedraw;
        if (ctl == kOK) return 0;
        if (ctl < 0 && key(ctl)) continue;
        if (ctl == kEps) {
            startedit(1, px);
        } else if (ctl == kAuto) {
            autoon_ = 1 - autoon_;
            waitflagoff();
            drawall();
            waitflagon();
        } else if (!autoon_ && ctl > 0) {
            waitflagoff();
            click(ctl, px, py);
            waitflagon();
        }
    }
}

void Refinedlg::store()
{
    if (!autoon_) {
        refcycles = cycles_;
        storephflags(flaggridbuf, zero_, bkg_);
        storeatflags(atomflagbuf);
        double* dp[5] = {nullptr, &dampfac.general, &dampfac.cell, &dampfac.atoms, &dampfac.bkg};
        for (std::size_t i = 1; i <= 4; ++i)
            takefield(damp_[i], damporig_[i], *dp[i], 0, "Damp. Factors: (" + std::to_string(i) + ")");
    }
    takefield(eps_, epsorig_, epsconv, 0, "Eps");
    runflags.noauto = autoon_ ? 0 : 1;
    weightscheme = weight_;
}

} // namespace

void refineflagdlg(int& status)
{
    Refinedlg dlg;
    Dialoglevel level;
    status = dlg.run();
    rawenter = 0;
    if (status == 0) dlg.store();
}
