// The zoom tool (see zoomtool.hpp).
#include "plot/zoomtool.hpp"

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
#include "gui/msgbox.hpp"
#include "gui/scrsave.hpp"
#include "gui/smallctl.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// 2-theta differences within this count as equal to the fixed widths of
// the tool (0.5 and 1.0 degree), so that windows on a decimal grid behave.
constexpr double kTol = 1e-4;

// The tool bar: absolute entries of the three fields and of the check box.
struct Toolbar {
    // Slots 0, 1 and 2 are the 2-theta minimum, the 2-theta maximum and the count maximum, stored
    // as indices into ctrltable.
    int field[3] = {};
    int check = 0;
};
// Shared by the drawing helpers of this file. zoomtool fills it while building the bar, so
// drawfield through fieldentry, and drawcheck, are of use only after that.
Toolbar bar;

int nint(double v) { return static_cast<int>(std::lround(v)); }

double abscissa(int i) { return obspattern.col[7][static_cast<std::size_t>(std::clamp(i, 1, kMaxPatPoints))]; }

int pixx(double t) { return nint((t + plotxform.xoffset) * plotxform.xscale); }
// Rows grow downwards, hence the subtraction from the window height. The drag code in zoomtool
// inverts this and pixx by hand, so a change to either mapping must be made there as well.
int pixy(double c) { return graphwin.height - nint((c + plotxform.yoffset) * plotxform.yscale); }

// The text of a field: a 2-theta F6.2, a count I7, left-justified.
std::string fieldtext(int kind, double value)
{
    // The string must be as wide as the format writes: 6 for f6.2, 7 for i7. The count is
    // truncated, so 1234.9 is shown as 1234.
    std::string t(kind == 1 ? 6 : 7, ' ');
    if (kind == 1)
        recio::writestr(t, "(f6.2)", {value});
    else
        recio::writestr(t, "(i7)", {static_cast<int>(value)});
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    t = t.substr(a);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

// Field box k (absolute entry) with text, on colour back, with the cursor
// mark when editing.
void drawfield(int k, const std::string& text, bool editing)
{
    const Ctrlentry& e = ctrltable[k];
    waitflagoff();
    const int back = editing ? wincolour(kNormal) : wincolour(kBodyBack);
    // The fill stays 2 pixels inside the control so that the bevel around it survives each redraw.
    fillbox(e.x1 + 2, e.y1 + 2, e.x2 - 2, e.y2 - 2, back, back);
    const std::string shown = editing ? text + "_" : text;
    graphx[1] = e.x1 + static_cast<int>(fontcell.width);
    graphy[1] = e.y1 + std::max(1, (e.y2 - e.y1 - static_cast<int>(fontcell.height)) / 2);
    Graphs(static_cast<int>(shown.size()), kGopText, shown, wincolour(kBodyFore), wincolour(kBodyFore));
    waitflagon();
}

// Fields are named by their control numbers on the bar: 1 and 4 are the 2-theta limits (kind 1), 7
// is the count maximum (kind 2).
int fieldkind(int field) { return field == 7 ? 2 : 1; }
int fieldentry(int field) { return bar.field[field == 1 ? 0 : field == 4 ? 1 : 2]; }

void drawcheck(int on)
{
    const Ctrlentry& e = ctrltable[bar.check];
    waitflagoff();
    checkmark(e.x1, e.y1, e.x2 - e.x1, on);
    waitflagon();
}

// One screen strip under a band line into the save stack; returns its slot.
int savestrip(int x1, int y1, int x2, int y2)
{
    if (!scrsave(x1, y1, x2, y2, 1)) return 0;
    int slot = 0;
    // The strip just saved is taken to be the highest full slot, so this search must directly
    // follow the save. A result of 0 means that nothing was saved.
    for (int s = 1; s <= Scrstack::kSlots; ++s)
        if (scrstack.full[static_cast<std::size_t>(s)]) slot = s;
    return slot;
}

// The three strips of the shown band back on the screen, in the reverse
// order of their saves.
void unband()
{
    if (zoomstate.shown == 0) return;
    const Zoomstate& z = zoomstate;
    // The corners given here must match the upper left corners that zoomband used for the same
    // slots.
    scrrestore(z.slots[2], z.a - 1, z.top);
    scrrestore(z.slots[1], z.a, z.top - 1);
    scrrestore(z.slots[0], z.b - 1, z.top);
    zoomstate.shown = 0;
}

// Gives the slots back without restoring their pixels, so a band still on the screen stays there
// and can no longer be removed by unband.
void bandfree()
{
    for (int s : zoomstate.slots)
        if (s != 0) scrstack.full[static_cast<std::size_t>(s)] = false;
    zoomstate = Zoomstate{};
}

void warn(const std::string& text)
{
    int result = 0;
    msgbox("WARNING !", text, 0, result);
}

// Whether the typed text of a field is taken: the minimum and maximum snap
// to the nearest pattern point inside the pattern; false after the warning.
bool takefield(int field, const std::string& text, double& tmin, double& tmax, double& cmax)
{
    const double v = str2real(text);
    const int n = std::max(obspattern.npts, 1);
    const double step = tthrange.step != 0.0 ? tthrange.step : 1.0;
    // Adding 1.5 and truncating rounds to the nearest 1-based point. With the first point at 5.00
    // and step 0.02, t = 5.045 gives 2.25 + 1.5 = 3.75, so point 3 at 5.04. A zero step was
    // replaced by 1 above to avoid dividing by it.
    auto nearest = [&](double t) { return std::clamp(static_cast<int>((t - abscissa(1)) / step + 1.5), 1, n); };
    if (field == 1) {
        // The minimum is raised to the processing range first, then snapped, and the snapped value
        // is compared with tmax. Equal limits pass here; the width is tested only at "OK".
        const int i = nearest(std::max(v, tthrange.min));
        if (abscissa(i) > tmax) {
            gbeep(200, 200);
            warn("Error on the left value of the interval!");
            return false;
        }
        tmin = abscissa(i);
    } else if (field == 4) {
        // Here the comparison comes before the snap, on the typed value cut to the range. On a
        // refusal tmax keeps its old value, from which editfield starts again.
        const double t = std::min(v, tthrange.max);
        if (t < tmin) {
            gbeep(200, 200);
            warn("Error on the right value of the interval!");
            return false;
        }
        tmax = abscissa(nearest(t));
    } else {
        cmax = v;
    }
    return true;
}

// The edit of field 1, 4 or 7. Returns the event that ended it.
int editfield(int field, double& tmin, double& tmax, double& cmax)
{
    const int k = fieldentry(field);
    const int kind = fieldkind(field);
    // Each turn of the outer loop is one attempt: refused text leads back here, and the field
    // starts again from the stored value.
    for (;;) {
        const double value = field == 1 ? tmin : field == 4 ? tmax : cmax;
        const std::string start = fieldtext(kind, value);
        // A number too wide for its format comes out as asterisks; such text is dropped so that
        // the user starts with an empty field.
        std::string text = start.find_first_not_of('*') == std::string::npos ? std::string() : start;
        bool changed = false;
        drawfield(k, text, true);
        int x = 0, y = 0, ev = 0;
        for (;;) {
            getevent(x, y, ev);
            // Zero or a positive event ends the edit, but not while the field is empty, since
            // there would be no number to take.
            if (ev >= 0) {
                if (!text.empty()) break;
                gbeep(200, 200);
                continue;
            }
            // Typed characters arrive as negative codes, so the sign is turned to get the
            // character.
            const int c = -ev;
            // A character is added only while the text has at most 5, so typing stops at 6. A
            // longer count already in the field can be shortened but not extended.
            if (((c >= '0' && c <= '9') || c == '.') && text.size() <= 5) {
                text += static_cast<char>(c);
                changed = true;
            } else if (c == kKeyBackspace && !text.empty()) {
                text.pop_back();
                changed = true;
            } else {
                continue;
            }
            drawfield(k, text, true);
        }
        drawfield(k, text, false);
        // Untouched text is not read back, which keeps the full precision of the value: 12.3456 is
        // shown as 12.35 but stays 12.3456 when nothing was typed.
        if (changed && !takefield(field, text, tmin, tmax, cmax)) continue;
        // The value is shown again from the variable, so a typed limit appears as the pattern
        // point it was snapped to.
        zoomshow(tmin, tmax, cmax, kind, field, field == 1 ? tmin : field == 4 ? tmax : cmax);
        return ev;
    }
}

} // namespace

void zoomband(double from, double to, double height)
{
    if (winmode == 0 || grafopen == 0) return;
    const int* in = winstack.inner[1];
    // The band is kept one pixel inside the drawing area, because the saved strips reach one pixel
    // beyond its lines.
    const int left = in[0] + 1, right = in[2] - 1, up = in[1] + 1, down = in[3] - 1;
    int a = std::clamp(pixx(from), left, right), b = std::clamp(pixx(to), left, right);
    if (a > b) std::swap(a, b);
    const int zero = std::clamp(pixy(0.0), up, down);
    // The upper bound is the clamped zero row, so top never lies below it. A negative height gives
    // a flat band on the zero line.
    const int top = height >= 0.0 ? std::clamp(pixy(height), up, zero) : zero;

    waitflagoff();
    // The old band has to go before the new strips are saved, otherwise its lines would be saved
    // as background and come back at the next move.
    unband();
    // Opened over the background editor, the crosshair holds two slots.
    if (plotcursor.drawnx != 0 || plotcursor.drawny != 0) crosshairoff();
    // The old slots are released only now, after unband has used their contents, so that the three
    // saves below can have them.
    for (int& s : zoomstate.slots) {
        if (s != 0) scrstack.full[static_cast<std::size_t>(s)] = false;
        s = 0;
    }
    // All three strips are saved before any line is drawn. They overlap at the corners, and a
    // later one would otherwise pick up part of the new band.
    zoomstate.slots[0] = savestrip(b - 1, top, b + 1, zero);
    zoomstate.slots[1] = savestrip(a, top - 1, b, top + 1);
    zoomstate.slots[2] = savestrip(a - 1, top, a + 1, zero);
    const int fg = winscheme[1][kBodyFore];
    drawline(a, top, a, zero, fg);
    drawline(a, top, b, top, fg);
    drawline(b, top, b, zero, fg);
    zoomstate.shown = 1;
    zoomstate.a = a;
    zoomstate.b = b;
    zoomstate.top = top;
    zoomstate.zero = zero;
    waitflagon();
}

void zoomshow(double from, double to, double height, int kind, int field, double value)
{
    zoomband(from, to, height);
    drawfield(fieldentry(field), fieldtext(kind, value), false);
}

// Used during a drag, where both limits and the height change together; zoomshow refreshes just
// the one field that an edit or arrow changed.
void zoomfields(double from, double to, double height)
{
    zoomband(from, to, height);
    drawfield(fieldentry(1), fieldtext(1, from), false);
    drawfield(fieldentry(4), fieldtext(1, to), false);
    drawfield(fieldentry(7), fieldtext(2, height), false);
}

// Runs its own event loop until a button sets status: 1 for "Zoom Out", 2 for "OK", 3 for
// "Cancel". It returns 0 at once, with the arguments unchanged, when no window is open.
void zoomtool(double& tmin, double& tmax, double& cmax, int& status)
{
    status = 0;
    if (winmode == 0 || grafopen == 0) return;

    // 1. entry values; the check box starts empty
    const double tmin0 = tmin, tmax0 = tmax, cmax0 = cmax;
    const int auto0 = plotswitch.autoscale;
    // Switched off so that the setting agrees with the empty check box; the entry value is kept
    // for "Cancel".
    plotswitch.autoscale = 0;

    // 2. the tool bar's level over the main window, in the menu strip
    Dialoglevel tool(Dialoglevel::kOverMain);
    const int lv = tool.level();
    const int base = tool.base();
    const int b = winstack.frametype[1] == 0 ? winstack.border[1] : 0;
    const int* o = winstack.outer[1];
    const int striptop = o[1] + b, stripbottom = std::max(winstack.inner[1][1] - 1, striptop + lineheight + 3);
    fillbox(o[0] + b + 2, striptop, o[2] - b - 2, stripbottom, wincolour(kNormal), wincolour(kNormal));

    // 3, 4. labels, fields, arrows and the check box: controls 1 to 10
    const int lh = lineheight, gap = lh / 2;
    const int y1 = striptop + std::max(1, (stripbottom - striptop - lh) / 2), y2 = y1 + lh;
    const int ty = y1 + std::max(1, (lh - static_cast<int>(fontcell.height)) / 2);
    const int fw = textwidth("00000.000");
    int x = o[0] + b + 2 + gap;
    int last = base;
    auto label = [&](const std::string& t) {
        graphx[1] = x;
        graphy[1] = ty;
        Graphs(static_cast<int>(t.size()), kGopText, t, wincolour(kBodyFore), wincolour(kBodyFore));
        x += textwidth(t) + gap;
    };
    // The order of these calls fixes the control numbers that the switch below relies on: field 1,
    // arrows 2 and 3, field 4, arrows 5 and 6, field 7, arrows 8 and 9, check box 10. A new
    // control in between would shift them all.
    auto field = [&](int slot) {
        regcontrol(last, x, y1, x + fw, y2, 1, 0, 0, 0);
        bevelbox(x, y1, x + fw, y2, 1, 1);
        bar.field[slot] = last;
        x += fw + gap;
    };
    auto arrows = [&](int k1, int k2) {
        arrowbtn(x, y1, x + lh, y2, k1, ++last);
        x += lh + 4;
        arrowbtn(x, y1, x + lh, y2, k2, ++last);
        x += lh + gap;
    };
    label("Two Th. min.=");
    field(0);
    arrows(kArrowLeft, kArrowRight);
    label("max.=");
    field(1);
    arrows(kArrowLeft, kArrowRight);
    label("Counts max.=");
    field(2);
    arrows(kArrowDown, kArrowUp);
    regcontrol(last, x, y1, x + lh, y2, 1, 0, 0, 0);
    bar.check = last;
    bevelbox(x, y1, x + lh, y2, 1, 1);
    x += lh + gap;
    label("Aut.Scale");
    winstack.lastentry[lv] = last;
    drawfield(bar.field[0], fieldtext(1, tmin), false);
    drawfield(bar.field[1], fieldtext(1, tmax), false);
    drawfield(bar.field[2], fieldtext(2, cmax), false);
    drawcheck(0);

    // The button row: "Zoom Out", "OK" and "Cancel" are 11 to 13 of the
    // same numbering, "OK" the default.
    const int menu0 = curmenu;
    // The menu number is changed only while the button row is opened and is put back right after.
    curmenu = 43;
    Dialoglevel row(Dialoglevel::kButtonRow);
    curmenu = menu0;
    winstack.lastentry[lv] = base;
    winstack.deffocus[row.level()] = 12;
    drawbutton(base + 11, 0, "Zoom Out");
    drawbutton(base + 12, 2, "OK");
    waitflagon();

    // 5. prompt and drag mode
    statusbar("Use the mouse to select the area to fit in the window", -1, -1);
    zoomstate = Zoomstate{};
    dragmode = 1;

    const double step = tthrange.step;
    double anchor = 0.0;
    bool anchored = false;
    int ev = 0, px = 0, py = 0;
    // Set when a click on another control ended a field edit: that click is then handled on the
    // next turn without waiting for a new event.
    bool pending = false;
    while (status == 0) {
        if (!pending) getevent(px, py, ev);
        pending = false;
        if (ev == 0) {
            // Inverse of pixx and pixy: from the pointer's pixel back to 2-theta and counts.
            const double t = px / plotxform.xscale - plotxform.xoffset;
            const double c = (graphwin.height - py) / plotxform.yscale - plotxform.yoffset;
            // An event at the drag's starting pixel sets a new anchor and draws a band of no
            // width. The limits tmin and tmax stay as they are until the pointer moves.
            if (px == dragstate.startx && py == dragstate.starty) {
                anchor = t;
                anchored = true;
                cmax = c;
                zoomband(anchor, anchor, cmax);
            } else if (px != 0 && py != 0 && anchored) {
                cmax = c;
                // The drag may run either way: an anchor at 30 with the pointer at 25 gives 25 to
                // 30.
                tmin = std::min(anchor, t);
                tmax = std::max(anchor, t);
                zoomfields(tmin, tmax, cmax);
            }
            continue;
        }
        if (ev < 0) {
            if (ev != kEvRedraw) gbeep(100, 100);
            continue;
        }
        switch (ev) {
        case 1:
        case 4:
        case 7: {
            const int end = editfield(ev, tmin, tmax, cmax);
            if (end == 0)
                gbeep(100, 100);
            else if (end >= 1 && end <= 10) {
                ev = end;
                pending = true;
            }
            break;
        }
        case 2:
            tmin = std::max(tmin - step, tthrange.min);
            zoomshow(tmin, tmax, cmax, 1, 1, tmin);
            break;
        case 3:
            // The arrows narrow the window only while it is wider than 1 degree: 20 to 21 stays as
            // it is, since 21 - 1 - 20 is not above kTol. The field is redrawn in either case.
            if (tmax - 1.0 - tmin > kTol) tmin += step;
            zoomshow(tmin, tmax, cmax, 1, 1, tmin);
            break;
        case 5:
            if (tmax - 1.0 - tmin > kTol) tmax -= step;
            zoomshow(tmin, tmax, cmax, 1, 4, tmax);
            break;
        case 6:
            tmax = std::min(tmax + step, tthrange.max);
            zoomshow(tmin, tmax, cmax, 1, 4, tmax);
            break;
        case 8:
            // Lowering stops at 200 or less, so the arrow cannot bring the maximum to zero: 250
            // becomes 150, and 150 stays.
            if (cmax > 200.0) cmax -= 100.0;
            zoomshow(tmin, tmax, cmax, 2, 7, cmax);
            break;
        case 9:
            cmax += 100.0;
            zoomshow(tmin, tmax, cmax, 2, 7, cmax);
            break;
        case 10:
            plotswitch.autoscale = plotswitch.autoscale == 1 ? 0 : 1;
            drawcheck(plotswitch.autoscale);
            break;
        case 11:
            // The limits come from plotwin and not from the entry values, and automatic scaling is
            // switched on, so the selected count maximum is dropped.
            tmin = plotwin.tthmin;
            tmax = plotwin.tthmax;
            cmax = cmax0;
            plotswitch.autoscale = 1;
            status = 1;
            break;
        case 12:
            // The window must be at least 0.5 degrees wide; the tolerance lets 20.00 to 20.50 pass
            // despite rounding. A narrower one leaves status at 0, so the loop goes on with the
            // band as selected.
            if (tmin <= tmax - 0.5 + kTol) {
                // With automatic scaling checked, the selected height is not stored and ymaxfixed
                // keeps its former value.
                if (plotswitch.autoscale != 1) {
                    plotswitch.ymaxfixed = static_cast<float>(cmax);
                    plotswitch.autoscale = 0;
                }
                status = 2;
            } else {
                warn("Too small interval!");
                status = 0;
            }
            break;
        case 13:
            // Undoes everything the tool may have changed: the scaling switch and the three
            // values, which were edited in place through the references.
            plotswitch.autoscale = auto0;
            tmin = tmin0;
            tmax = tmax0;
            cmax = cmax0;
            status = 3;
            break;
        default: break;
        }
    }

    // Leaving: the band stays on the screen until the caller redraws.
    row.close();
    tool.close();
    bandfree();
    dragmode = 0;
}
