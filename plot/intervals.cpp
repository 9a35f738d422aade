// The two interval editors of the pattern plot (two-theta range and
// single-peak intervals) and their drag handles (see plottools.hpp). Both
// raise a level over the plot with their fields in the menu strip and their
// buttons in the status strip; the handles are two small pictures above the
// plot with a line down to the x axis.
#include "plot/plottools.hpp"

#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/pattern.hpp"
#include "gui/buttons.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/scrsave.hpp"
#include "gui/smallctl.hpp"
#include "gui/statusline.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/zoomtool.hpp"
#include "prelim/pksaved.hpp"
#include "prelim/prelimstore.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// 2-theta differences within this count as equal to the fixed widths
// (1.0, 0.5 and 0.3 degree), so that limits on a decimal grid behave.
constexpr double kTol = 1e-4;

int nint(double v) { return static_cast<int>(std::lround(v)); }

int npoints() { return std::clamp(obspattern.npts, 1, kMaxPatPoints); }
double T(int i) { return obspattern.col[7][static_cast<std::size_t>(std::clamp(i, 1, kMaxPatPoints))]; }
double stepof() { return tthrange.step != 0.0 ? tthrange.step : 1.0; }
// The pattern point nearest to 2-theta t.
int nearest(double t) { return std::clamp(static_cast<int>((t - T(1)) / stepof() + 1.5), 1, npoints()); }
int colof(double t) { return nint((t + plotxform.xoffset) * plotxform.xscale); }

// The text of a 2-theta field: F6.2 without its leading blanks.
std::string tthtext(double v)
{
    std::string t(6, ' ');
    recio::writestr(t, "(f6.2)", {v});
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a);
}

// Field k (absolute entry): its inside in Normal, the text one character in.
void fieldtext(int k, const std::string& text)
{
    const Ctrlentry& e = ctrltable[k];
    waitflagoff();
    fillbox(e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1, wincolour(kNormal), wincolour(kNormal));
    graphx[1] = e.x1 + static_cast<int>(fontcell.width);
    graphy[1] = e.y1 + std::max(0, (lineheight - static_cast<int>(fontcell.height)) / 2);
    if (!text.empty()) Graphs(static_cast<int>(text.size()), kGopText, text, wincolour(kBodyFore), wincolour(kBodyFore));
    waitflagon();
}

// Per handle (0 left, 1 right): whether the column under its line is held
// in its image buffer, and where.
struct Column {
    bool saved = false;
    int x = 0;
};
Column column[2];

// The column under a handle's line into its buffer, then the line over it.
void linedown(int side, int px)
{
    const Plotarea a = plotarea();
    column[side] = Column{};
    if (px < a.l + 7 || px > a.r - 7 || plotgeom.axisrow <= a.t + 11) return;
    graphx[1] = px;
    graphy[1] = a.t + 11;
    graphx[2] = px;
    graphy[2] = plotgeom.axisrow;
    Graphs(1, side == 0 ? kGopImageLeftColumn : kGopImageRightColumn, "", 0, 0);
    column[side] = Column{true, px};
    drawline(px, a.t + 11, px, plotgeom.axisrow, wincolour(kButtonShadow));
}

void lineback(int side)
{
    if (!column[side].saved || hdldrawn == 0) return;
    graphx[1] = column[side].x;
    graphy[1] = plotarea().t + 11;
    Graphs(0, side == 0 ? kGopImageLeftColumn : kGopImageRightColumn, "", 0, 0);
    column[side].saved = false;
}

// The handle picture kept by plotlogo, top left at (px - 6, top + 1).
void picture(int px)
{
    graphx[1] = px - 6;
    graphy[1] = plotarea().t + 1;
    Graphs(0, kGopImageHandle, "", 0, 0);
}

void warn(const std::string& text)
{
    int result = 0;
    msgbox("WARNING !", text, 0, result);
}

} // namespace

// ---------------------------------------------------------------------------
// Drag handles

void hdlinit(double t1, double t2, int& px1, int& px2, int& last)
{
    const Plotarea a = plotarea();
    px1 = colof(t1);
    px2 = colof(t2);
    waitflagoff();
    for (int side = 0; side < 2; ++side) {
        const int px = side == 0 ? px1 : px2;
        picture(px);
        regcontrol(last, px - 6, a.t + 1, px + 6, a.t + 10, -1, 0, 0, 0);
        linedown(side, px);
    }
    hdldrawn = 1;
    waitflagon();
}

void hdlmove(int px, int mode, int handle, int field, double value)
{
    if (mode == 1 || mode == -1) {
        const int side = mode == 1 ? 0 : 1;
        const Plotarea a = plotarea();
        Ctrlentry& e = ctrltable[handle];
        waitflagoff();
        fillbox(e.x1, a.t + 1, e.x2, a.t + 10, wincolour(1, kBodyBack), wincolour(1, kBodyBack));
        if (hdldrawn != 0) {
            lineback(side);
            linedown(side, px);
        }
        picture(px);
        e.x1 = px - 6;
        e.x2 = px + 6;
        e.y1 = a.t + 1;
        e.y2 = a.t + 10;
        waitflagon();
    }
    fieldtext(field, tthtext(value));
}

void hdldrag(int x0, int& px, double& value, int left, int right, int other, int mode, int handle, int field,
             double vleft, double vright)
{
    const int px0 = px;
    const double v0 = value;
    for (;;) {
        int ev = 0, button = 0, x = 0, y = 0;
        dragstep(ev, button, x, y);
        int col = x - x0 + px0;
        if (mode == 1) {
            if (col < left) {
                gbeep(100, 100);
                col = left;
            }
            col = std::min(col, other - 10);
        } else {
            if (col > right) {
                gbeep(100, 100);
                col = right;
            }
            col = std::max(col, other + 10);
        }
        int i = static_cast<int>((v0 + (col - px0) / plotxform.xscale - T(1)) / stepof() + 1.5);
        if (i < 1) {
            i = 1;
            col = left;
        } else if (i > npoints()) {
            i = npoints();
            col = right;
        }
        value = col == left ? vleft : col == right ? vright : T(i);
        if (col != px) {
            px = col;
            hdlmove(px, mode, handle, field, value);
        }
        if (ev == 3 || button == 0) break;
    }
    dragdone();
}

// ---------------------------------------------------------------------------
// The two editors

namespace {

// The plot window an editor shows.
struct View {
    int first = 1, last = 1;
    double tmin = 0.0, tmax = 0.0, ymax = 0.0;
};

// Controls of the level by editor (numbers within the level).
struct Layout {
    int hleft, hright, hold, zoomin, zoomout, ok, cancel;
};
constexpr Layout kRange{7, 8, 9, 10, 11, 12, 13};
constexpr Layout kSingle{10, 11, 12, 13, 14, 15, 16};

struct Editor {
    bool single = false;
    Layout c{};
    int base = 0;
    View view;
    double lo = 0.0, hi = 0.0; // the limits being edited
    int pxl = 0, pxr = 0;      // the handles' columns
    int sel = 1;               // single: the selected interval
    int n = 0;                 // single: the interval count
    std::array<int, Zoomlevels::kLevels + 1> markfirst{}, marklast{};
    std::optional<Dialoglevel> level; // the editor's level over the main window

    int abs(int k) const { return base + k; }
    Zoomlevels::Level& iv() { return zoomlevels.level[static_cast<std::size_t>(sel)]; }
};

void numbertext(const Editor& ed)
{
    const Ctrlentry& e = ctrltable[ed.abs(7)];
    std::string t(5, ' ');
    recio::writestr(t, "(i5)", {ed.sel});
    waitflagoff();
    fillbox(e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1, wincolour(kBodyBack), wincolour(kBodyBack));
    // right-aligned inside the field, which is two digits wide
    graphx[1] = e.x2 - static_cast<int>(fontcell.width) / 2 - textwidthn(t, 5);
    graphy[1] = e.y1 + std::max(0, (lineheight - static_cast<int>(fontcell.height)) / 2);
    Graphs(5, kGopText, t, wincolour(kBodyFore), wincolour(kBodyBack));
    waitflagon();
}

// The strips and controls of the editor's level, numbered from 1; the
// handles are drawn at the current limits.
void drawall(Editor& ed)
{
    const int lv = winlevel;
    const Plotarea a = plotarea();
    const int lh = lineheight, cw = static_cast<int>(fontcell.width);
    const int* o = winstack.outer[1];
    const int bd = winstack.frametype[1] == 0 ? winstack.border[1] : 0;
    int last = ed.base;
    waitflagoff();
    fillbox(o[0] + bd + 2, o[1] + bd, o[2] - bd - 2, a.t - 1, wincolour(kNormal), wincolour(kNormal));
    const int y1 = o[1] + bd + 2, y2 = y1 + lh;
    const int ty = y1 + std::max(0, (lh - static_cast<int>(fontcell.height)) / 2);
    const int labelw = textwidth("Two Theta min");
    const int fieldw = ed.single ? textwidth("00.00") + lh : 8 * cw;
    auto label = [&](int x, const std::string& t) {
        graphx[1] = x + cw;
        graphy[1] = ty;
        Graphs(static_cast<int>(t.size()), kGopText, t, wincolour(kBodyFore), wincolour(kBodyFore));
    };
    auto field = [&](int x, int w, bool sunken) {
        regcontrol(last, x, y1, x + w, y2, 1, 0, 0, 0);
        bevelbox(x, y1, x + w, y2, 1, sunken ? 0 : 1);
    };
    auto arrows = [&](int x, bool repeat) {
        arrowbtn(x, y1, x + lh, y2, kArrowLeft, ++last);
        arrowbtn(x + lh + 4, y1, x + 2 * lh + 4, y2, kArrowRight, ++last);
        if (!repeat) ctrltable[last - 1].repeat = ctrltable[last].repeat = 0;
        return x + 2 * lh + 4;
    };
    int x = o[0] + (ed.single ? bd : 0);
    label(x, "Two Theta min");
    int fx = x + labelw + lh;
    field(fx, fieldw, true);
    x = arrows(fx + fieldw + lh / 2, true);
    x += lh;
    label(x, "Two Theta max");
    fx = x + labelw + lh;
    field(fx, fieldw, true);
    x = arrows(fx + fieldw + lh / 2, true);
    if (ed.single) {
        x += lh;
        label(x, "Single #");
        fx = x + textwidth("Single #") + lh;
        const int nw = textwidth("00") + lh;
        field(fx, nw, false);
        arrows(fx + nw + lh / 2, false);
    }
    fieldtext(ed.abs(1), tthtext(ed.lo));
    fieldtext(ed.abs(4), tthtext(ed.hi));
    if (ed.single) numbertext(ed);

    // the handles and the placeholder
    hdldrawn = 0;
    hdlinit(ed.lo, ed.hi, ed.pxl, ed.pxr, last);
    regcontrol(last, 0, 0, 0, 0, 0, 0, 0, 0);

    // the button strip and menu 50's buttons
    const int right = ed.single ? o[2] - bd : graphwin.width;
    bevelbox(a.l, a.b, a.r - 1, o[3] - bd, 0, 0);
    const int by = a.b + 3;
    for (int i = menutree.first[50]; i <= menutree.last[50]; ++i) {
        const int bx = right - menutree.offset[static_cast<std::size_t>(i)];
        regcontrol(last, bx, by, bx + menutree.width[static_cast<std::size_t>(i)], by + lh, 1, 1, 0, 1);
        const bool def = last - ed.base == ed.c.zoomout;
        drawbutton(last, def ? 2 : 0, menutree.label[static_cast<std::size_t>(i)]);
    }
    winstack.lastentry[lv] = last;
    winstack.deffocus[lv] = ed.c.zoomout;
    statwidth = a.r - 296 - lh / 2;
    waitflagon();
}

// The plot over the editor's view: the drawing area less 14 pixels at its
// bottom (where the position bar stands) cleared and drawn again.
void redraw(View& v)
{
    const Plotarea a = plotarea();
    setclip(a.l, a.t, a.r, a.b - 14);
    const int back = wincolour(1, kBodyBack);
    fillbox(a.l, a.t, a.r, a.b - 14, back, back);
    patplot(200, v.first, v.last, v.tmin, v.tmax, v.ymax, 0);
    setclip(0, 0, graphwin.width, graphwin.height);
    hdldrawn = 0;
    column[0].saved = column[1].saved = false;
}

// The view on the points of p.
void setview(View& v, const Pointspan& p)
{
    v.first = p.first;
    v.last = p.last;
    v.tmin = T(p.first);
    v.tmax = T(p.last);
}

bool whole(const View& v) { return v.first <= obspattern.first && v.last >= obspattern.last; }

void scroll(View& v, int part, int x)
{
    setview(v, barscroll(part, x, v.tmin, v.tmax, std::max(v.last - v.first, 1)));
    plotswitch.ymaxfixed = static_cast<float>(v.ymax);
    plotswitch.autoscale = 0;
    redraw(v);
}

// Zoom in through the zoom tool: the chosen window (status 2) or the
// processing range (status 1); the plot is drawn again in both cases and
// after Cancel.
void zoomin(View& v)
{
    double a = v.tmin, b = v.tmax, y = v.ymax;
    int status = 3;
    zoomtool(a, b, y, status);
    statusbar(std::string(80, ' '), -1, -1);
    if (status == 1) {
        v.first = obspattern.first;
        v.last = obspattern.last;
        v.tmin = T(v.first);
        v.tmax = T(v.last);
        plotswitch.ymaxfixed = 0.0f;
    } else if (status == 2) {
        v.first = std::max(nearest(a), 1);
        v.last = std::min(nearest(b), obspattern.last);
        v.tmin = v.first == 1 && a < T(1) ? T(1) : a;
        v.tmax = v.last == obspattern.last && b > T(v.last) ? T(v.last) : b;
        if (std::fabs(y - v.ymax) < 0.001) plotswitch.ymaxfixed = static_cast<float>(y);
        v.ymax = y;
    }
    redraw(v);
}

void zoomout(View& v)
{
    v.first = obspattern.first;
    v.last = obspattern.last;
    v.tmin = T(v.first);
    v.tmax = T(v.last);
    plotswitch.ymaxfixed = 0.0f;
    plotswitch.autoscale = 1;
    redraw(v);
}

// Typing into field 1 or 4. Returns the event that ended it (0 or a
// control), or -12 for a refresh request when refresh is true. The text
// holds at most maxchars characters; text comes back as typed.
int typein(const Editor& ed, int field, double value, std::size_t maxchars, bool refresh, std::string& text)
{
    const int k = ed.abs(field);
    text = tthtext(value);
    fieldtext(k, text + "_");
    int x = 0, y = 0, ev = 0;
    for (;;) {
        getevent(x, y, ev);
        if (ev == kEvRedraw && refresh) return kEvRedraw;
        if (ev >= 0) {
            if (!text.empty()) break;
            gbeep(200, 200);
            continue;
        }
        const int c = -ev;
        if (c == kKeyBackspace) {
            if (!text.empty()) text.pop_back();
        } else if (((c >= '0' && c <= '9') || c == '.') && text.size() < maxchars) {
            text += static_cast<char>(c);
        } else {
            continue;
        }
        fieldtext(k, text + "_");
    }
    fieldtext(k, text);
    return ev;
}

// Closing of both editors.
void closeeditor(Editor& ed, int menu0, int statwidth0)
{
    ed.level.reset();
    curmenu = menu0;
    statwidth = statwidth0;
    for (int s = 1; s <= 3; ++s) scrstack.full[static_cast<std::size_t>(s)] = false;
    hdldrawn = 0;
    column[0].saved = column[1].saved = false;
}

// The level of an editor: the main window's rectangles, scheme 2.
void openlevel(Editor& ed)
{
    const int below = winstack.lastentry[winlevel];
    ed.level.emplace(Dialoglevel::kOverMain);
    winstack.lastentry[ed.level->level()] = below;
    ed.base = ed.level->base();
}

void showprompt(const std::string& text) { statusbar(text, -1, -1); }

// An editor opened: its level, strips and controls, menu 50's buttons and
// its prompt.
void openeditor(Editor& ed, const std::string& prompt)
{
    openlevel(ed);
    drawall(ed);
    curmenu = 50;
    showprompt(prompt);
}

// The wait of an editor: the last event, its position and whether it is
// still to be handled (a control that ended the typing into a field).
struct Editorwait {
    int x = 0, y = 0, ev = 0;
    bool pending = false;
};

// Waits for the editor's next control, a pending one first. take(ev) gives
// the event the editor sees or nothing for one it passes over. A release on
// the plot's position bar at column x scrolls through onbar(part, x), which
// returns false
// while the view shows the whole range; that, a release elsewhere and keys
// beep.
template <class Take, class Onbar>
void nextcontrol(Editorwait& w, Take take, Onbar onbar)
{
    for (;;) {
        if (!w.pending) getevent(w.x, w.y, w.ev);
        w.pending = false;
        const std::optional<int> ev = take(w.ev);
        if (!ev) continue;
        w.ev = *ev;
        if (w.ev > 0) return;
        const int part = w.ev == 0 ? barpart(w.x, w.y) : 0;
        if (part == 0 || !onbar(part, w.x)) gbeep(100, 100);
    }
}

// The loop of an editor until its status is set: each control the wait
// gives goes to act(control, x).
template <class Take, class Onbar, class Act>
void editorloop(Editorwait& w, const int& status, Take take, Onbar onbar, Act act)
{
    while (status == 0) {
        nextcontrol(w, take, onbar);
        act(w.ev, w.x);
    }
}

// The end of the typing into a field: a release outside every control
// beeps; a control other than "Zoom Out", "OK" and "Cancel" is handled next.
void typedone(Editorwait& w, const Editor& ed, int end)
{
    if (end == 0)
        gbeep(100, 100);
    else if (end != ed.c.zoomout && end != ed.c.ok && end != ed.c.cancel) {
        w.ev = end;
        w.pending = true;
    }
}

// The range editor's view scrolled by part `part` of the position bar, and
// its strips drawn again; false while the view shows the whole range.
bool rangescroll(Editor& ed, int part, int x)
{
    if (whole(ed.view)) return false;
    scroll(ed.view, part, x);
    drawall(ed);
    return true;
}

// Typing a limit into field 1 (left) or 4 (right) until it is good: the
// value goes to the nearest pattern point inside the range; bad(field, v)
// gives the warning for a value the editor refuses, else set(field, v) takes
// it. The range editor beeps before its warnings and hands a refresh request
// back (kEvRedraw, nothing taken); otherwise the event that ended the typing.
template <class Bad, class Set>
int typelimit(Editorwait& w, const Editor& ed, int field, Bad bad, Set set)
{
    for (;;) {
        std::string text;
        const int end = typein(ed, field, field == 1 ? ed.lo : ed.hi, ed.single ? 5 : 6, !ed.single, text);
        if (end == kEvRedraw) return end;
        const double typed = str2real(text);
        const double v = T(nearest(field == 1 ? std::max(typed, tthrange.min) : std::min(typed, tthrange.max)));
        if (const char* warning = bad(field, v)) {
            if (!ed.single) gbeep(200, 200);
            warn(warning);
            continue;
        }
        set(field, v);
        typedone(w, ed, end);
        return end;
    }
}

} // namespace

Pointspan spanfrom(double t, int span)
{
    const int lo = std::max(obspattern.first, 1), hi = std::clamp(obspattern.last, lo, npoints());
    Pointspan p{std::max(nearest(t), lo), 0};
    p.last = p.first + span;
    if (p.last > hi) {
        p.last = hi;
        p.first = std::max(p.last - span, lo);
    }
    return p;
}

int barpart(int x, int y)
{
    for (int k = 596; k <= 600; ++k) {
        const Ctrlentry& e = ctrltable[k];
        if (e.x2 > e.x1 && e.x1 < x && x < e.x2 && e.y1 < y && y < e.y2) return k - 595;
    }
    return 0;
}

Pointspan barscroll(int part, int x, double tmin, double tmax, int span)
{
    const int lo = std::max(obspattern.first, 1), hi = std::clamp(obspattern.last, lo, npoints());
    const double range = T(hi) - T(lo);
    scrollstate.hslot = 1;
    slider(2, part, 595, x, "", 0, range > 0.0 ? (tmax - tmin) / range : 1.0);
    return spanfrom(scrollstate.slot[1].value, span);
}

void rangedlg(double& tmin, double& tmax, double& ymax, std::array<int, 8>& /*switches*/, int& status)
{
    status = 5;
    if (winmode == 0 || grafopen == 0) return;
    const double tmin0 = tmin, tmax0 = tmax, ymax0 = ymax;
    const int menu0 = curmenu, statwidth0 = statwidth;

    Editor ed;
    ed.c = kRange;
    ed.lo = tmin;
    ed.hi = tmax;
    ed.view.tmin = tmin;
    ed.view.tmax = tmax;
    ed.view.first = nearest(tmin);
    ed.view.last = nearest(tmax);
    ed.view.ymax = ymax;
    openeditor(ed, "Set new values for two theta range");
    status = 0;

    const double step = stepof();
    auto restore = [&] {
        tmin = tmin0;
        tmax = tmax0;
        ymax = ymax0;
    };
    Editorwait w;
    auto take = [&](int ev) -> std::optional<int> { return ev == kEvRedraw ? ed.c.ok : ev; };
    auto onbar = [&](int part, int x) { return rangescroll(ed, part, x); };
    editorloop(w, status, take, onbar, [&](int ev, int x) {
        switch (ev) {
        case 1:
        case 4: {
            auto bad = [&](int field, double v) -> const char* {
                if (field == 1) return v > ed.hi - 1.0 + kTol ? "Error on the left value of the interval!" : nullptr;
                return v - 1.0 < ed.lo - kTol ? "Error on the right value of the interval!" : nullptr;
            };
            auto set = [&](int field, double v) {
                if (field == 1) {
                    ed.lo = v;
                    hdlmove(ed.pxl = colof(v), 1, ed.abs(ed.c.hleft), ed.abs(1), v);
                } else {
                    ed.hi = v;
                    hdlmove(ed.pxr = colof(v), -1, ed.abs(ed.c.hright), ed.abs(4), v);
                }
            };
            if (typelimit(w, ed, ev, bad, set) == kEvRedraw) {
                restore();
                status = ev == 1 ? -7 : -4;
            }
            break;
        }
        case 2:
            ed.lo = std::max(ed.lo - step, tthrange.min);
            hdlmove(ed.pxl = colof(ed.lo), 1, ed.abs(ed.c.hleft), ed.abs(1), ed.lo);
            break;
        case 3:
            if (ed.lo < ed.hi - 1.0 - kTol) ed.lo += step;
            hdlmove(ed.pxl = colof(ed.lo), 1, ed.abs(ed.c.hleft), ed.abs(1), ed.lo);
            break;
        case 5:
            if (ed.lo + 1.0 < ed.hi - kTol) ed.hi -= step;
            hdlmove(ed.pxr = colof(ed.hi), -1, ed.abs(ed.c.hright), ed.abs(4), ed.hi);
            break;
        case 6:
            ed.hi = std::min(ed.hi + step, tthrange.max);
            hdlmove(ed.pxr = colof(ed.hi), -1, ed.abs(ed.c.hright), ed.abs(4), ed.hi);
            break;
        case 7:
        case 8: {
            // the limits of the window shown now
            const int left = colof(ed.view.tmin), right = colof(ed.view.tmax);
            if (ev == 7)
                hdldrag(x, ed.pxl, ed.lo, left, right, ed.pxr, 1, ed.abs(ed.c.hleft), ed.abs(1), ed.view.tmin,
                        ed.view.tmax);
            else
                hdldrag(x, ed.pxr, ed.hi, left, right, ed.pxl, -1, ed.abs(ed.c.hright), ed.abs(4), ed.view.tmin,
                        ed.view.tmax);
            break;
        }
        case 10:
            zoomin(ed.view);
            drawall(ed);
            showprompt("Set new values for two theta range");
            break;
        case 11:
            zoomout(ed.view);
            hdldrawn = 1;
            hdlmove(ed.pxl = colof(ed.lo), 1, ed.abs(ed.c.hleft), ed.abs(1), ed.lo);
            hdlmove(ed.pxr = colof(ed.hi), -1, ed.abs(ed.c.hright), ed.abs(4), ed.hi);
            break;
        case 12:
            ed.lo = std::max(ed.lo, tthrange.min);
            ed.hi = std::min(ed.hi, tthrange.max);
            if (ed.hi - 1.0 < ed.lo - kTol) {
                warn(" Error on the values of the interval!");
                break;
            }
            plotswitch.autoscale = 1;
            tmin = ed.lo;
            tmax = ed.hi;
            ymax = ed.view.ymax;
            status = 4;
            break;
        case 13:
            restore();
            plotswitch.autoscale = 1;
            status = 5;
            break;
        default: break;
        }
    });
    closeeditor(ed, menu0, statwidth0);
}

// ---------------------------------------------------------------------------
// Single-peak intervals

namespace {

// The plot over interval k widened by 5 degrees on each side.
void pkzoom(int k)
{
    const Plotarea a = plotarea();
    const auto& z = zoomlevels.level[static_cast<std::size_t>(k)];
    setclip(a.l, a.t, a.r, a.b - 1);
    const int back = wincolour(1, kBodyBack);
    fillbox(a.l, a.t, a.r, a.b - 1, back, back);
    int first = std::max(static_cast<int>(z.first - 5.0 / stepof()), 1);
    int last = std::min(static_cast<int>(z.last + 5.0 / stepof()), std::max(obspattern.last, 1));
    double ymax = plotwin.ymax;
    patplot(200, first, last, T(first), T(last), ymax, 0);
    plotwin.first = first;
    plotwin.last = last;
    plotwin.tthmin = static_cast<float>(T(first));
    plotwin.tthmax = static_cast<float>(T(last));
    plotwin.ymax = static_cast<float>(ymax);
    setclip(0, 0, graphwin.width, graphwin.height);
    hdldrawn = 0;
    column[0].saved = column[1].saved = false;
}

// Both handles and fields on interval k, and the interval marks again.
void pkshow(Editor& ed, int k)
{
    const auto& z = zoomlevels.level[static_cast<std::size_t>(k)];
    ed.lo = T(z.first);
    ed.hi = T(z.last);
    hdlmove(ed.pxr = colof(ed.hi), -1, ed.abs(ed.c.hright), ed.abs(4), ed.hi);
    hdlmove(ed.pxl = colof(ed.lo), 1, ed.abs(ed.c.hleft), ed.abs(1), ed.lo);
    if (plotswitch.intervals != 0) {
        int a[Zoomlevels::kLevels + 1] = {}, r[Zoomlevels::kLevels + 1] = {};
        for (int i = 1; i <= ed.n; ++i) {
            a[i] = zoomlevels.level[static_cast<std::size_t>(i)].first;
            r[i] = zoomlevels.level[static_cast<std::size_t>(i)].last;
        }
        const int bb = wincolour(1, kBodyBack);
        intmarks2(ed.markfirst.data(), ed.marklast.data(), ed.n, bb, bb);
        intmarks(a, r, ed.n, plotcolours[8], plotcolours[2]);
        for (int i = 1; i <= ed.n; ++i) {
            ed.markfirst[static_cast<std::size_t>(i)] = a[i];
            ed.marklast[static_cast<std::size_t>(i)] = r[i];
        }
    }
}

View plotview()
{
    View v;
    v.first = plotwin.first;
    v.last = plotwin.last;
    v.tmin = plotwin.tthmin;
    v.tmax = plotwin.tthmax;
    v.ymax = plotwin.ymax;
    return v;
}

void toplotwin(const View& v)
{
    plotwin.first = v.first;
    plotwin.last = v.last;
    plotwin.tthmin = static_cast<float>(v.tmin);
    plotwin.tthmax = static_cast<float>(v.tmax);
    plotwin.ymax = static_cast<float>(v.ymax);
}

// The plot's window scrolled by part `part` of the position bar, with the
// handles and the interval marks again; false while it shows the whole range.
bool singlescroll(Editor& ed, int part, int x)
{
    View v = plotview();
    if (whole(v)) return false;
    scroll(v, part, x);
    toplotwin(v);
    pkshow(ed, ed.sel);
    hdldrawn = 1;
    return true;
}

} // namespace

// The handles' limits are those of the window the plot shows (plotwin) at
// each drag, so tmin and tmax, the window at opening, are not kept.
void singlepkdlg(double& /*tmin*/, double& /*tmax*/, double& ymax, std::array<int, 8>& /*switches*/, int& status,
                 int& changed)
{
    status = 2;
    changed = 0;
    if (winmode == 0 || grafopen == 0) return;
    const int menu0 = curmenu, statwidth0 = statwidth;

    Editor ed;
    ed.single = true;
    ed.c = kSingle;
    ed.n = std::clamp(zoomlevels.current, 1, Zoomlevels::kLevels);
    const int n0 = ed.n;
    for (int i = 1; i <= ed.n; ++i) {
        ed.markfirst[static_cast<std::size_t>(i)] = zoomlevels.level[static_cast<std::size_t>(i)].first;
        ed.marklast[static_cast<std::size_t>(i)] = zoomlevels.level[static_cast<std::size_t>(i)].last;
    }
    bool zoomed = false;
    ed.sel = 1;
    ed.lo = T(ed.iv().first);
    ed.hi = T(ed.iv().last);
    if (plotwin.last < plotwin.first || plotwin.last == 0) {
        plotwin.first = obspattern.first;
        plotwin.last = obspattern.last;
    }
    plotwin.ymax = static_cast<float>(ymax);
    openeditor(ed, "Select one interval and set the new values");
    status = 0;

    const double step = stepof();
    Editorwait w;
    auto setlo = [&](double v) {
        ed.lo = v;
        ed.iv().first = nearest(v);
        hdlmove(ed.pxl = colof(ed.lo), 1, ed.abs(ed.c.hleft), ed.abs(1), ed.lo);
    };
    auto sethi = [&](double v) {
        ed.hi = v;
        ed.iv().last = nearest(v);
        hdlmove(ed.pxr = colof(ed.hi), -1, ed.abs(ed.c.hright), ed.abs(4), ed.hi);
    };
    auto take = [&](int ev) -> std::optional<int> {
        if (ev == kEvRedraw || ev == 7 || ev == ed.c.hold) return std::nullopt;
        return ev;
    };
    auto onbar = [&](int part, int x) { return singlescroll(ed, part, x); };
    editorloop(w, status, take, onbar, [&](int ev, int x) {
        switch (ev) {
        case 1:
        case 4: {
            // the narrowest interval: 0.3 and 0.5 degrees on the left and
            // the right of the first, 1 degree elsewhere
            const double least = ed.sel != 1 ? 1.0 : ev == 1 ? 0.3 : 0.5;
            auto bad = [&](int field, double v) -> const char* {
                if (field == 1 && v > ed.hi - least + kTol)
                    return v > ed.hi + kTol ? "Error on the left limit of the interval!" : "Too small interval width!";
                if (field == 4 && v - least < ed.lo - kTol)
                    return ed.lo > v + kTol ? "Error on the right limit of the interval!" : "Too small interval width!";
                return nullptr;
            };
            typelimit(w, ed, ev, bad, [&](int field, double v) { field == 1 ? setlo(v) : sethi(v); });
            break;
        }
        case 2: setlo(std::max(ed.lo - step, tthrange.min)); break;
        case 3: setlo(ed.lo < ed.hi - 1.0 - kTol ? ed.lo + step : ed.lo); break;
        case 5: sethi(ed.lo + 1.0 < ed.hi - kTol ? ed.hi - step : ed.hi); break;
        case 6: sethi(std::min(ed.hi + step, tthrange.max)); break;
        case 8:
        case 9:
            ed.sel = ev == 8 ? (ed.sel == 1 ? ed.n : ed.sel - 1) : (ed.sel == ed.n ? 1 : ed.sel + 1);
            if (zoomed) pkzoom(ed.sel);
            pkshow(ed, ed.sel);
            hdldrawn = 1;
            numbertext(ed);
            break;
        case 10:
        case 11: {
            // the limits of the window shown now
            const int left = colof(plotwin.tthmin), right = colof(plotwin.tthmax);
            if (ev == 10) {
                hdldrag(x, ed.pxl, ed.lo, left, right, ed.pxr, 1, ed.abs(ed.c.hleft), ed.abs(1), plotwin.tthmin,
                        plotwin.tthmax);
                ed.iv().first = nearest(ed.lo);
            } else {
                hdldrag(x, ed.pxr, ed.hi, left, right, ed.pxl, -1, ed.abs(ed.c.hright), ed.abs(4), plotwin.tthmin,
                        plotwin.tthmax);
                ed.iv().last = nearest(ed.hi);
            }
            break;
        }
        case 13:
            pkzoom(ed.sel);
            pkshow(ed, ed.sel);
            hdldrawn = 1;
            zoomed = true;
            break;
        case 14: {
            View v = plotview();
            zoomout(v);
            toplotwin(v);
            int last = ed.abs(ed.c.hleft) - 1;
            hdlinit(ed.lo, ed.hi, ed.pxl, ed.pxr, last);
            zoomed = false;
            break;
        }
        case 15: {
            // the windows back into the phases' records; the changed ones
            // get range numbers from n downwards
            int m = 0;
            for (int k = 1; k <= ed.n; ++k) {
                auto& z = zoomlevels.level[static_cast<std::size_t>(k)];
                z.tthmin = T(z.first);
                z.tthmax = T(z.last);
                const auto u = static_cast<std::size_t>(k);
                const bool same = k <= pksaved.count && z.first == pksaved.first[u] && z.last == pksaved.last[u];
                auto& col = prelimtable.col[u];
                col[rangecol::ptfirst] = z.first;
                col[rangecol::ptlast] = z.last;
                prelimtable.extra[u][rangeextra::lowtth] = z.tthmin;
                prelimtable.extra[u][rangeextra::hightth] = z.tthmax;
                col[rangecol::range] = same ? 0 : ed.n - m;
                if (!same) {
                    ++m;
                    changed = 1;
                }
            }
            status = 1;
            break;
        }
        case 16: {
            const int n = pksaved.count > 0 ? std::min(pksaved.count, Zoomlevels::kLevels) : n0;
            zoomlevels.current = n;
            for (int k = 1; k <= std::min(n, pksaved.count); ++k) {
                const auto u = static_cast<std::size_t>(k);
                auto& z = zoomlevels.level[u];
                z.first = pksaved.first[u];
                z.last = pksaved.last[u];
                z.tthmin = pksaved.tthmin[u];
                z.tthmax = pksaved.tthmax[u];
            }
            changed = 0;
            status = 2;
            break;
        }
        default: break;
        }
    });
    closeeditor(ed, menu0, statwidth0);
}
