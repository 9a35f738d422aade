// The dialog " Distances and Angles Limits ".

#include "dialogs/distlimdlg.hpp"

#include "records/datasettings.hpp"
#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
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

// Indexed by the limit number 1 to 4, the same numbering as limit(), text_ and orig_; place 0 is
// unused.
const char* const kName[5] = {"", "Min. Distance", "Max. Distance", "Min. Angle", "Max. Angle"};

// Returns a reference, so the same call serves to read a limit for display and to write it back in
// store().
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

namespace {

// The dialog: the texts of the four limits, the switches and the phase it
// edits, the choice of phases and the form the limits are registered on.
class Distlimdlg {
public:
    Distlimdlg(int x, int y, int& distsw, int& angsw, int& phase);
    int run();
    void store();

private:
    int group(int gy1, const char* title, int f);
    void draw();
    void toggle(int k);
    void choosephase();

    int x_, y_;
    // References to the caller's variables: toggle and choosephase change them at once, whichever
    // button ends the dialog. Only the four limits wait for store().
    int &distsw_, &angsw_, &phase_;
    int nph_ = 0, lv_ = 0, L_ = lineheight;
    std::array<std::string, 5> text_, orig_;
    Rowtexts names_;
    // Positions of the two switches, kept by draw() so that toggle() can repaint a mark without
    // redrawing the window.
    int boxx_[2] = {0, 0}, boxy_ = 0;
    Form form_;
};

Distlimdlg::Distlimdlg(int x, int y, int& distsw, int& angsw, int& phase)
    : x_(x), y_(y), distsw_(distsw), angsw_(angsw), phase_(phase), nph_(std::clamp(phasefiles.count, 0, kMaxPhases)),
      form_(0)
{
    // Both copies start equal; the fields edit text_, while orig_ keeps the starting text that
    // tells store() what was changed.
    for (std::size_t f = 1; f <= 4; ++f) orig_[f] = text_[f] = ftext(limit(static_cast<int>(f)), 8, 4);
    for (int p = 1; p <= nph_; ++p) names_.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    // The list gets one blank row when there are no phases; nph_ is then 0, so choosephase()
    // cannot accept that row.
    if (names_.empty()) names_.push_back("  ");
    form_.keys(kOK, kCancel, Form::kEscIgnored);
}

// A group of two limits, f and f + 1, under its title; returns its bottom.
int Distlimdlg::group(int gy1, const char* title, int f)
{
    const int m = x_ + winstack.border[lv_] + L_;
    const int bw = textwidth("0000.0000");
    // The group is two text lines and 8 pixels high; draw() relies on the returned bottom edge to
    // place the next group.
    const int gy2 = gy1 + 2 * L_ + 8;
    const int gx1 = m, gx2 = winstack.inner[lv_][2] - L_;
    bevelbox(gx1, gy1, gx2, gy2, 0, 1);
    bevelbox(gx1 + 3, gy1 + 3, gx2 - 3, gy2 - 3, 1, 1);
    // Raised by half a character height so that the title sits on the upper edge of the frame.
    textlabel(title, 0, gx1 + L_, gy1 - static_cast<int>(fontcell.height / 2), 1);
    const int fy = gy1 + L_ - 4;
    const int fx1 = m + 5 * L_, fx2 = fx1 + bw + 6 * L_;
    form_.labelled(fx1, fy, bw, "Min.", text_[static_cast<std::size_t>(f)], kFieldLen, Form::kNumeric);
    form_.labelled(fx2, fy, bw, "Max.", text_[static_cast<std::size_t>(f + 1)], kFieldLen, Form::kNumeric);
    return gy2;
}

// Serves the first display and each redraw. The texts, switches and phase live in the object, so a
// redraw shows what the user has entered so far. The controls have to be created in the order of
// Ctl, because run() tells them apart by number.
void Distlimdlg::draw()
{
    int last = 0;
    winopen(x_, y_, x_ + 460, y_ + 340, " Distances and Angles Limits ", 0, last);
    form_.restart(last);
    const int ix1 = winstack.inner[lv_][0], ix2 = winstack.inner[lv_][2], iy2 = winstack.inner[lv_][3];
    const int m = x_ + winstack.border[lv_] + L_;
    const int cy = y_ + winstack.border[lv_] + winstack.titleheight[lv_] + 2 * L_;
    int n = static_cast<int>(names_.size()), nvis = 5, sel = -phase_, krows = 0;
    // choosephase() selects the same slot before it calls choicelist again for this list.
    choiceslots.slot = 1;
    choicelist(m, cy, m + 20 * L_, n, names_, nvis, form_.last(), sel, krows, 1);
    // The two switches.
    boxy_ = static_cast<int>(std::lround(cy + 2.5 * L_));
    int nch = 15;
    // The box stands to the right of its label, so the text width comes into its position.
    boxx_[0] = m + textwidth("Distances Table") + 2 * L_;
    checkbox(boxx_[0], boxy_, "Distances Table", nch, distsw_ == 1 ? 1 : 0, form_.last());
    nch = 12;
    boxx_[1] = x_ + 230 + textwidth("Angles Table") + 2 * L_;
    checkbox(boxx_[1], boxy_, "Angles Table", nch, angsw_ == 1 ? 1 : 0, form_.last());
    // The groups of the limits.
    const int g2 = group(boxy_ + 2 * L_, " Distances:", 1) + L_;
    // Distances come before angles so that the fields follow the order 11 to 14.
    group(g2, " Angles:", 3);
    const int by = static_cast<int>(std::lround(iy2 - 1.5 * L_));
    okcancelrow(form_.last(), ix1, ix2, by);
    form_.end();
    winstack.deffocus[lv_] = kOK;
}

// k must be kDist or kAng: these are consecutive, so k - kDist is 0 or 1 and picks the box
// position. Any non-zero switch turns to 0.
void Distlimdlg::toggle(int k)
{
    int& sw = k == kDist ? distsw_ : angsw_;
    sw = sw == 0 ? 1 : 0;
    waitflagoff();
    checkmark(boxx_[k - kDist], boxy_, L_, sw);
    waitflagon();
}

void Distlimdlg::choosephase()
{
    int n = static_cast<int>(names_.size()), nvis = 5, sel = phase_, krows = 0;
    int arrowlast = kArrow;
    choiceslots.slot = 1;
    choicelist(0, 0, 0, n, names_, nvis, arrowlast, sel, krows, 2);
    // A result outside 1 to nph_ leaves the phase as it was.
    if (sel >= 1 && sel <= nph_) phase_ = sel;
}

// The wait: 1 after "OK" or Enter, 2 after "Cancel".
int Distlimdlg::run()
{
    // Has to be set before draw(), which uses it to look up the borders and inner edges of this
    // window.
    lv_ = winlevel;
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = form_.wait(px, py);
        if (ctl == kOK || ctl == kCancel) return ctl == kOK ? 1 : 2;
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            waitflagon();
        } else if (ctl == kDist || ctl == kAng) {
            toggle(ctl);
        } else if (ctl == kArrow) {
            choosephase();
        }
    }
}

// Only the limits the user changed are read back.
void Distlimdlg::store()
{
    // limit(f) is passed by reference, so an accepted text goes straight into distlimits.
    for (int f = 1; f <= 4; ++f)
        takefield(text_[static_cast<std::size_t>(f)], orig_[static_cast<std::size_t>(f)], limit(f), 0, kName[f]);
}

} // namespace

void distlimdlg(int x, int y, int& distsw, int& angsw, int& phase, int& status)
{
    // The dialog starts on the first phase, whatever value the caller passed in.
    phase = 1;
    // Declared before the dialog object and kept to the end of the function, so run() finds the
    // window level already set up.
    Dialoglevel level;
    Distlimdlg dlg(x, y, distsw, angsw, phase);
    status = dlg.run();
    rawenter = 0;
    if (status == 1) dlg.store();
}
