// The dialog "Restrictions on Phase Dependent Parameters".

#include "dialogs/restrictdlg.hpp"

#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/textfield.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Controls: 1 title, 2 the phase choice (3 to 8 kept for its list), 9 to
// 18 the ten fields, 19 "OK", 20 "Cancel".
enum Ctl : int { kArrow = 2, kField1 = 9, kOK = 19, kCancel = 20 };
// Fields count from 1, with element 0 of the tables unused; field f is control kField1 - 1 + f, so
// 9 to 18.
constexpr int kFields = 10;

// Fields 2 and 4 have no label because they stand in the "Max" column beside the labelled "Min"
// field of the same row.
const char* const kLabel[kFields + 1] = {"", "FWHM", "", "Mix Par", "", "a", "b", "c", "alf", "bet", "gam"};
// The names of the values in a refusal warning.
const char* const kName[kFields + 1] = {"",  "FWHM Min.", "FWHM Max.", "Mix Par Min.", "Mix Par Max.",
                                        "a", "b",         "c",         "alf",          "bet", "gam"};

// A reference is returned so that the same mapping serves reading and storing. Fields 5 to 10 are
// the cell variations 1 to 6: f = 7, labelled "c", is element 3.
double& value(int p, int f)
{
    const auto i = static_cast<std::size_t>(p);
    switch (f) {
    case 1: return phasesets.fwhmmin[i];
    case 2: return phasesets.fwhmmax[i];
    case 3: return phasesets.mixmin[i];
    case 4: return phasesets.mixmax[i];
    default: return phasesets.cellvar[i][static_cast<std::size_t>(f - 4)];
    }
}

} // namespace

// The constructor fills both the edited and the original texts from here, so a field left alone
// compares equal when it is stored.
std::vector<std::string> restricttexts(int p)
{
    std::vector<std::string> t(kFields + 1, std::string(kFieldLen, ' '));
    for (int f = 1; f <= kFields; ++f) {
        std::string s = f <= 4 ? ftext(value(p, f), 8, 5) : ftext(value(p, f), 9, 2);
        int sig = 0;
        leftjust(s, kFieldLen, sig);
        t[static_cast<std::size_t>(f)] = s;
    }
    return t;
}

namespace {

// The dialog: every phase's texts, the phase shown, the choice of phases
// and the form the ten fields of the phase shown are registered on.
class Restrictdlg {
public:
    // lv_ is not known yet at construction; run() sets it before anything is drawn.
    Restrictdlg(int x, int y);
    int run();
    // Call it only after run() has returned kOK; until then the phase settings are untouched.
    void store();

private:
    void field(int f, int col, int fx0, int fy);
    void drawfields();
    void draw();
    void choosephase();

    int x_, y_, nph_ = 0, lv_ = 0, L_ = lineheight, phase_ = 1;
    // text_ holds what the user edits and orig_ the state at opening, both by phase and field from
    // 1. Edits of phases not shown wait in text_ until store().
    std::array<std::vector<std::string>, kMaxPhases + 1> text_, orig_;
    Rowtexts names_;
    std::string blank_ = std::string(kFieldLen, ' '); // shown when there is no phase
    Form form_;
};

Restrictdlg::Restrictdlg(int x, int y) : x_(x), y_(y), nph_(std::clamp(phasefiles.count, 0, kMaxPhases)), form_(0)
{
    for (int p = 1; p <= nph_; ++p) orig_[static_cast<std::size_t>(p)] = text_[static_cast<std::size_t>(p)] = restricttexts(p);
    // Two blanks and at most 78 characters of the name keep a row within 80.
    for (int p = 1; p <= nph_; ++p) names_.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    // The choice gets one blank row when there is no phase. phase_ is then 1 with nph_ at 0, which
    // is how field() knows to switch the fields off.
    if (names_.empty()) names_.push_back("  ");
    form_.keys(kOK, kCancel, Form::kEscIgnored);
}

// Field f of the phase shown in column col (of the step's columns from fx0).
void Restrictdlg::field(int f, int col, int fx0, int fy)
{
    // The box is as wide as the sample number, and columns are that width plus 3 line heights
    // apart: with bw = 70 and L_ = 16, column 3 starts 236 right of fx0.
    const int bw = textwidth("0000.0000");
    const int fx = fx0 + (col - 1) * (bw + 3 * L_);
    const bool on = phase_ <= nph_;
    // The form gets the stored string itself, since no other code copies the input back into
    // text_. With no phase, all ten fields share blank_.
    std::string& t = on ? text_[static_cast<std::size_t>(phase_)][static_cast<std::size_t>(f)] : blank_;
    form_.labelled(fx, fy, bw, kLabel[f], t, kFieldLen, Form::kNumeric, on);
}

// Used for the first drawing and again on each change of phase, so it clears its own area and
// registers the fields anew.
void Restrictdlg::drawfields()
{
    const int m = winstack.border[lv_] + L_;
    const int bw = textwidth("0000.0000");
    const int cy = y_ + winstack.border[lv_] + winstack.titleheight[lv_] + 2 * L_;
    const int hy = cy + L_ + 3 + L_; // the headings, a line height under the choice field
    const int step = bw + 3 * L_;
    // Must come before the first field: registration then starts at 9 each time. The fields are
    // numbered in the order of the calls, so that order has to stay 1 to 10.
    form_.restart(kField1 - 1);
    const int col0 = static_cast<int>(std::lround(x_ + m + 2.5 * L_));
    const int rowh = L_ + 8;
    const int bb = wincolour(kBodyBack);
    const int ix2 = winstack.inner[lv_][2];
    fillbox(winstack.inner[lv_][0] + 1, hy - 2, ix2 - 1, hy + L_ + 4 * rowh + L_ + 8, bb, bb);
    textlabel("Min", 0, col0 + L_ / 2, hy, 0);
    textlabel("Max", 0, col0 + step + L_ / 2, hy, 0);
    const int r1 = hy + L_ + 4;
    field(1, 1, col0, r1);
    field(2, 2, col0, r1);
    field(3, 1, col0, r1 + rowh);
    field(4, 2, col0, r1 + rowh);
    // The group of the cell variations.
    const int gy1 = static_cast<int>(std::lround(r1 + 2 * rowh + 0.5 * L_));
    const int gy2 = static_cast<int>(std::lround(gy1 + 3.5 * rowh));
    const int gx1 = x_ + m, gx2 = ix2 - L_;
    bevelbox(gx1, gy1, gx2, gy2, 0, 1);
    bevelbox(gx1 + 3, gy1 + 3, gx2 - 3, gy2 - 3, 1, 1);
    // Raised by half a character height so that the heading sits on the upper edge of the frame.
    textlabel("  Max % Variation : ", 0, gx1 + L_, gy1 - static_cast<int>(fontcell.height / 2), 1);
    const int g1 = gy1 + L_;
    // Three fields to a row: f = 9 gives column 4 % 3 + 1 = 2 and row 4 / 3 = 1, so "bet" stands
    // under "b".
    for (int f = 5; f <= 10; ++f) field(f, (f - 5) % 3 + 1, col0, g1 + ((f - 5) / 3) * rowh);
}

void Restrictdlg::draw()
{
    int last = 0;
    winopen(x_, y_, x_ + 460, y_ + 340, "Restrictions on Phase Dependent Parameters", 0, last);
    const int ix1 = winstack.inner[lv_][0], ix2 = winstack.inner[lv_][2], iy2 = winstack.inner[lv_][3];
    const int m = winstack.border[lv_] + L_;
    const int cy = y_ + winstack.border[lv_] + winstack.titleheight[lv_] + 2 * L_;
    int n = static_cast<int>(names_.size()), nvis = 5, sel = -phase_, krows = 0;
    choiceslots.slot = 1;
    choicelist(x_ + m, cy, x_ + m + 20 * L_, n, names_, nvis, last, sel, krows, 1);
    drawfields();
    const int by = static_cast<int>(std::lround(iy2 - 1.5 * L_));
    // The buttons count on from the last field, 18, which gives them 19 and 20 as in the enum;
    // another field would shift both.
    okcancelrow(form_.last(), ix1, ix2, by);
    form_.end();
    winstack.deffocus[lv_] = kOK;
}

// The choice's list: another phase shows its own texts in the fields.
void Restrictdlg::choosephase()
{
    int n = static_cast<int>(names_.size()), nvis = 5, sel = phase_, krows = 0;
    int arrowlast = kArrow;
    choiceslots.slot = 1;
    choicelist(0, 0, 0, n, names_, nvis, arrowlast, sel, krows, 2);
    // Picking the phase already shown changes nothing, and with no phases the blank row is refused
    // because nph_ is 0.
    if (sel < 1 || sel > nph_ || sel == phase_) return;
    phase_ = sel;
    waitflagoff();
    drawfields();
    // Only the fields were registered again, ending at 18. The buttons are still on the screen, so
    // the last entry is put back to 20 to keep them in reach.
    winstack.lastentry[lv_] = kCancel;
    waitflagon();
}

// The wait: kOK or kCancel.
int Restrictdlg::run()
{
    // The caller has opened the dialog's level by now, so winlevel is the level of this window.
    lv_ = winlevel;
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = form_.wait(px, py);
        if (ctl == kOK || ctl == kCancel) return ctl;
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            waitflagon();
        } else if (ctl == kArrow) {
            choosephase();
        }
    }
}

// Only the texts the user changed are read back, phase by phase.
void Restrictdlg::store()
{
    // All phases are gone through, not just the one shown, as the user may have edited several
    // before "OK".
    for (int p = 1; p <= nph_; ++p)
        for (int f = 1; f <= kFields; ++f) {
            const auto i = static_cast<std::size_t>(f);
            takefield(text_[static_cast<std::size_t>(p)][i], orig_[static_cast<std::size_t>(p)][i], value(p, f), p, kName[f]);
        }
}

} // namespace

// status returns the number of the closing control, kOK (19) or kCancel (20). After "Cancel" the
// edited texts are simply dropped with the object.
void restrictdlg(int x, int y, int& status)
{
    // Declared before the dialog object, so the level is open when run() reads it and still open
    // while store() may warn about a refused value.
    Dialoglevel level;
    Restrictdlg dlg(x, y);
    status = dlg.run();
    rawenter = 0;
    if (status == kOK) dlg.store();
}
