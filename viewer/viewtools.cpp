// The view tools of the structure viewer: species colours, the step
// dialog, pair centring, drag rotation, view shift and atom pick.

#include "viewer/viewtools.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/files.hpp"
#include "gui/fontdlg.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/help.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/savebmp.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "gui/winstart.hpp"
#include "platform/input.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "viewer/viewproj.hpp"
#include "viewer/viewscene.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

// Colours atoms by species, moves and turns the view, and collects atom picks, all on the shared
// viewatoms, viewstate and viewloopstate. The step dialog is opened with draw 1 and waits in
// dlgwait, where drags go to dragfollow and dragrot or to viewshift, while a button ends the wait
// with a status for the caller. Later calls with draw 0 reuse the stored geometry until stepclose
// pops the level. pairmid puts the origin midway between two atoms and switches auto-fit off;
// recentre moves it to the centroid and restores the switch.
void speciescolours()
{
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        Viewentry& e = viewatoms.at(i);
        if (!e.label.empty() && e.label[0] == 'Q') {
            e.colour = viewcolour(9);
            continue;
        }
        const int k = labelspecies(e.label);
        // Eight colours repeat, so species 9 shares colour 1 with species 1. A label that matches
        // no species keeps the colour it had.
        if (k >= 1) e.colour = viewcolour((k - 1) % 8 + 1);
    }
}

// Letters are gathered up to the first digit, parenthesis or blank, so "FE2(1)" is looked up as
// "fe". The whole symbol must match: "C1" does not find "Cl".
int labelspecies(const std::string& label)
{
    std::string lead;
    for (char c : label) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '(' || c == ' ') break;
        lead += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lead.empty()) return 0;
    for (int k = 1; k <= vspecies.count; ++k) {
        std::string s = vspecies.sym[std::size_t(k - 1)];
        s.erase(s.find_last_not_of(' ') + 1);
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (s == lead) return k;
    }
    return 0;
}

// ------------------------------------------------------------------ tools

namespace {

// Control numbers noted while the dialog is drawn. They outlive the call because a later wait with
// draw 0 registers nothing and still has to recognise the buttons.
struct Stepgeom {
    int level = 0;
    int base = 0;       // last entry before the dialog's controls
    int slider = 0;     // control before the slider's five
    int valuebox = 0;
    int first = 0;      // first direction button
    int defv = 0, cancel = 0;
};
Stepgeom stepgeom;

} // namespace

void stepdlg(int mode, const std::string& label, int draw, int vdefined, int& status)
{
    Stepgeom& g = stepgeom;
    Scrollslot& slot = scrollstate.slot[2];
    const double frac = 0.1; // the thumb's share of the bar
    if (draw == 1) {
        // A level over the strip of the current one, colour scheme 2.
        const int lv = winlevel;
        const int m = lv + 1;
        raiselevel();
        // The new level takes over the rectangles and frame type of the one below, as the dialog
        // is drawn inside that window's own bottom strip.
        for (int i = 0; i < 4; ++i) {
            winstack.outer[m][i] = winstack.outer[lv][i];
            winstack.inner[m][i] = winstack.inner[lv][i];
        }
        winstack.frametype[m] = winstack.frametype[lv];
        waitflagoff();
        const int x1 = winstack.outer[lv][0], x2 = winstack.outer[lv][2], y2 = winstack.outer[lv][3];
        const int b = winstack.frametype[lv] == 0 ? winstack.border[lv] : 0;
        const int top = y2 - b - statusgeom.stripheight;
        bevelbox(x1 + b, top, x2 - b, y2 - b, 0, 0);
        const int y0 = top + 3, h = lineheight;
        // Numbering continues after the lower level's last entry. Each registration advances last,
        // which is then stored as the new level's last entry.
        int last = winstack.lastentry[lv];
        g.level = m;
        g.base = last;
        graphx[1] = x1 + b + 8;
        graphy[1] = y0 + 2;
        Graphs(int(label.size()), kGopText, label, wincolour(kBodyFore), wincolour(kBodyFore));
        // The step in its box, then the slider.
        const int vx = x1 + b + 60;
        bevelbox(vx, y0, vx + 40, y0 + h - 1, 1, 1);
        regcontrol(last, vx, y0, vx + 40, y0 + h - 1, 0, 0, 0, 0);
        g.valuebox = last;
        numfield(g.valuebox, "(f4.0)", 4, slot.value, 0, 1);
        g.slider = last;
        // The position is passed relative to the window's outer corner, unlike the absolute
        // coordinates given to regcontrol. The thumb fraction needs a slot whose maximum differs
        // from its minimum.
        hscrolldraw(vx + 60 - x1, y0 - winstack.outer[lv][1], 120, h - 2, last, (slot.value - slot.minimum) / (slot.maximum - slot.minimum), frac);
        slider(1, 0, g.slider, 0, "(f4.0)", g.valuebox, frac);
        int x = ctrltable[g.slider + 5].x2 + 12;
        const char* axes[4] = {"X", "Y", "Z", "V"};
        g.first = last + 1;
        for (int a = 0; a < (mode == 1 ? 4 : 3); ++a) {
            // The V pair gets this flag only when a rotation vector is defined; X, Y and Z have it
            // in every case.
            const int rep = a < 3 || vdefined ? 1 : 0;
            regcontrol(last, x, y0, x + h, y0 + h - 1, 1, 1, rep, 0);
            drawbutton(last, 0, "-");
            graphx[1] = x + h + 4;
            graphy[1] = y0 + 2;
            Graphs(1, kGopText, axes[a], wincolour(kBodyFore), wincolour(kBodyFore));
            regcontrol(last, x + h + 16, y0, x + 2 * h + 16, y0 + h - 1, 1, 1, rep, 0);
            drawbutton(last, 0, "+");
            // One axis takes two buttons of width h, its letter between them and a gap: with h =
            // 16 the buttons start at 0 and 32 and the next axis at 58.
            x += 2 * h + 26;
        }
        g.defv = 0;
        if (mode == 1) {
            regcontrol(last, x, y0, x + 50, y0 + h - 1, 1, 1, 0, 1);
            drawbutton(last, 0, "Def V");
            g.defv = last;
        }
        regcontrol(last, x2 - b - 70, y0, x2 - b - 10, y0 + h - 1, 1, 1, 0, 1);
        drawbutton(last, 0, "Cancel");
        g.cancel = last;
        winstack.lastentry[m] = last;
        winstack.deffocus[m] = 0;
        waitflagon();
    }
    const int base = levelbase(winlevel);
    Dragturn drag;
    int px = 0, py = 0;
    dlgwait(status, [&](int ctl, int x, int y) {
        if (ctl == kEvEscape) {
            status = kEvEscape;
            return true;
        }
        // Control 0 carries the drawing area's events. They never end the dialog, so dragging and
        // the buttons can be mixed in one wait.
        if (ctl == 0) {
            if (viewstate.polyon) return false;
            if (mode == 1) {
                drag.follow(x, y);
                return false;
            }
            // Shift mode: the view follows the pointer while the button is held.
            if (dragstate.active != 0) {
                // The first event of a drag starts from the press position, so movement before
                // that event is not lost.
                if (!drag.dragging) {
                    px = dragstate.startx;
                    py = dragstate.starty;
                    drag.dragging = true;
                }
                const int dx = x - px, dy = y - py;
                // Pixels become a percentage of the drawing width: 10 pixels in 500 shift the
                // window by 2 percent. Only the movement since the previous event counts, as px
                // and py advance each time.
                if (dx != 0) viewshift(dx < 0 ? 1 : 2, std::abs(dx) * 100.0 / viewstate.width);
                if (dy != 0) {
                    const int up = dy < 0 ? 1 : 0;
                    // Vertical movement shifts the view with button 2; with another button it
                    // zooms, upward shrinking the window and downward enlarging it.
                    viewshift(dragstate.button == 2 ? (up ? 4 : 3) : (up ? 6 : 5), std::abs(dy) * 100.0 / viewstate.height);
                }
                px = x;
                py = y;
                // Auto-fit goes off together with its copy in the options, so that the window set
                // by hand stays in force.
                viewstate.autofit = 0;
                viewloopstate.options[3] = 0;
                int st = 0;
                viewredraw(0, st);
            } else if (drag.dragging) {
                drag.dragging = false;
                viewstate.style = viewstate.keepstyle;
                int st = 0;
                viewredraw(0, st);
            }
            return false;
        }
        // Events number controls within the level; adding the base gives the table index that the
        // stored geometry uses.
        const int k = base + ctl;
        if (k >= g.slider + 1 && k <= g.slider + 5) {
            slider(2, k - g.slider, g.slider, x, "(f4.0)", g.valuebox, frac);
            return false;
        }
        if (k >= g.first && k < g.first + (mode == 1 ? 8 : 6)) {
            // Buttons were registered minus before plus for each axis, so the offset is the
            // direction code: the fourth button returns 4, +Y.
            status = k - g.first + 1;
            return true;
        }
        if (g.defv != 0 && k == g.defv) {
            status = 9;
            return true;
        }
        if (k == g.cancel) {
            status = kEvEscape;
            return true;
        }
        if (ctl > 0) gbeep(100, 100);
        return false;
    });
}

void dlgwait(int& status, const std::function<bool(int ctl, int x, int y)>& act)
{
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        // A refresh request bypasses act and leaves the level open; the caller decides whether to
        // draw again.
        if (ctl == kEvRedraw) {
            status = kEvRedraw;
            return;
        }
        if (act(ctl, x, y)) return;
    }
}

void stepclose()
{
    // Popping happens only while the dialog's own level is on top, so a second call, or one with
    // another level above, does nothing.
    if (stepgeom.level == 0 || winlevel != stepgeom.level) return;
    poplevel();
    stepgeom.level = 0;
}

namespace {

// The scene's origin moves to c: every point and the view window follow,
// so the picture stays where it was.
void moveorigin(const Vec3& c)
{
    // Runs over all points, not just the displayed atoms, so that everything in the scene keeps
    // its relative place.
    for (int i = 1; i <= viewatoms.npoints(); ++i)
        for (int k = 0; k < 3; ++k) viewatoms.at(i).pos[k] -= c[k];
    viewstate.window[0] -= c[0];
    viewstate.window[2] -= c[0];
    viewstate.window[1] -= c[1];
    viewstate.window[3] -= c[1];
}

} // namespace

void pairmid(int a, int b)
{
    Viewloopstate& ls = viewloopstate;
    ls.savedautofit = viewstate.autofit;
    viewstate.autofit = 0;
    ls.options[3] = 0;
    const Vec3& p = viewatoms.at(a).pos;
    const Vec3& q = viewatoms.at(b).pos;
    // The midpoint is a separate value because p and q refer to entries that moveorigin is about
    // to change.
    const Vec3 mid = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
    moveorigin(mid);
    ls.paircentre = mid;
    ls.paircentred = 1;
}

void recentre()
{
    Viewloopstate& ls = viewloopstate;
    Vec3 c{};
    int n = 0;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        for (int k = 0; k < 3; ++k) c[k] += viewatoms.at(i).pos[k];
        ++n;
    }
    // With no displayed atoms c stays zero and the move changes nothing.
    if (n > 0)
        for (double& v : c) v /= n;
    moveorigin(c);
    viewstate.autofit = ls.savedautofit;
    ls.options[3] = ls.savedautofit;
    ls.paircentred = 0;
}

// The two static values last from the first drag event to the release: one marks a turn in
// progress, the other keeps the quick-redraw switch, which is held at 0 meanwhile.
void dragrot(int x, int y, int dragging, Mat3& rot, int& lastx, int& lasty)
{
    static int savedquick = 0;
    static bool moving = false;
    if (dragging == 0) {
        // The release: the full style comes back.
        if (!moving) return;
        moving = false;
        const int s = viewstate.keepstyle;
        // A kept style outside 1 to 9, or equal to 7, falls back to style 2.
        viewstate.style = s >= 1 && s <= 9 && s != 7 ? s : 2;
        curscheme = winstack.scheme[1];
        viewquick = savedquick;
        rot = kUnit3;
        int st = 0;
        viewredraw(viewstate.autofit != 0 ? 1 : 0, st);
        const int* in = winstack.inner[1];
        keepimage(in[0], in[1], in[2], in[3], 1);
        return;
    }
    if (!moving) {
        moving = true;
        savedquick = viewquick;
        viewquick = 0;
        rot = kUnit3;
    }
    // Offsets are measured from the press, not from the previous event, so rounding to whole
    // degrees does not build up over a long drag.
    const int dx = x - dragstate.startx, dy = y - dragstate.starty;
    const double h = std::max(viewstate.height, 1);
    Mat3 total = kUnit3;
    if (dragstate.button == 2) {
        // Button 2 turns about an axis in the screen plane: at height 600, dx = 30 and dy = 40
        // give length 50 and 15 degrees about (40, 30, 0).
        viewstate.angle = double(std::lround(std::sqrt(double(dx * dx + dy * dy)) * 180 / h));
        viewstate.axis = 4;
        viewstate.vecno = 1;
        viewstate.rvec[0] = {double(dy), double(dx), 0};
    } else {
        viewstate.angle = double(std::lround(dx * 180 / h));
        viewstate.axis = 3;
    }
    rotmatrix(total);
    // The step from the turn shown so far to the whole turn since the press.
    const Mat3 back = {{{rot[0][0], rot[1][0], rot[2][0]}, {rot[0][1], rot[1][1], rot[2][1]}, {rot[0][2], rot[1][2], rot[2][2]}}};
    // The transpose of a rotation is its inverse, so step times the old turn equals the new total.
    // Going from 10 to 15 degrees about one axis applies just 5.
    const Mat3 step = matmul3(total, back);
    rot = total;
    setvieworient(matmul3(step, vieworient()));
    resetextent();
    posturn(step, 1);
    if (viewstate.autofit != 0) viewfit();
    viewstate.style = 1;
    int st = 0;
    viewredraw(viewstate.autofit != 0 ? 1 : 0, st);
    // These receive the offsets from the press, not window coordinates.
    lastx = dx;
    lasty = dy;
}

bool dragfollow(int x, int y, bool& dragging, Mat3& turn, int& lastx, int& lasty)
{
    if (dragstate.active != 0) {
        dragging = true;
        dragrot(x, y, 1, turn, lastx, lasty);
        return true;
    }
    // The first event after the button is let go still counts as part of the drag and finishes it;
    // later ones return false.
    if (!dragging) return false;
    dragging = false;
    dragrot(x, y, 0, turn, lastx, lasty);
    return true;
}

void viewshift(int dir, double percent)
{
    double* w = viewstate.window;
    const double dx = (w[2] - w[0]) * percent / 100, dy = (w[3] - w[1]) * percent / 100;
    switch (dir) {
    case 1: w[0] += dx, w[2] += dx; break;
    case 2: w[0] -= dx, w[2] -= dx; break;
    case 3: w[1] += dy, w[3] += dy; break;
    case 4: w[1] -= dy, w[3] -= dy; break;
    // Both sides move by the full percentage, so 10 percent widens the window to 120 percent of
    // its size, and case 6 narrows it to 80. Case 6 needs less than 50, where the size would reach
    // zero.
    case 5: w[0] -= dx, w[2] += dx, w[1] -= dy, w[3] += dy; break;
    case 6: w[0] += dx, w[2] -= dx, w[1] += dy, w[3] -= dy; break;
    default: return;
    }
    std::copy(w, w + 4, viewstate.extent);
    viewzoom(0);
}

void pickatom(int x, int y, int mode)
{
    if (picklist.count == 0) {
        statmsg.text = std::string(80, ' ');
        statmsg.count = 0;
    }
    int best = 0, bestd = 9999;
    const int n = viewatoms.ndisp;
    // Front-most first: the reverse of the drawing order.
    for (int s = viewatoms.npoints(); s >= 1; --s) {
        const int i = viewatoms.at(s).order;
        if (i < 1 || i > n) continue;
        const Viewentry& e = viewatoms.at(i);
        // Atoms hidden by a zero or negative drawing radius cannot be picked.
        if (e.radius <= 0) continue;
        const int d = int(std::lround(std::sqrt(double(x - e.px) * (x - e.px) + double(y - e.py) * (y - e.py))));
        // The pointer must lie within the atom's drawn radius, and the nearer centre beats depth:
        // with centres 6 and 2 pixels away, the second is chosen even when it lies behind.
        if (d <= e.pr && d <= bestd) {
            best = i;
            bestd = d;
        }
    }
    if (best == 0) {
        gbeep(100, 100);
        return;
    }
    for (int k = 1; k <= picklist.count; ++k) {
        const int p = picklist.atom[std::size_t(k)];
        // Mode 2 compares base atoms, so a generated copy of an atom already picked is refused
        // too.
        if ((mode == 1 && p == best) || (mode == 2 && viewatoms.at(p).base == viewatoms.at(best).base)) {
            gbeep(100, 100);
            return;
        }
    }
    if (picklist.count >= Picklist::kMax) {
        gbeep(100, 100);
        return;
    }
    picklist.atom[std::size_t(++picklist.count)] = best;
    const Viewentry& e = viewatoms.at(best);
    waitflagoff();
    const int c = viewcolour(13);
    drawline(e.px - 6, e.py, e.px + 6, e.py, c);
    drawline(e.px, e.py - 6, e.px, e.py + 6, c);
    waitflagon();
    // The last picks that fit the 80 characters, at most 13.
    std::string text;
    for (int k = std::max(1, picklist.count - 12); k <= picklist.count; ++k) {
        text += noparens(viewatoms.at(picklist.atom[std::size_t(k)]).label) + ", ";
    }
    while (text.size() > 80) {
        // Whole labels are dropped from the front, oldest first. Every label is followed by a
        // comma and blank, so the search finds a cut.
        const std::size_t cut = text.find(", ");
        text.erase(0, cut + 2);
    }
    statmsg.text = text;
    statmsg.text.resize(80, ' ');
    // Counts up to the last comma, without the trailing blank: "Na1, Cl2, " gives 9.
    statmsg.count = int(text.find_last_not_of(' ') + 1);
    statmsg.show = 1;
}
