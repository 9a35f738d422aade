// Window levels and the control table.
//
//   1. Registration and the level stack
//   2. winopen and titlebar
//   3. Button rows: pushbtnrow, poplevel, clearstrip
//   4. Focus marks and the press look

#include "gui/levels.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "base/texthelp.hpp"
#include "gui/menutree.hpp"
#include "platform/display.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"

#include <algorithm>
#include <string>

// ---------------------------------------------------------------------------
// 1. Registration and the level stack

int wincolour(int scheme, int element)
{
    // Scheme and element are 1-based; anything outside the table gives index 0, which focusctl
    // uses as black.
    if (scheme < 1 || scheme > 4 || element < 1 || element > 11) return 0;
    return winscheme[static_cast<std::size_t>(scheme)][static_cast<std::size_t>(element)];
}

int wincolour(int element) { return wincolour(curscheme, element); }

void regcontrol(int& lastctl, int x1, int y1, int x2, int y2, int active, int frame, int repeat,
                int focus)
{
    // Tested before the increment: with lastctl 599 entry 600 is still filled, with 600 the run
    // stops. A negative count stops it too.
    if (lastctl < 0 || lastctl >= Ctrltable::kEntries) recio::stopwith(" ctrltable overflow");
    ++lastctl;
    ctrltable[lastctl] = Ctrlentry{x1, y1, x2, y2, active, frame, repeat, focus, lastctl};
}

namespace {

// The level a new window takes above the current one. Beyond the deepest
// level it is a spare level (the last one shared once they are all taken),
// with the border and title height of a dialog level, and a note goes to
// the listing and the event log.
int nextlevel()
{
    // The clamp keeps a stray winlevel inside the stack arrays. From level 3 the result is 4; from
    // level 7 it is spare level 8, with the note.
    const int lv = std::clamp(winlevel, 1, Winstack::kTop);
    if (lv < Winstack::kLevels) return lv + 1;
    const int m = std::min(lv + 1, Winstack::kTop);
    const std::string note = " too many window levels: a window opened over level " + std::to_string(lv) +
                             " takes spare level " + std::to_string(m);
    platform::logevent(note);
    if (recio::isconnected(6)) recio::writeline(6, note);
    // winopen and titlebar look these sizes up by level, so a spare level needs them filled in
    // before its window is drawn.
    winstack.border[m] = winstack.border[Winstack::kLevels];
    winstack.titleheight[m] = winstack.titleheight[Winstack::kLevels];
    return m;
}

} // namespace

void raiselevel()
{
    winlevel = nextlevel();
    // The scheme is kept per level as well as in curscheme, so that closing a dialog above this
    // one can bring it back.
    winstack.scheme[winlevel] = 2;
    winstack.frametype[winlevel] = 0;
    curscheme = 2;
}

// A level's entries start after the last entry of the level below. If level 1 ends at entry 12,
// the base of level 2 is 12 and its third control is entry 15. The level below must therefore have
// its lastentry stored before this one registers anything.
int levelbase(int level)
{
    return level <= 1 ? 0 : winstack.lastentry[std::min(level, Winstack::kTop) - 1];
}

// The initialisers copy the level's own border and title height before the body overwrites them.
// They index with level_, which is declared first and so is already clamped.
Overmain::Overmain(int level)
    : level_(std::clamp(level, 1, Winstack::kTop)), border_(winstack.border[level_]),
      title_(winstack.titleheight[level_])
{
    for (int i = 0; i < 4; ++i) {
        winstack.outer[level_][i] = winstack.outer[1][i];
        winstack.inner[level_][i] = winstack.inner[1][i];
    }
    winstack.border[level_] = winstack.border[1];
    winstack.titleheight[level_] = winstack.titleheight[1];
    winstack.frametype[level_] = winstack.frametype[1];
}

// The frame type is not put back here: raiselevel sets it to 0 for the next window on this level.
Overmain::~Overmain()
{
    winstack.border[level_] = border_;
    winstack.titleheight[level_] = title_;
}

Dialoglevel::Dialoglevel(Kind kind) : kind_(kind) { open(); }

Dialoglevel::Dialoglevel(int x1, int y1, int x2, int y2) : kind_(kSaveWindow), rect_{x1, y1, x2, y2}, whole_(false)
{
    open();
}

Dialoglevel::~Dialoglevel() { close(); }

void Dialoglevel::open()
{
    // Taken before any level is raised, since close() returns to it. A kSaveFirst dialog raises
    // nothing yet, so its level_ equals below_ until raise().
    below_ = winlevel;
    if (kind_ == kButtonRow) pushbtnrow();
    else if (kind_ != kSaveFirst) raiselevel();
    level_ = winlevel;
    // Needs the new level number, so it follows the raise.
    if (kind_ == kOverMain) over_.emplace(level_);
    waitflagoff();
    if (kind_ == kSaveWindow || kind_ == kSaveFirst) saved_ = savenow();
    open_ = true;
}

bool Dialoglevel::savenow()
{
    // For the whole window rect_ stays all zeros, and the later restore calls pass those zeros as
    // the place to put it back: the top left corner.
    if (whole_) return scrsave(0, 0, graphwin.width, graphwin.height, 1);
    return scrsave(rect_[0], rect_[1], rect_[2], rect_[3], 1);
}

void Dialoglevel::scheme(int s)
{
    // Stored in the stack too: a dialog closing above this level reads its colours from there.
    winstack.scheme[level_] = s;
    curscheme = s;
}

void Dialoglevel::restore()
{
    waitflagoff();
    if (!saved_) return;
    scrsave(rect_[0], rect_[1], rect_[2], rect_[3], 0);
    // saved_ takes the result of the new save, so close() puts a screen back only if there is one.
    saved_ = savenow();
}

void Dialoglevel::close()
{
    if (!open_) return;
    // Cleared before the work, so the destructor after an explicit close() finds nothing left to
    // do.
    open_ = false;
    waitflagoff();
    // While winlevel is still the button row's level, because poplevel finds the strip through it.
    if (kind_ == kButtonRow) poplevel();
    if (saved_) scrsave(rect_[0], rect_[1], rect_[2], rect_[3], 0);
    saved_ = false;
    // Also corrects poplevel when the row shared the last spare level with the window under it:
    // poplevel steps one level down, although the row had not gone up.
    if (!dropped_) winlevel = below_;
    // Read after winlevel is settled, so the colours are those of the level now on top.
    curscheme = winstack.scheme[winlevel];
    over_.reset();
    waitflagon();
}

void Dialoglevel::raise()
{
    // Other kinds raised their level in open(); a second raise would leave the dialog one level
    // too high.
    if (!open_ || kind_ != kSaveFirst || raised_) return;
    raised_ = true;
    raiselevel();
    level_ = winlevel;
}

bool Dialoglevel::save(int x1, int y1, int x2, int y2)
{
    rect_[0] = x1;
    rect_[1] = y1;
    rect_[2] = x2;
    rect_[3] = y2;
    // From here on savenow() takes the rectangle, also when restore() saves again.
    whole_ = false;
    saved_ = savenow();
    return saved_;
}

void Dialoglevel::drop()
{
    // Without a saved screen restore() and close() both skip their scrsave calls.
    saved_ = false;
    dropped_ = true;
}

int Dialoglevel::base() const { return levelbase(level_); }

// ---------------------------------------------------------------------------
// 2. winopen and titlebar

namespace {

// A raised box with a raised square inset by `inset` inside it: the boxes
// at the ends of a title bar.
void titlebox(int x, int y, int t, int inset, int& lastctl)
{
    bevelbox(x, y, x + t, y + t, 0, 0);
    bevelbox(x + inset, y + inset, x + t - inset, y + t - inset, 0, 0);
    regcontrol(lastctl, x, y, x + t, y + t, 1, 1, 0, 0);
}

} // namespace

void titlebar(int x1, int y1, int x2, std::string_view title, int style, int& lastctl)
{
    const int t = winstack.titleheight[winlevel];
    const int s = t / 5;
    // Each digit is 0 or 1: style 101 asks for a left and a right box without the middle one.
    const int a = style / 100 % 10;
    const int b = style / 10 % 10;
    const int c = style % 10;

    if (a == 1) {
        bevelbox(x1, y1, x1 + t, y1 + t, 0, 0);
        bevelbox(x1 + s, y1 + 2 * s, x1 + t - s, y1 + t - 2 * s, 0, 0);
        regcontrol(lastctl, x1, y1, x1 + t, y1 + t, 1, 1, 0, 0);
    }

    // Each box takes t + 1 pixels from the bar. With x1 = 10, x2 = 210, t = 20 and style 101 the
    // bar starts at 31 and is 158 wide, up to 189; the right box fills 190 to 210.
    const int xt1 = x1 + (t + 1) * a;
    const int w = x2 - xt1 - (t + 1) * (b + c);
    fillbox(xt1, y1, xt1 + w, y1 + t, wincolour(kTitleBack), wincolour(kTitleBack));
    drawline(xt1, y1 + t, xt1 + w, y1 + t, wincolour(kShadow));
    // Inactive, so it is never hit, but it uses up a control number: with style 101 the left box
    // is 1, the bar 2 and the right box 3. Callers that compare control numbers depend on this
    // order.
    regcontrol(lastctl, xt1, y1, xt1 + w, y1 + t, 0, 0, 0, 0);

    if (trimlen(title) > 0) {
        const int n = trimlen(title);
        const int tw = textwidthn(title, n);
        // Centred in the bar less 20 pixels: w = 158 and a text of 60 give 39. A title too long
        // for the bar starts 5 pixels in and is not centred.
        graphx[1] = xt1 + std::max(5, (w - 20 - tw) / 2);
        graphy[1] = y1 + 3;
        Graphs(n, kGopText, title, wincolour(kTitleFore), wincolour(kTitleFore));
    }

    int next = xt1 + w + 1; // the first pixel right of the bar
    if (b == 1) {
        const int bx = x1 + a * t + w + 2;
        titlebox(bx, y1, t, 2 * s, lastctl);
        next = bx + t + 1;
    }
    if (c == 1) titlebox(next, y1, t, s, lastctl);
}

void winopen(int x1, int y1, int x2, int y2, std::string_view title, int style, int& lastctl)
{
    const int lv = std::clamp(winlevel, 1, Winstack::kTop);
    int bw = winstack.border[lv];
    const int t = winstack.titleheight[lv];
    int bx1 = 0, by1 = 0, bx2 = graphwin.width; // the title bar's span

    if (winstack.frametype[lv] == 0) {
        const int hi = wincolour(kHighLight), sh = wincolour(kShadow);
        // This outline lies one pixel outside the window, so a caller saving only the window's
        // rectangle must save a pixel more all round.
        fillbox(x1 - 1, y1 - 1, x2 + 1, y2 + 1, sh, -1);
        fillbox(x1, y1, x2, y2, hi, wincolour(kNormal));
        drawline(x1 + 1, y2, x2, y2, sh);
        drawline(x2, y1 + 1, x2, y2, sh);

        // The body's outline is the innermost pixel of the border: with x1 = 100 and a border of 6
        // it is at 105, and the inner area begins at 106.
        const int ix1 = x1 + bw - 1, iy1 = y1 + bw - 1, ix2 = x2 - bw + 1, iy2 = y2 - bw + 1;
        fillbox(ix1, iy1, ix2, iy2, sh, wincolour(kBodyBack));
        drawline(ix1 + 1, iy2, ix2, iy2, hi);
        drawline(ix2, iy1 + 1, ix2, iy2, hi);

        // Grooves across the border near each corner, a Shadow line with a
        // HighLight line beside it.
        for (const int y : {iy1 + t + 2, iy2 - t - 3}) {
            drawline(ix1 - 1, y, ix1 - bw + 2, y, sh);
            drawline(ix1 - 1, y + 1, ix1 - bw + 2, y + 1, hi);
            drawline(ix2, y, ix2 + bw - 2, y, sh);
            drawline(ix2, y + 1, ix2 + bw - 2, y + 1, hi);
        }
        for (const int x : {ix1 + t + 2, ix2 - t - 2}) {
            drawline(x, iy1, x, iy1 - bw + 1, sh);
            drawline(x + 1, iy1, x + 1, iy1 - bw + 1, hi);
            drawline(x, iy2, x, iy2 + bw - 2, sh);
            drawline(x + 1, iy2, x + 1, iy2 + bw - 2, hi);
        }
        if (style < 0) return;
        bx1 = ix1 + 1;
        by1 = iy1 + 1;
        bx2 = ix2 - 1;
    } else {
        // Other frame types have no border: the whole graphics window is cleared, and the title
        // bar runs across its full width whatever x1 and x2 are.
        Graphs(2, kGopClear, "", wincolour(kBodyBack), wincolour(kBodyBack));
        bw = 0;
    }

    // The caller's value is ignored. Drawing a window again on the same level numbers its controls
    // from the start and overwrites the old entries.
    lastctl = levelbase(lv);
    titlebar(bx1, by1, bx2, title, style, lastctl);
    // Covers the title bar alone. A caller that registers more controls must store its own last
    // entry, or the next level up would write over them.
    winstack.lastentry[lv] = lastctl;

    winstack.outer[lv][0] = x1;
    winstack.outer[lv][1] = y1;
    winstack.outer[lv][2] = x2;
    winstack.outer[lv][3] = y2;
    int* in = winstack.inner[lv];
    in[0] = x1 + bw;
    in[1] = y1 + bw + t + 1;
    in[2] = x2 - bw;
    in[3] = y2 - bw;

    // The main window gives up its bottom strip in these modes, and with frame types 0 and 1 a
    // column at the left too, so the inner area is cut down to what remains.
    if (lv == 1 && progmode % 10 < 4) {
        if (winstack.frametype[lv] == 0 || winstack.frametype[lv] == 1) in[0] += statusgeom.colwidth;
        in[3] = y2 - bw - statusgeom.stripheight - 1;
        bevelbox(x1 + bw, y2 - bw - statusgeom.stripheight, x2 - bw, y2 - bw, 0, 0);
        bevelbox(x1 + bw + 2, y2 - bw - statusgeom.stripheight + 2, x2 - bw - 2, y2 - bw - 2, 1, 0);
    }
    // A default control has to be chosen after winopen, because this drops any earlier one.
    winstack.deffocus[lv] = 0;
}

// ---------------------------------------------------------------------------
// 3. Button rows: pushbtnrow, poplevel, clearstrip

void pushbtnrow()
{
    const int lv = std::clamp(winlevel, 1, Winstack::kTop);
    const int m = nextlevel();
    curscheme = 2;
    // With the rectangles copied, clearstrip and poplevel find the same strip through the new
    // level as through the window under it.
    for (int i = 0; i < 4; ++i) {
        winstack.outer[m][i] = winstack.outer[lv][i];
        winstack.inner[m][i] = winstack.inner[lv][i];
    }
    winstack.frametype[m] = winstack.frametype[lv];
    winstack.scheme[m] = 2;
    winlevel = m;

    const int x1 = winstack.outer[lv][0], x2 = winstack.outer[lv][2], y2 = winstack.outer[lv][3];
    // A window that ends at the main window's right border uses that border's width; a frame type
    // other than 0 then has none.
    int b = x2 == graphwin.width - winstack.border[1] ? winstack.border[1] : winstack.border[lv];
    if (winstack.frametype[lv] != 0) b = 0;
    bevelbox(x1 + b, y2 - b - statusgeom.stripheight, x2 - b, y2 - b, 0, 0);
    const int y0 = y2 - b - statusgeom.stripheight + 3;

    winstack.deffocus[m] = 1;
    const int base = winstack.lastentry[lv];
    int lastctl = base;
    int x = x1 + 10;
    const int menu = curmenu;
    for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i) {
        // An item with an offset is placed from the right edge, and those after it continue from
        // there; without one, items follow each other 10 pixels apart. From x = 10, a button 60
        // wide puts the next at 80.
        if (menutree.offset[i] != 0) {
            x = x2 - b - menutree.offset[i];
            // When the row itself starts from the right, statwidth ends half a line height before
            // its first button.
            if (i == menutree.first[menu]) statwidth = x - lineheight / 2;
        }
        regcontrol(lastctl, x, y0 + 1, x + menutree.width[i], y0 + lineheight, 1, 1, 0, 1);
        // The difference is the item's number in the row, so the first button gets the default
        // look that deffocus 1 announces.
        drawbutton(lastctl, lastctl - base == winstack.deffocus[m] ? 2 : 0, menutree.label[i]);
        x += menutree.width[i] + 10;
    }
    winstack.lastentry[m] = lastctl;
}

void poplevel()
{
    const int lv = winlevel;
    const int* o = winstack.outer[lv];
    const int b = winstack.frametype[lv] != 0 ? 0 : winstack.border[1];
    const int mode = progmode % 10;
    // In modes 4 and 5 the strip is left as it is and only the level goes down.
    if (mode != 4 && mode != 5) {
        bevelbox(o[0] + b, o[3] - b - statusgeom.stripheight, o[2] - b, o[3] - b, 0, 0);
        bevelbox(o[0] + b + 2, o[3] - b - statusgeom.stripheight + 2, o[2] - b - 2, o[3] - b - 2, 1, 0);
    }
    if (winlevel > 1) --winlevel;
}

void clearstrip()
{
    const int lv = winlevel;
    const int* o = winstack.outer[lv];
    const int b = winstack.frametype[lv] != 0 ? 0 : winstack.border[lv];
    // Three pixels inside the strip on each side, so its bevelled edge survives the fill.
    graphx[1] = o[0] + b + 3;
    graphy[1] = o[3] - b - statusgeom.stripheight + 3;
    graphx[2] = o[2] - b - 3;
    graphy[2] = o[3] - b - 3;
    Graphs(0, kGopRect, "", wincolour(kNormal), wincolour(kNormal));
}

// ---------------------------------------------------------------------------
// 4. Focus marks and the press look

namespace {

// The outline two pixels round entry k in the colour of the level's body:
// Normal of scheme 1 on the main window, Body Background on a dialog.
void erasemarks(int k)
{
    const Ctrlentry& e = ctrltable[k];
    const int colour = winlevel == 1 ? wincolour(1, kNormal) : wincolour(kBodyBack);
    fillbox(e.x1 - 2, e.y1 - 2, e.x2 + 2, e.y2 + 2, colour, -1);
}

} // namespace

void focusctl(int k)
{
    if (k < 1 || k > Ctrltable::kEntries || ctrltable[k].focus == 0) return;
    const int lv = winlevel;
    const int base = levelbase(lv);
    const int d = winstack.deffocus[lv];
    // deffocus is relative: base 12 and d = 2 mean entry 14. When k already has the marks they are
    // simply drawn over.
    if (d > 0 && base + d != k && base + d <= Ctrltable::kEntries) erasemarks(base + d);

    // Four black lines two pixels outside, the corners left open.
    const Ctrlentry& e = ctrltable[k];
    drawline(e.x1 - 1, e.y1 - 2, e.x2 + 1, e.y1 - 2, 0);
    drawline(e.x2 + 2, e.y1 - 1, e.x2 + 2, e.y2 + 1, 0);
    drawline(e.x2 + 1, e.y2 + 2, e.x1 - 1, e.y2 + 2, 0);
    drawline(e.x1 - 2, e.y2 + 1, e.x1 - 2, e.y1 - 1, 0);
    // Stored relative to the level, like the control numbers the event wait reports.
    winstack.deffocus[lv] = k - base;
}

void clearfocus()
{
    const int lv = winlevel;
    const int d = winstack.deffocus[lv];
    const int k = levelbase(lv) + d;
    if (d > 0 && k <= Ctrltable::kEntries) erasemarks(k);
    winstack.deffocus[lv] = 0;
}

void focusframe(int k)
{
    // The wait flag is off while the images are moved and is on at the end, even when k is 0 or
    // out of range and nothing is drawn.
    waitflagoff();
    if (k > 0 && k <= Ctrltable::kEntries) {
        const Ctrlentry& e = ctrltable[k];
        // The control and its inside are kept; the inside comes back two
        // pixels lower and to the right over a shadowed, emptied face.
        graphx[1] = e.x1;
        graphy[1] = e.y1;
        graphx[2] = e.x2;
        graphy[2] = e.y2;
        // First argument 1 keeps an image and 2 puts it back. This one holds the untouched control
        // for the later call with -k, so it must be taken before anything is drawn.
        Graphs(1, kGopImagePressed, "", 0, 0);
        graphx[1] = e.x1 + 2;
        graphy[1] = e.y1 + 2;
        graphx[2] = e.x2 - 2;
        graphy[2] = e.y2 - 2;
        Graphs(1, kGopImageInside, "", 0, 0);
        const int sh = wincolour(kShadow), face = wincolour(kButtonFace);
        fillbox(e.x1, e.y1, e.x1 + 1, e.y2, sh, sh);
        fillbox(e.x1, e.y1, e.x2, e.y1 + 1, sh, sh);
        fillbox(e.x1 + 2, e.y1 + 2, e.x2, e.y1 + 6, face, face);
        fillbox(e.x2 - 1, e.y1 + 2, e.x2, e.y2, face, face);
        fillbox(e.x1 + 2, e.y2 - 1, e.x2, e.y2, face, face);
        // The inside was taken from 2 pixels in and goes back at 4, which makes the label appear
        // to sink.
        graphx[1] = e.x1 + 4;
        graphy[1] = e.y1 + 4;
        Graphs(2, kGopImageInside, "", 0, 0);
        // The focus marks lie outside the kept rectangle, so they stay when the press look goes.
        focusctl(k);
    } else if (k < 0 && -k <= Ctrltable::kEntries) {
        // The kept image is that of the last entry pressed, so -k must name the same entry.
        const Ctrlentry& e = ctrltable[-k];
        graphx[1] = e.x1;
        graphy[1] = e.y1;
        Graphs(2, kGopImagePressed, "", 0, 0);
    }
    waitflagon();
}
