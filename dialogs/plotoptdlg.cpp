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
#include "gui/form.hpp"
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

// Halves round away from zero, so 2.5 gives 3. The column split below relies on this for odd
// counts.
int nint(double v) { return static_cast<int>(std::lround(v)); }

// Both buffers are made as long as the full path before splitpath fills them, so neither part can
// be too long for its buffer. The result is a string of its own and outlives the local name.
std::string phasename(int p)
{
    const std::string& full = phasefiles.name[static_cast<std::size_t>(p)];
    std::string dir(full.size(), ' '), name(full.size(), ' ');
    splitpath(full, dir, name);
    return std::string(rtrim(name));
}

} // namespace

// For 4 phases the limit is 3, so 3 and 4 go right. For 5 it is 3.5 rounded to 4, so the left
// column gets the extra phase. A single phase has limit 2 and stays left.
int plotoptcolumn(int p, int n) { return p >= nint(n / 2.0 + 1.0) ? 2 : 1; }

namespace {

// The dialog: the switches it edits in place and the page area it drew.
class Plotopt {
public:
    Plotopt(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
            const std::array<int, 8>& enabled);
    int run();

private:
    void optionat(int k, std::string_view label, int on, int enabledflag);
    void switchspot(int i, int& bx, int& by) const;
    void drawgeneral();
    void rowspot(int p, int& bx, int& by) const;
    void drawphaserow(int p);
    void drawphases();
    void drawpage();
    int drawpagelist(int last);
    void drawframe();
    void choosepage(int py);
    void clickgeneral(int ctl);
    void clickphase(int ctl);

    int x_, y_;
    // This and the two array members below are references, so the caller's objects must outlive
    // the dialog object.
    const std::vector<std::string>& labels_;
    int count_;
    std::array<int, 8>& switches_;
    const std::array<int, 8>& enabled_;
    // profcol_ is 1 while the profile buttons may be used. page_ is 1 for "General" and 2 for
    // "Phases".
    int nph_ = 0, profcol_ = 0, lv_ = 0, L_ = lineheight, page_ = 1;
    // The first character of each row is kept free for the mark that drawpagelist writes.
    Rowtexts pages_{"  General", "  Phases"};
    int px1_ = 0, py1_ = 0, px2_ = 0, py2_ = 0; // the page area
    int pagelast_ = 0;                          // last control of the frame
};

// Cuts count to what the labels and the eight switches can supply: a count of 12 with 9 labels
// becomes 8, a negative one 0. Later loops index with i - 1 and rely on this.
Plotopt::Plotopt(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
                 const std::array<int, 8>& enabled)
    : x_(x), y_(y), labels_(labels), count_(std::clamp(count, 0, std::min(8, static_cast<int>(labels.size())))),
      switches_(switches), enabled_(enabled), nph_(std::clamp(phasefiles.count, 0, kMaxPhases)),
      profcol_(refinedone != 0 || promptstep > 2 ? 1 : 0)
{
}

// Redraws a button that is already registered. Its place comes from its own table entry, and last
// starts at k - 1 so that it gets number k again.
void Plotopt::optionat(int k, std::string_view label, int on, int enabledflag)
{
    const Ctrlentry& e = ctrltable[k];
    int last = k - 1;
    optionbtn(e.x1, e.y1 + 2, label, static_cast<int>(label.size()), 20, on, enabledflag, last);
}

// Page General: switch i (1-based) at its column and row.
void Plotopt::switchspot(int i, int& bx, int& by) const
{
    // With 7 switches half is 4, so four go left and three right. Switch 5 then has row 5 - 4 - 1
    // = 0, the top of the second column.
    const int half = nint(count_ / 2.0);
    const int col = i <= half ? 1 : 2;
    const int row = col == 1 ? i - 1 : i - half - 1;
    bx = col == 1 ? (px1_ + px2_) / 2 - 2 * L_ : px2_ - 4 * L_;
    by = py1_ + 2 * L_ + row * (L_ + 4);
}

void Plotopt::drawgeneral()
{
    // Counting on from the frame's last control gives switch i the number 4 + i, which
    // clickgeneral turns back into i.
    int last = pagelast_;
    for (int i = 1; i <= count_; ++i) {
        int bx = 0, by = 0;
        switchspot(i, bx, by);
        const std::string& l = labels_[static_cast<std::size_t>(i - 1)];
        int nch = std::min(static_cast<int>(rtrim(l).size()), 30);
        checkbox(bx, by, l, nch, switches_[static_cast<std::size_t>(i - 1)] >= 1 ? 1 : 0, last);
    }
    int bx = 0, by = 0;
    // The unit buttons are placed from switch 1: with 8 switches there are 4 rows, so the first
    // button lies 4.5 rows below it, leaving a gap under the last row.
    switchspot(1, bx, by);
    const int rows = nint(count_ / 2.0);
    const int oy = nint(by + (rows - 1 + 1.5) * (L_ + 4));
    const int ox = bx - 6 * L_;
    optionbtn(ox, oy, "Two Theta", 9, 20, plotswitch.xunit == 1 ? 1 : 0, 1, last);
    optionbtn(ox, oy + L_ + 4, "d", 1, 20, plotswitch.xunit == 0 ? 1 : 0, 1, last);
    winstack.lastentry[lv_] = last;
}

// Page Phases: the row of phase p.
void Plotopt::rowspot(int p, int& bx, int& by) const
{
    // Must be the same limit as in plotoptcolumn, as rows in the second column count from it: of 5
    // phases, phase 4 has row 0.
    const int second = nint(nph_ / 2.0 + 1.0);
    const int col = plotoptcolumn(p, nph_);
    const int row = col == 1 ? p - 1 : p - second;
    bx = px1_ + L_ + (col == 2 ? (px2_ - px1_) / 2 - L_ : 0);
    by = nint(py1_ + 1.5 * L_) + L_ + 4 + row * (L_ + 4);
}

void Plotopt::drawphaserow(int p)
{
    int bx = 0, by = 0;
    rowspot(p, bx, by);
    // Phase p owns controls k and k + 1: 5 and 6 for phase 1, 7 and 8 for phase 2. Because the
    // number follows from p alone, clickphase can redraw one row by itself.
    const int k = pagelast_ + 2 * p - 1;
    const auto i = static_cast<std::size_t>(p);
    int last = k - 1;
    optionbtn(bx + 10, by + 2, "", 0, 20, phaseswitch.keptprofile[i] != 0 ? 1 : 0, profcol_, last);
    optionbtn(bx + 10 + 2 * L_ + L_, by + 2, phasename(p), static_cast<int>(phasename(p).size()), 20,
              phaseswitch.keptsticks[i] != 0 ? 1 : 0, 1, last);
}

void Plotopt::drawphases()
{
    const int hy = nint(py1_ + 1.5 * L_);
    textlabel("Profile  Histogram", 0, px1_ + L_, hy, 0);
    // From two phases on, the second column holds at least one phase and needs its heading.
    if (nph_ >= 2) textlabel("Profile  Histogram", 0, px1_ + L_ + (px2_ - px1_) / 2 - L_, hy, 0);
    int last = pagelast_;
    for (int p = 1; p <= nph_; ++p) {
        // drawphaserow keeps its own count, so the total is carried here: three phases end at 4 +
        // 6 = 10.
        last += 2;
        drawphaserow(p);
    }
    winstack.lastentry[lv_] = last;
}

void Plotopt::drawpage()
{
    const int bb = wincolour(kBodyBack);
    fillbox(px1_, py1_, px2_, py2_, bb, bb);
    // Runs while lastentry still holds the old page's end. Otherwise controls of a longer page
    // would stay in the table behind a shorter one.
    for (int k = pagelast_ + 1; k <= winstack.lastentry[lv_]; ++k) ctrltable[k] = Ctrlentry{};
    winstack.lastentry[lv_] = pagelast_;
    if (page_ == 1) drawgeneral();
    else drawphases();
}

// The list of the two pages, the page shown marked; returns its right edge.
int Plotopt::drawpagelist(int last)
{
    const int ix1 = winstack.inner[lv_][0];
    const int lx1 = ix1 + L_, ly1 = y_ + 2 * L_;
    const double ch = fontcell.height;
    const int lx2 = lx1 + std::max(textwidth("Phases"), textwidth("General")) + 2 * L_;
    const int ly2 = static_cast<int>(ly1 + 0.4 * ch + 2 * static_cast<int>(1.4 * ch) + 2);
    pages_[0][0] = page_ == 1 ? '>' : ' ';
    pages_[1][0] = page_ == 2 ? '>' : ' ';
    scrollstate.vslot = 1;
    int roww = 0, nvis = 2, sbbase = 0, first = 1, lastrow = 0, k = 0;
    listbox(lx1, ly1, lx2, ly2, 2, pages_, roww, nvis, last, sbbase, first, lastrow, k);
    return lx2;
}

void Plotopt::drawframe()
{
    int last = 0;
    winopen(x_, y_, x_ + 540, y_ + 300, "Set Plot Options", 0, last);
    const int iy1 = winstack.inner[lv_][1];
    const int ix1 = winstack.inner[lv_][0], ix2 = winstack.inner[lv_][2], iy2 = winstack.inner[lv_][3];
    const int by = nint(iy2 - 1.5 * L_);
    okcancelrow(last, ix1, ix2, by);
    winstack.deffocus[lv_] = kOK;
    const int lx2 = drawpagelist(last);
    // Set before drawpage, which numbers the page's controls from here. With lastentry equal to
    // it, the clearing loop there has nothing to do after a fresh winopen.
    pagelast_ = kPages;
    winstack.lastentry[lv_] = kPages;
    px1_ = lx2 + L_ / 2;
    py1_ = iy1;
    px2_ = ix2 - 1;
    py2_ = by - L_ / 2;
    drawpage();
}

void Plotopt::choosepage(int py)
{
    const double ch = fontcell.height;
    // Rows are 1.4 font heights tall below a margin of 0.2. With height 10, a click 20 below the
    // top gives 18 / 14, so row 2. floor sends a click in the top margin to row 0, which is
    // rejected; a plain cast would make it row 1.
    const int row = static_cast<int>(std::floor((py - ctrltable[kPages].y1 - 0.2 * ch) / (1.4 * ch))) + 1;
    if (row != 1 && row != 2) return;
    page_ = row;
    // Passing kPages - 1 lets the list take number 4 again.
    drawpagelist(kPages - 1);
    drawpage();
}

// A switch of the page General, or one of the two units.
void Plotopt::clickgeneral(int ctl)
{
    const int i = ctl - kFirst + 1;
    if (i >= 1 && i <= count_) {
        if (enabled_[static_cast<std::size_t>(i - 1)] == 0) {
            gbeep(100, 100);
            return;
        }
        // Refers to the caller's array, so the change holds at once and not only after "OK".
        int& s = switches_[static_cast<std::size_t>(i - 1)];
        s = s < 1 ? 1 : 0;
        const Ctrlentry& e = ctrltable[ctl];
        checkmark(e.x2 - L_ + 1, e.y1, L_, s);
        return;
    }
    if (i != count_ + 1 && i != count_ + 2) return;
    // Either unit button flips the unit, which works only while xunit is 0 or 1.
    plotswitch.xunit = 1 - plotswitch.xunit;
    // With 8 switches k is 13. Both buttons are redrawn, because one goes on as the other goes
    // off.
    const int k = pagelast_ + count_ + 1;
    optionat(k, "Two Theta", plotswitch.xunit == 1 ? 1 : 0, 1);
    optionat(k + 1, "d", plotswitch.xunit == 0 ? 1 : 0, 1);
}

// The profile or the histogram of a phase: at most one of the two is on.
void Plotopt::clickphase(int ctl)
{
    // Even offsets are profiles, odd ones histograms: control 8 gives j = 3, the histogram of
    // phase 2.
    const int j = ctl - kFirst;
    const int p = j / 2 + 1;
    if (j < 0 || p > nph_) return;
    const auto pi = static_cast<std::size_t>(p);
    const bool profile = j % 2 == 0;
    if (profile && profcol_ == 0) return;
    int& mine = profile ? phaseswitch.keptprofile[pi] : phaseswitch.keptsticks[pi];
    int& other = profile ? phaseswitch.keptsticks[pi] : phaseswitch.keptprofile[pi];
    // Switching one on clears the other, while pressing the one that is on leaves both off.
    if (mine == 0) {
        mine = 1;
        other = 0;
    } else {
        mine = 0;
    }
    drawphaserow(p);
}

// The wait: 1 after "OK" or Enter, 2 after "Cancel". Tab presses the
// switch it moves to; Esc does nothing.
int Plotopt::run()
{
    // Read here and not in the constructor, because plotoptdlg builds the object before it opens
    // the dialog level.
    lv_ = winlevel;
    Form form(0);
    form.keys(kOK, kCancel, Form::kEscIgnored, Form::kEnterFocus);
    form.tabpresses(kPages);
    drawframe();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = form.wait(px, py);
        if (ctl == kOK) return 1;
        if (ctl == kCancel) return 2;
        waitflagoff();
        if (ctl == kEvRedraw) drawframe();
        else if (ctl == kPages) choosepage(py);
        else if (ctl >= kFirst && page_ == 1) clickgeneral(ctl);
        else if (ctl >= kFirst) clickphase(ctl);
        waitflagon();
    }
}

} // namespace

void plotoptdlg(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
                const std::array<int, 8>& enabled, int& status)
{
    Plotopt dlg(x, y, labels, count, switches, enabled);
    // Has to exist before run, which draws on the current level, and lasts until run has returned.
    Dialoglevel level;
    status = dlg.run();
}
