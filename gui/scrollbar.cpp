// Scroll bars, the slider, value boxes and spin arrows.

#include "gui/scrollbar.hpp"

#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <string>

namespace {

// Registers a control at the exact number k. regcontrol advances the count it is given, so it gets
// a local copy of k - 1; the parts of a bar can thus be registered out of order without moving the
// caller's count.
void setctl(int k, int x1, int y1, int x2, int y2, int active, int frame, int repeat, int focus)
{
    int before = k - 1;
    regcontrol(before, x1, y1, x2, y2, active, frame, repeat, focus);
}

// The slots count from 1 to 10; a number outside that range is drawn to the nearest one instead of
// indexing past them.
Scrollslot& vslot() { return scrollstate.slot[static_cast<std::size_t>(std::clamp(scrollstate.vslot, 1, 10))]; }
Scrollslot& hslot() { return scrollstate.slot[static_cast<std::size_t>(std::clamp(scrollstate.hslot, 1, 10))]; }

// The new value of a step or page action (1, 2 back; 4, 5 forward).
void stepvalue(Scrollslot& s, int action, double frac)
{
    // The thumb's length in units of the value, cut to a whole number. For a range of 0 to 100 and
    // frac 0.25 it is 25, so forward steps stop at 75.
    const double p = static_cast<int>((s.maximum - s.minimum) * frac);
    switch (action) {
    case 1: s.value = std::max(s.value - s.step, s.minimum); break;
    case 2: s.value = std::max(s.value - s.page, s.minimum); break;
    case 4: s.value += s.page; break;
    case 5: s.value += s.step; break;
    default: break;
    }
    // Forward stops where the thumb covers the end of the range.
    if (action >= 4 && s.value + p > s.maximum) s.value = s.maximum - p;
}

// Redraws the thumb of the bar after k when the value moved. vertical picks
// the axis.
void movethumb(Scrollslot& s, int k, bool vertical)
{
    // shown is the value the thumb was last drawn for; if it is unchanged, nothing is redrawn.
    if (s.value == s.shown) return;
    s.shown = s.value;
    waitflagoff();
    // The five entries after k are the first arrow, the page area before the thumb, the thumb, the
    // page area after it and the second arrow.
    Ctrlentry& a = ctrltable[k + 1];
    Ctrlentry& before = ctrltable[k + 2];
    Ctrlentry& t = ctrltable[k + 3];
    Ctrlentry& after = ctrltable[k + 4];
    Ctrlentry& b = ctrltable[k + 5];
    const int face = wincolour(kButtonFace);
    // The offset in pixels: value 50 in a range of 0 to 100 on a track of 200 gives 100.
    const double at = (s.value - s.minimum) / (s.maximum - s.minimum) * s.track;
    // the thumb keeps its size and stops at the second arrow
    const auto lo = vertical ? &Ctrlentry::y1 : &Ctrlentry::x1;
    // The member pointers select the y or x edges, so the same arithmetic serves both axes.
    const auto hi = vertical ? &Ctrlentry::y2 : &Ctrlentry::x2;
    const int size = t.*hi - t.*lo;
    int start = static_cast<int>(a.*hi + at + 2);
    int end = start + size;
    if (end > b.*lo - 2) {
        end = b.*lo - 2;
        start = end - size;
    }
    if (vertical) {
        fillbox(t.x1, a.y2 + 2, t.x2, b.y1 - 2, face, face);
        btnframe(t.x1, start, t.x2, end, 1, btndepth, 0);
    } else {
        fillbox(a.x2 + 2, t.y1, b.x1 - 2, t.y2, face, face);
        btnframe(start, t.y1, end, t.y2, 1, btndepth, 0);
    }
    // The table follows the drawing: the thumb and the page areas on either side get their new
    // edges, so that later clicks hit what is seen. The next move also takes the thumb's size from
    // here.
    t.*lo = start;
    t.*hi = end;
    before.*hi = start - 1;
    after.*lo = end + 1;
    waitflagon();
}

// The drag of the thumb pressed at p0 (y or x): polls the input directly
// until the button is released, the thumb following the pointer.
template <typename Redraw>
void dragthumb(Scrollslot& s, int p0, double frac, bool vertical, Redraw redraw)
{
    // Without a passed press there is no drag to follow, and the loop is not entered.
    if (btnstate.presspass == 0) return;
    const double v0 = s.value;
    const double p = static_cast<int>((s.maximum - s.minimum) * frac);
    const int base = levelbase(winlevel);
    // Input is matched only against the controls of the current window level.
    const int first = base + 1, last = winstack.lastentry[winlevel];
    for (;;) {
        int event = 0, button = 0, x = 0, y = 0, ctl = 0;
        getinput(event, button, x, y, ctl, first, last, base);
        if (event != 1 && event != 3 && event != 333) continue;
        // Event 3, or a report without button 1, ends the drag; the press state is cleared before
        // returning.
        if (event == 3 || button != 1) {
            btnup(true);
            btnstate.lastdown = 0;
            return;
        }
        const int at = vertical ? y : x;
        // The value is reckoned from the start of the drag, not from the last step, so rounding
        // does not add up. From v0 = 20, 30 pixels on a track of 200 over a range of 100 give 35.
        double v = v0 + (at - p0) * (s.maximum - s.minimum) / s.track;
        v = std::min(std::max(v, s.minimum), s.maximum - p);
        s.value = v;
        if (s.value != s.shown) redraw();
    }
}

// One call of a bar after k (vertical picks the axis): mode 1 takes the
// track's length between the arrows and gives the thumb its press look;
// action 3 drags the thumb pressed at p0; the others step the value. moved
// redraws after the value moved.
template <typename Moved>
void scrollaction(Scrollslot& s, int mode, int action, int k, int p0, double frac, bool vertical, Moved moved)
{
    // Mode 1 has to come before the other calls, because moving and dragging the thumb both use
    // the track length set here. It needs the five entries made by the draw functions.
    if (mode == 1) {
        const Ctrlentry &a = ctrltable[k + 1], &b = ctrltable[k + 5], &t = ctrltable[k + 3];
        s.track = vertical ? b.y1 - a.y2 - 4 : b.x1 - a.x2 - 4;
        s.shown = s.value;
        waitflagoff();
        btnframe(t.x1, t.y1, t.x2, t.y2, 1, btndepth, 0);
        waitflagon();
        return;
    }
    if (action == 3) {
        dragthumb(s, p0, frac, vertical, moved);
        return;
    }
    stepvalue(s, action, frac);
    moved();
}

} // namespace

void vscrolldraw(int x, int y, int thick, int len, int& lastctl, double pos, double frac)
{
    const int xa = x + winstack.outer[winlevel][0], ya = y + winstack.outer[winlevel][1];
    const int l0 = lastctl;
    arrowbtn(xa, ya, xa + thick, ya + thick, kArrowUp, l0 + 1);
    // When thick equals lineheight, the second arrow ends exactly at ya + len.
    const int b = ya + thick + len - 2 * lineheight - 1;
    const int face = wincolour(kButtonFace);
    fillbox(xa, ya + thick + 1, xa + thick, b, face, face);
    fillbox(xa - 1, ya + thick + 1, xa + thick + 1, b, 0, -1);
    arrowbtn(xa, b + 1, xa + thick, b + 1 + thick, kArrowDown, l0 + 5);
    const int top = ctrltable[l0 + 1].y2;
    const int r = ctrltable[l0 + 5].y1 - top - 4;
    // With the first arrow ending at 120 and the second starting at 324, r is 200; pos 0.5 puts
    // the top at 222 and frac 0.25 the bottom at 272. The thumb is at least 5 pixels long.
    const int t1 = static_cast<int>(top + 2 + r * pos);
    const int t2 = std::max(static_cast<int>(t1 + r * frac), t1 + 5);
    // The arrows are registered before these three, whose edges depend on them. The page areas
    // repeat while held; the thumb does not.
    setctl(l0 + 3, xa, t1, xa + thick, t2, -1, 0, 0, 0);
    setctl(l0 + 2, xa, top + 1, xa + thick, t1 - 1, 1, 0, 1, 0);
    setctl(l0 + 4, xa, t2 + 1, xa + thick, ctrltable[l0 + 5].y1 - 2, 1, 0, 1, 0);
    lastctl = l0 + 5;
}

void hscrolldraw(int x, int y, int len, int thick, int& lastctl, double pos, double frac)
{
    const int xa = x + winstack.outer[winlevel][0], ya = y + winstack.outer[winlevel][1];
    const int l0 = lastctl;
    arrowbtn(xa, ya, xa + thick, ya + thick, kArrowLeft, l0 + 1);
    const int rr = xa + len - thick;
    const int face = wincolour(kButtonFace);
    fillbox(xa + thick + 1, ya, rr, ya + thick, face, face);
    fillbox(xa + thick + 1, ya - 1, rr, ya + thick + 1, 0, -1);
    arrowbtn(rr + 1, ya, rr + 1 + thick, ya + thick, kArrowRight, l0 + 5);
    const int left = ctrltable[l0 + 1].x2;
    const int r = ctrltable[l0 + 5].x1 - left - 4;
    // As for the vertical bar, with the x edges of the arrows bounding the track.
    const int t1 = static_cast<int>(left + 2 + r * pos);
    const int t2 = std::max(static_cast<int>(t1 + r * frac), t1 + 5);
    setctl(l0 + 3, t1 + 1, ya, t2 + 1, ya + thick, -1, 0, 0, 0);
    setctl(l0 + 2, left + 1, ya, t1, ya + thick, 1, 0, 1, 0);
    setctl(l0 + 4, t2 + 2, ya, ctrltable[l0 + 5].x1 - 2, ya + thick, 1, 0, 1, 0);
    lastctl = l0 + 5;
}

void vscrollbar(int mode, int action, int k, int y0, double frac)
{
    Scrollslot& s = vslot();
    scrollaction(s, mode, action, k, y0, frac, true, [&] { movethumb(s, k, true); });
}

void slider(int mode, int action, int k, int x0, std::string_view fmt, int vctl, double frac)
{
    Scrollslot& s = hslot();
    auto shownumber = [&] {
        if (vctl > 0) numfield(vctl, fmt, 10, s.value, 0, 1);
    };
    scrollaction(s, mode, action, k, x0, frac, false, [&] {
        // movethumb updates shown, so comparing it before and after tells whether the number needs
        // redrawing.
        const double before = s.shown;
        movethumb(s, k, false);
        if (s.shown != before) shownumber();
    });
    if (mode == 1) shownumber();
}

// Shows rval when kind is 1 and ival otherwise. The inside is wiped first, so a shorter number
// leaves no old digits, and at most the 10 characters of the text are drawn.
void numfield(int k, std::string_view fmt, int n, double rval, int ival, int kind)
{
    const Ctrlentry& e = ctrltable[k];
    const int bb = wincolour(kBodyBack), fg = wincolour(kBodyFore);
    fillbox(e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1, bb, bb);
    std::string text(10, ' ');
    if (kind == 1)
        recio::writestr(text, fmt, {rval});
    else
        recio::writestr(text, fmt, {ival});
    graphx[1] = e.x1 + 5;
    graphy[1] = e.y1 + 3;
    Graphs(std::clamp(n, 0, 10), kGopText, text, fg, fg);
}

void scrollarrows(int x, int y, int& lastctl)
{
    const int k1 = lastctl + 1, k2 = k1 + 1, k3 = k2 + 1;
    arrowbtn(x, y, x + lineheight, y + lineheight, kArrowUp, k1);
    arrowbtn(x, y + lineheight + 1, x + lineheight, y + 2 * lineheight + 1, kArrowDown, k2);
    // The value box is centred on the seam between the arrows: with line height 20 they cover y to
    // y + 41, and the box y + 11 to y + 31.
    const int h = lineheight / 2;
    const int x1 = static_cast<int>(x + 1.5 * lineheight), y1 = y + lineheight + 1 - h;
    const int x2 = x + 4 * lineheight, y2 = y1 + lineheight;
    bevelbox(x1, y1, x2, y2, 1, 1);
    setctl(k3, x1, y1, x2, y2, 0, 0, 0, 0);
    // The count ends on the box, so a caller can pass lastctl straight to numfield.
    lastctl = k3;
}
