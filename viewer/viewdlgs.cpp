// The viewer's dialogs for the atom tools: the cell-drawing dialog, the
// atom selection in its undelete form with the undelete itself, and the
// polygon selection with its fragment completion.

#include "viewer/atomtools.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "viewer/viewtools.hpp"
#include "viewer/viewproj.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace {

// A row of 70-pixel buttons with equal gaps along the bottom of the level;
// the first is the default. Gives the number of the first.
int buttonrow(Form& form, int x1, int x2, int y2, std::initializer_list<std::string_view> captions)
{
    const int b = winstack.border[winlevel];
    return form.buttonrow(x1 + b, x2 - b, y2 - b - lineheight * 3 / 2, 70, captions);
}

// A dialog in (x1, y1)-(x2, y2) on its own level over the saved screen,
// with three buttons at the bottom: the first (also Enter) ends it and
// gives 1, the third (also Esc) gives 3. draw registers the dialog's own
// controls on the form, before the buttons; act takes every other control
// with the number of the first button and gives true when the control
// ends the dialog, which then gives 2. After a refresh request the dialog
// is opened and drawn anew.
template <typename Draw, typename Act>
int rundlg(int x1, int y1, int x2, int y2, std::string_view title, std::initializer_list<std::string_view> buttons,
           Draw draw, Act act)
{
    for (;;) {
        Dialoglevel level;
        int last = 0;
        winopen(x1, y1, x2, y2, title, 0, last);
        Form form(last);
        draw(form);
        const int first = buttonrow(form, x1, x2, y2, buttons);
        form.keys(first, first + 2, Form::kEscCancels, Form::kEnterFocus);
        form.end();
        waitflagon();
        for (;;) {
            int x = 0, y = 0;
            const int ctl = form.wait(x, y);
            if (ctl == kEvRedraw) break;
            if (ctl == first) return 1;
            if (ctl == first + 2) return 3;
            if (act(ctl, first)) return 2;
        }
    }
}

void redrawn(const std::function<void()>& show)
{
    waitflagoff();
    show();
    waitflagon();
}

} // namespace

// ---------------------------------------------------------------- cell dialog

namespace {

// One step of the arrows of box k: cells 1 to 3 (k < 3), shells 0.10 to 0.50.
void cellstep(Celldraw& c, int k, bool up)
{
    if (k < 3) {
        int& v = c.cells[k];
        v = up ? std::min(v + 1, 3) : std::max(v - 1, 1);
        return;
    }
    // Hundredths, so that repeated steps stay on the grid.
    double& v = c.shell[k - 3];
    long h = std::lround(v * 100);
    if (up && h < 50) ++h;
    if (!up && h > 10) --h;
    v = h / 100.0;
}

} // namespace

void celldlg(int x1, int y1, int x2, int y2, int& status)
{
    Celldraw& c = celldraw;
    int boxes[6] = {}, arrows[6] = {};
    auto show = [&] {
        for (int r = 0; r < 3; ++r) {
            numfield(boxes[r], "(I3)", 3, 0, c.cells[r], 0);
            numfield(boxes[3 + r], "(f4.2)", 4, c.shell[r], 0, 1);
        }
    };
    auto draw = [&](Form& form) {
        const int* in = winstack.inner[winlevel];
        const int lh = lineheight;
        const int colw = (in[2] - in[0]) / 2;
        const char* names[3] = {"Along a", "Along b", "Along c"};
        for (int col = 0; col < 2; ++col) {
            const int x = in[0] + col * colw + lh;
            textlabel(col == 0 ? "Number of cells:" : "shell around cells:", 0, x, in[1] + lh / 2, 0);
            for (int r = 0; r < 3; ++r) {
                const int y = in[1] + 2 * lh + r * (2 * lh + 8);
                textlabel(names[r], 0, x, y + lh / 2 + 3, 0);
                scrollarrows(x + textwidth("Along a") + lh, y, form.last());
                arrows[col * 3 + r] = form.last() - 2 - form.base();
                boxes[col * 3 + r] = form.last();
            }
        }
        show();
    };
    auto act = [&](int ctl, int first) {
        if (ctl == first + 1) {
            for (int r = 0; r < 3; ++r) {
                c.cells[r] = 1;
                c.shell[r] = c.defshell[r];
            }
            redrawn(show);
            return false;
        }
        for (int k = 0; k < 6; ++k) {
            if (ctl != arrows[k] && ctl != arrows[k] + 1) continue;
            cellstep(c, k, ctl == arrows[k]);
            redrawn(show);
            return false;
        }
        if (ctl > 0) gbeep(100, 100);
        return false;
    };
    const int end = rundlg(x1, y1, x2, y2, "Define Cell Drawing ...", {"OK     ", "Default", "Cancel "}, draw, act);
    status = end == 1 ? kEvEnter : kEvEscape;
}

// ------------------------------------------------------------- undelete

void atomseldlg(int x1, int y1, int x2, int y2, const std::string& title, int& status, std::vector<int>& chosen)
{
    chosen.clear();
    // One row per deleted base atom.
    std::vector<int> rows;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (e.radius > -10) continue;
        bool seen = false;
        for (int r : rows) seen = seen || viewatoms.at(r).base == e.base;
        if (!seen) rows.push_back(i);
    }
    if (rows.empty()) {
        int result = 0;
        msgbox("      W A R N I N G . . ", "No atom has been deleted !!!", 0, result);
        status = 3;
        return;
    }
    std::vector<char> mark(rows.size(), ' ');
    int first = 0, shown = 0;
    auto drawrow = [&](int r) {
        const Ctrlentry& e = ctrltable[levelbase(winlevel) + first + r];
        fillbox(e.x1, e.y1, e.x2, e.y2, wincolour(kBodyBack), wincolour(kBodyBack));
        std::string label = noparens(viewatoms.at(rows[std::size_t(r)]).label);
        label.erase(label.find_last_not_of(' ') + 1);
        textlabel(std::string(1, mark[std::size_t(r)]) + " " + label, 0, e.x1 + 2, e.y1 + 2, 0);
    };
    auto draw = [&](Form& form) {
        const int* in = winstack.inner[winlevel];
        const int lh = lineheight;
        const int roww = textwidth("> Mg555  ");
        const int ncol = std::max(1, (in[2] - in[0] - 2 * lh) / roww);
        const int nrow = std::max(1, (in[3] - in[1] - 3 * lh) / lh);
        shown = std::min(int(rows.size()), ncol * nrow);
        first = form.last() - form.base() + 1;
        for (int r = 0; r < shown; ++r) {
            const int col = r / nrow, row = r % nrow;
            const int x = in[0] + lh + col * roww, y = in[1] + lh / 2 + row * lh;
            regcontrol(form.last(), x, y, x + roww - 2, y + lh - 1, 1, 0, 0, 0);
            drawrow(r);
        }
    };
    auto act = [&](int ctl, int btn) {
        if (ctl >= first && ctl < first + shown) {
            const int r = ctl - first;
            mark[std::size_t(r)] = mark[std::size_t(r)] == '>' ? ' ' : '>';
            redrawn([&] { drawrow(r); });
            return false;
        }
        if (ctl == btn + 1) return true;
        if (ctl > 0) gbeep(100, 100);
        return false;
    };
    status = rundlg(x1, y1, x2, y2, title, {"  OK  ", "All", "Cancel"}, draw, act);
    if (status == 2) chosen = rows;
    if (status != 1) return;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (mark[r] == '>') chosen.push_back(rows[r]);
}

void undeldlg(int x1, int y1, int rows, int width, int y2, const std::string& title, int& status)
{
    // Columns as wide as the sample label, as many as the window takes.
    const int x2 = std::max(x1 + width * 6, graphwin.width - x1);
    const int bottom = y2 > y1 ? y2 : y1 + winstack.titleheight[1] + (rows + 4) * lineheight;
    std::vector<int> chosen;
    atomseldlg(x1, y1, std::min(x2, graphwin.width - 1), std::min(bottom, graphwin.height - 1), title, status, chosen);
    if (status != 1 && status != 2) return;
    std::vector<int> restored;
    auto restore = [&](int i) {
        Viewentry& e = viewatoms.at(i);
        if (e.radius > -10) return;
        const double v = -(e.radius + 10);
        for (int j = 1; j <= viewatoms.ndisp; ++j)
            if (viewatoms.at(j).base == e.base && viewatoms.at(j).radius <= -10) viewatoms.at(j).radius = v;
        restored.push_back(i);
    };
    if (status == 2) {
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            const double v = viewatoms.at(i).radius;
            if (v <= -10 && v > -50) restore(i);
        }
    } else {
        for (int i : chosen) restore(i);
    }
    if (restored.empty()) return;
    listline(" The following Atom(s) has been un-deleted :");
    std::string line;
    for (int i : restored) {
        line += padto(viewatoms.at(i).label, 7);
        if (line.size() + 7 > 132) {
            listline(line);
            line.clear();
        }
    }
    if (!line.empty()) listline(line);
}

// ---------------------------------------------------- polygon selection

namespace {

// The images of atom i of atomtab over the operators, their inversions and
// the centring vectors; the one whose nearest lattice copy lies closest to
// `to` is returned as that copy, with its Cartesian turn in `turn`.
Vec3 nearestimage(int i, const Vec3& to, Mat3& turn)
{
    const double x[3] = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
    const double p[3] = {to[0], to[1], to[2]};
    double best = 1e30;
    Vec3 where = to;
    int bk = 1, bs = 1;
    for (int k = 1; k <= specsym.nops; ++k)
        for (int s = 1; s >= (specsym.centric == 1 ? -1 : 1); s -= 2)
            for (int t = 1; t <= specsym.nlatt; ++t) {
                double img[3] = {}, vec[3] = {}, d = 0;
                applyop(x, k, s, img, t);
                nearcopy(p, img, d, vec);
                if (d < best - 1e-9) {
                    best = d;
                    where = {p[0] + vec[0], p[1] + vec[1], p[2] + vec[2]};
                    bk = k;
                    bs = s;
                }
            }
    // Cartesian turn of the operator: O (s R) D.
    Mat3 r{};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) r[a][b] = bs * specsym.rot(bk, a + 1, b + 1);
    turn = matmul3(orthmat.o, matmul3(r, orthmat.d));
    return where;
}

} // namespace

void polysel(int& count, int& mode)
{
    if (mode == 1) {
        const int m = polycorners();
        if (m < 4) {
            statustext("No polygon !!!!");
            mode = -1;
            return;
        }
        picklist.count = 0;
        bool full = false;
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            const Viewentry& e = viewatoms.at(i);
            if (e.radius <= -10) continue;
            if (inpoly(e.px, e.py, m) != -2 && inpoly(e.px, e.py - 1, m) != -2) continue;
            if (picklist.count >= Picklist::kMax) {
                full = true;
                break;
            }
            picklist.atom[std::size_t(++picklist.count)] = i;
        }
        count = picklist.count;
        if (full) statustext(" Selection stopped at " + std::to_string(Picklist::kMax) + " atoms !");
        if (count == 0) {
            int result = 0;
            msgbox("WARNING !", "No atom in the polygon !", 0, result);
            mode = -1;
        }
        return;
    }

    if (picklist.count == 0) {
        int result = 0;
        msgbox("WARNING !", "No atom selected to minimize distances!", 0, result);
        mode = -1;
        return;
    }
    statusbar("Computing connectivity. Please wait...", 0, -1);
    // Breadth first over the bonds from the first pick: each atom reached
    // takes the image nearest to the placed atom it is bonded to.
    const int nd = viewatoms.ndisp;
    std::vector<char> selected(std::size_t(nd + 1), 0), visited(std::size_t(nd + 1), 0);
    for (int k = 1; k <= picklist.count; ++k) selected[std::size_t(picklist.atom[std::size_t(k)])] = 1;
    std::vector<char> placed(std::size_t(atomtab.natoms + 1), 0);
    const int start = picklist.atom[1];
    const int b0 = viewatoms.at(start).base;
    if (b0 >= 1 && b0 <= atomtab.natoms) placed[std::size_t(b0)] = 1;
    visited[std::size_t(start)] = 1;
    std::deque<int> queue = {start};
    const int ordinary = bondtab.nbond - bondtab.nfixed;
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        const int bu = viewatoms.at(u).base;
        for (int k = 1; k <= ordinary; ++k) {
            int v = 0;
            if (bondtab.h(k) == u) v = bondtab.m(k);
            else if (bondtab.m(k) == u) v = bondtab.h(k);
            if (v < 1 || v > nd || visited[std::size_t(v)] || !selected[std::size_t(v)]) continue;
            visited[std::size_t(v)] = 1;
            queue.push_back(v);
            const int bv = viewatoms.at(v).base;
            if (bv < 1 || bv > atomtab.natoms || placed[std::size_t(bv)]) continue;
            const Vec3 to = {atomtab.par(bu, 1), atomtab.par(bu, 2), atomtab.par(bu, 3)};
            Mat3 turn{};
            const Vec3 x = nearestimage(bv, to, turn);
            for (int w = 1; w <= 3; ++w) atomtab.par(bv, w) = x[std::size_t(w - 1)];
            if (bv <= Ellmat::kMax) {
                const Mat3 tt = {{{turn[0][0], turn[1][0], turn[2][0]},
                                  {turn[0][1], turn[1][1], turn[2][1]},
                                  {turn[0][2], turn[1][2], turn[2][2]}}};
                ellmat.u(bv) = matmul3(turn, matmul3(ellmat.u(bv), tt));
            }
            placed[std::size_t(bv)] = 1;
        }
    }
    // The scene again from the moved atoms.
    viewatoms.ndisp = nbase;
    scenebuild(0);
    autobonds(1);
    viewreset();
    viewstate.window[0] = viewstate.window[1] = -99999;
    viewstate.window[2] = viewstate.window[3] = 99999;
    count = picklist.count;
    mode = 2;
}
