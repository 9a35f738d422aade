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
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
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

// The dialog: the zero-shift text, the model and the counts it edits, and
// the place of the counter it drew.
class Globalpar {
public:
    Globalpar(int x, int y);
    bool run();
    void store();

private:
    void fromstore();
    bool counteron() const { return counter_ && type_ != bkgcode::points; }
    void showcount() { numfield(base_ + kValue, "(i3)", 3, 0.0, counts_.of(type_), 2); }
    void drawcounter();
    void hidecounter();
    void dot(int k, int colour);
    void draw();
    void drawmodels(int fy1, int ix1, int ix2, int iy2);
    void drawbuttons(int ix1, int ix2, int iy2);
    void count(int ctl);
    void choosemodel(int ctl);

    int x_, y_, x2_ = 0, y2_ = 0, w_ = 0;
    bool counter_ = steprun.prelim != 0 || steprun.rietveld != 0;
    Counts counts_;
    int storedtype_ = 0, type_ = 0;
    std::string text_; // the zero-shift text as it stands
    std::string orig_; // and as it was shown at opening
    int lv_ = winlevel, base_ = levelbase(winlevel), L_ = lineheight;
    int ax_ = 0, ay_ = 0; // top left of the counter's arrows
    Form form_;
};

// The zero text is the one field and in editing from the start; Enter,
// Tab and Esc do nothing.
Globalpar::Globalpar(int x, int y) : x_(x), y_(y), form_(0)
{
    form_.keys(kOK, kCancel, Form::kEscIgnored);
    form_.holdfield();
    counts_.poly = std::min(bkgmode.polydegree, kMaxPolyTerms);
    counts_.cheb = std::min(bkgmode.chebdegree, kMaxBkgCoef);
    storedtype_ = bkgmode.code == 0 ? bkgcode::polynomial : bkgmode.code;
    fromstore();
}

void Globalpar::fromstore()
{
    orig_ = ftext(globpars[globslot::zero], 7, 5);
    text_ = orig_;
    type_ = storedtype_;
}

void Globalpar::drawcounter()
{
    int k = base_ + kZero;
    scrollarrows(ax_, ay_, k);
    showcount();
}

void Globalpar::hidecounter()
{
    const int bb = wincolour(kBodyBack);
    fillbox(ax_ - 2, ay_ - 2, ax_ + 4 * L_ + 2, ay_ + 2 * L_ + 3, bb, bb);
    for (int k : {kUp, kDown}) ctrltable[base_ + k].active = 0;
}

void Globalpar::dot(int k, int colour)
{
    graphx[1] = ctrltable[base_ + k].x1 + 2;
    graphy[1] = ctrltable[base_ + k].y1 + 4;
    Graphs(5, kGopDisc, "", colour, colour);
}

// The two frames and the model's options (6 to 8).
void Globalpar::drawmodels(int fy1, int ix1, int ix2, int iy2)
{
    const int gap = (ix2 - ix1 - 2 * w_) / 3;
    const int fy2 = iy2 - 2 * L_;
    const int f1 = ix1 + gap, f2 = f1 + w_ + gap;
    fillbox(f1, fy1, f1 + w_, fy2, wincolour(kShadow), -1);
    fillbox(f2, fy1, f2 + w_, fy2, wincolour(kShadow), -1);
    for (int i = 0; i < 3; ++i) {
        const std::string_view t = kTypes[static_cast<std::size_t>(i)];
        optionbtn(f1 + L_, fy1 + L_ / 2 + 2 + i * (L_ + 4), t, static_cast<int>(t.size()), 20, type_ == i + 1 ? 1 : 0, 1,
                  form_.last());
    }
}

// "OK" (9) and "Cancel" (10), as wide as the items of menu 14.
void Globalpar::drawbuttons(int ix1, int ix2, int iy2)
{
    const int m = menutree.first[14];
    const int w1 = menutree.width[m], w2 = menutree.width[m + 1];
    const int bgap = (ix2 - ix1 - w1 - w2) / 3;
    const int by = static_cast<int>(iy2 - 1.5 * L_);
    form_.button(ix1 + bgap, by, w1, "OK", Form::kTabStop);
    form_.button(ix1 + 2 * bgap + w1, by, w2, "Cancel", Form::kTabStop);
}

void Globalpar::draw()
{
    int last = 0;
    winopen(x_, y_, x2_, y2_, "Global Parameters", 0, last);
    form_.restart(last);
    const int ix1 = winstack.inner[lv_][0], iy1 = winstack.inner[lv_][1];
    const int ix2 = winstack.inner[lv_][2], iy2 = winstack.inner[lv_][3];
    // Zero shift (control 2).
    const int zx = ix1 + L_ + textwidth("Zero Shift") + L_ / 2, zy = iy1 + L_;
    const int zw = textwidth("0.0000000000");
    form_.labelled(zx, zy, zw, "Zero Shift", text_, 12, Form::kNumeric);
    // Coefficient counter (3 to 5; unused numbers in the data step).
    const int lx = zx + zw + 2 * L_;
    ax_ = lx + textwidth("# Coeff. ") + L_ / 2;
    ay_ = zy - L_ / 2;
    if (counter_) textlabel("# Coeff. ", 0, lx, fieldspot(zx, zy, zw).ty, 0);
    for (int k = 0; k < 3; ++k) regcontrol(form_.last(), 0, 0, 0, 0, 0, 0, 0, 0);
    if (counteron()) drawcounter();
    drawmodels(zy + L_ + 2 * L_, ix1, ix2, iy2);
    drawbuttons(ix1, ix2, iy2);
    form_.end();
    form_.edit(kZero);
}

// The counter's arrows: 1 up to the model's limit.
void Globalpar::count(int ctl)
{
    int& n = counts_.of(type_);
    if (ctl == kUp && n < Counts::limit(type_)) ++n;
    if (ctl == kDown && n > 1) --n;
    waitflagoff();
    showcount();
    waitflagon();
}

// An option of the model: the dot moves and the counter follows the model.
void Globalpar::choosemodel(int ctl)
{
    const int now = ctl - kPoly + 1;
    if (now == type_) return;
    waitflagoff();
    if (type_ >= 1 && type_ <= 3) dot(kPoly + type_ - 1, wincolour(kBodyBack));
    const bool before = counteron();
    type_ = now;
    dot(ctl, wincolour(kBodyFore));
    if (counter_) {
        if (before && !counteron()) hidecounter();
        if (counteron()) drawcounter();
    }
    waitflagon();
}

// The wait: true after "OK". A refresh draws the stored values again.
bool Globalpar::run()
{
    int widest = 0;
    for (const char* t : kTypes) widest = std::max(widest, textwidth(t));
    w_ = 3 * L_ + widest;
    x2_ = x_ + 2 * w_ + 5 * L_;
    y2_ = y_ + 7 * L_ + 4 * (L_ + 4);
    draw();
    form_.redraw([this] {
        fromstore();
        draw();
    });
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = form_.wait(px, py);
        if (ctl == kOK || ctl == kCancel) return ctl == kOK;
        if ((ctl == kUp || ctl == kDown) && counteron()) count(ctl);
        if (ctl >= kPoly && ctl <= kCheb) choosemodel(ctl);
    }
}

void Globalpar::store()
{
    double zero = globpars[globslot::zero];
    if (form_.take(text_, zero, 0, "Zero Shift")) {
        globpars[globslot::zero] = zero;
        patzero = zero;
    }
    bkgmode.code = type_;
    int n = 0;
    switch (type_) {
    case bkgcode::polynomial: n = bkgmode.polydegree = counts_.poly; break;
    case bkgcode::chebyshev: n = bkgmode.chebdegree = counts_.cheb; break;
    case bkgcode::points: n = 0; break;
    default: n = bkgmode.polydegree = counts_.poly; break; // polynomial over points
    }
    bkgmode.nbkgterms = n;
}

} // namespace

void globalpardlg(int x, int y, int& status)
{
    status = 2;
    Dialoglevel level;
    Globalpar dlg(x, y);
    const bool ok = dlg.run();
    rawenter = 0;
    if (!ok) return;
    dlg.store();
    status = 1;
}
