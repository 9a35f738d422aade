// Preferred views of the structure (principal axes, cell axes, the plane of
// picked atoms) with the Orientation command and its two pages, and the
// idealisation of a six-membered ring into a regular hexagon.

#include "viewer/molstore.hpp"

#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/inset.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/codes.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "gui/valuedlg.hpp"
#include "store/coords.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewtools.hpp"
#include "viewer/viewproj.hpp"

#include <algorithm>
#include <array>
#include <cmath>

// ------------------------------------------------------------ orientation

void orientpreset(int code, int arg)
{
    if (code < 1 || code > 7) return;
    const int n = viewatoms.ndisp;
    // Code 7: only the picked atoms count for the principal axes.
    std::vector<std::pair<int, double>> aside;
    if (code == 7) {
        for (int i = 1; i <= n; ++i) {
            bool picked = false;
            for (int k = 1; k <= picklist.count && !picked; ++k) picked = picklist.atom[std::size_t(k)] == i;
            if (picked) continue;
            aside.emplace_back(i, viewatoms.at(i).radius);
            viewatoms.at(i).radius -= 100;
        }
    }
    auto putback = [&] {
        for (const auto& [i, r] : aside) viewatoms.at(i).radius = r;
    };
    const int c = code == 7 ? 1 : code;
    Vec3 dir{};
    if (c <= 3) {
        int count = 0;
        princaxes(count, 1);
        if (count == 0) {
            putback();
            return;
        }
        for (int k = 0; k < 3; ++k) dir[std::size_t(k)] = principal.vectors[std::size_t(k)][std::size_t(c - 1)];
    } else {
        if (viewatoms.ncell < 4) return;
        const Vec3& end = viewatoms.at(viewatoms.cellbase() + c - 3).pos;
        const Vec3& origin = viewatoms.at(viewatoms.cellbase() + 4).pos;
        for (int k = 0; k < 3; ++k) dir[std::size_t(k)] = end[std::size_t(k)] - origin[std::size_t(k)];
    }
    putback();
    orientangle(dir[0], dir[1], dir[2]);
    Mat3 view = kUnit3;
    autoorient(view, arg, code);
}

namespace {

// The two pages of Orientation, written into the menu tree as items 232 to
// 243 (free while the viewer runs). A button comes back as its place in the
// row: the views first (codes 1 to 3 and 4 to 7 of orientpreset), then the
// turn to the other page and Done.
enum Orientmenu : int { kOrientAxes = 7, kOrientCell = 8 };
constexpr int kAxesViews = 3, kAxesNext = 4, kAxesDone = 5;
constexpr int kCellViews = 4, kCellBack = 5, kCellDone = 6;
constexpr int kPlaneCode = 7; // the plane of picked atoms

struct Page {
    int menu;
    int first;
    std::vector<const char*> labels;
};
const Page kPages[] = {
    {kOrientAxes, 232, {"Princ. 1", "Princ. 2", "Princ. 3", "Next", "Done"}},
    {kOrientCell, 238, {"Along a", "Along b", "Along c", "Plane", "Back", "Done"}},
};

} // namespace

void orientmenus()
{
    for (const Page& p : kPages) putmenu(p.menu, p.first, p.labels, 70, true);
}

namespace {

// The plane of at least three picked atoms; false, with the picks' marks
// gone, when fewer were picked or the picking was cancelled.
bool pickplane()
{
    bool ok = pickuntil("Click on wanted atom(s) ...", 1);
    if (ok && picklist.count < 3) {
        int result = 0;
        msgbox("WARNING !", "At least three atoms must be selected!", 0, result);
        ok = false;
    }
    if (ok) return true;
    picklist.count = 0;
    int st = 0;
    curscheme = winstack.scheme[1];
    viewredraw(0, st);
    return false;
}

// The view of a button of the page: its code for orientpreset, 0 for none.
int viewcode(int page, int button)
{
    if (page == kOrientAxes) return button >= 1 && button <= kAxesViews ? button : 0;
    return button >= 1 && button <= kCellViews ? button + kAxesViews : 0;
}

// A button of a page of Orientation: the view it names, the other page or
// the end.
Toolgo orientbutton(int page, int button)
{
    if (button == (page == kOrientAxes ? kAxesDone : kCellDone)) return Toolgo::done;
    if (button == (page == kOrientAxes ? kAxesNext : kCellBack)) return Toolgo::turn;
    const int code = viewcode(page, button);
    if (code == 0) return Toolgo::next;
    picklist.count = 0;
    if (code == kPlaneCode && !pickplane()) return Toolgo::next;
    orientpreset(code, 0);
    picklist.count = 0;
    viewfit();
    int st = 0;
    curscheme = winstack.scheme[1];
    viewredraw(1, st);
    keepview(1);
    return Toolgo::next;
}

} // namespace

void orientcommand(Mat3&, int&) { twopages(kOrientAxes, kOrientCell, orientbutton); }

// ---------------------------------------------------------------- ring fit

namespace {

using Ring = std::array<Vec3, 6>;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// One pass of the idealisation on the six positions p (p[0] the first
// pick), with g their centroid and normal the normal of their best plane:
// the centre C lies at the distance side from p[0] towards g, and p[0] - C
// turned by 60 degrees about the normal five times gives the other corners;
// each goes to the atom not yet placed that lies nearest to it (the first
// of the list on ties). A ring whose first atom is its centroid stays.
void hexagon(Ring& p, const Vec3& g, const Vec3& normal, double side)
{
    const Vec3 d = sub(g, p[0]);
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0) return;
    Vec3 c{};
    for (int k = 0; k < 3; ++k) c[std::size_t(k)] = p[0][std::size_t(k)] + d[std::size_t(k)] * side / len;

    // The turn by 60 degrees about the normal, from the rotation builder; its
    // parameters are the viewer's and come back as they were.
    const double angle = viewstate.angle, axis = viewstate.axis, vecno = viewstate.vecno;
    const Vec3 vec1 = viewstate.rvec[0];
    viewstate.angle = 60;
    viewstate.axis = 4;
    viewstate.vecno = 1;
    viewstate.rvec[0] = normal;
    Mat3 r = kUnit3;
    rotmatrix(r);
    viewstate.angle = angle;
    viewstate.axis = axis;
    viewstate.vecno = vecno;
    viewstate.rvec[0] = vec1;

    Vec3 q = sub(p[0], c);
    std::array<bool, 6> placed{true, false, false, false, false, false};
    for (int step = 1; step <= 5; ++step) {
        q = matvec(r, q);
        int best = -1;
        double bestd = 9999.0;
        for (int j = 1; j < 6; ++j) {
            if (placed[std::size_t(j)]) continue;
            const Vec3 w = sub(sub(p[std::size_t(j)], c), q);
            const double d2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
            if (best < 0 || d2 < bestd) {
                best = j;
                bestd = d2;
            }
        }
        placed[std::size_t(best)] = true;
        for (int k = 0; k < 3; ++k) p[std::size_t(best)][std::size_t(k)] = c[std::size_t(k)] + q[std::size_t(k)];
    }
}

} // namespace

void ringplace(const std::vector<int>& list, double side)
{
    if (list.size() != 6) return;
    int count = 0;
    princaxes(count, 1); // the positions come back centred on the ring
    if (count != 6) return;
    const Vec3 g = principal.centroid;
    for (int i = 1; i <= viewatoms.npoints(); ++i)
        for (int k = 0; k < 3; ++k) viewatoms.at(i).pos[std::size_t(k)] += g[std::size_t(k)];
    const Vec3 normal = {principal.vectors[0][0], principal.vectors[1][0], principal.vectors[2][0]};
    Ring p{};
    for (std::size_t j = 0; j < 6; ++j) p[j] = viewatoms.at(list[j]).pos;
    hexagon(p, g, normal, side);
    for (std::size_t j = 0; j < 6; ++j) viewatoms.at(list[j]).pos = p[j];
}

void ringplacefrac(const std::vector<int>& list, double side)
{
    if (list.size() != 6) return;
    Ring p{};
    Vec3 g{};
    for (std::size_t j = 0; j < 6; ++j) {
        const int a = list[j];
        p[j] = matvec(orthmat.o, {atomtab.par(a, 1), atomtab.par(a, 2), atomtab.par(a, 3)});
        for (int k = 0; k < 3; ++k) g[std::size_t(k)] += p[j][std::size_t(k)] / 6;
    }
    // The normal: the axis of least spread of the six about their centroid.
    Mat3 s{};
    for (const Vec3& q : p) {
        const Vec3 w = sub(q, g);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s[std::size_t(r)][std::size_t(c)] += w[std::size_t(r)] * w[std::size_t(c)];
    }
    Vec3 values{};
    Mat3 vectors = kUnit3;
    int status = 0;
    jacobi(s, values, vectors, status);
    int least = 0;
    for (int k = 1; k < 3; ++k)
        if (values[std::size_t(k)] < values[std::size_t(least)]) least = k;
    const Vec3 normal = {vectors[0][std::size_t(least)], vectors[1][std::size_t(least)], vectors[2][std::size_t(least)]};
    hexagon(p, g, normal, side);
    for (std::size_t j = 0; j < 6; ++j) {
        const Vec3 f = matvec(orthmat.d, p[j]);
        for (int k = 0; k < 3; ++k) atomtab.par(list[j], k + 1) = f[std::size_t(k)];
    }
}

void ringfit()
{
    // Six picks of six different atoms of the phase.
    std::vector<int> shown, atoms;
    for (int k = 1; k <= picklist.count; ++k) {
        const int e = picklist.atom[std::size_t(k)];
        shown.push_back(e);
        atoms.push_back(e >= 1 && e <= viewatoms.ndisp ? viewatoms.at(e).base : 0);
    }
    bool good = shown.size() == 6;
    for (std::size_t j = 0; j < atoms.size() && good; ++j) {
        good = atoms[j] >= 1 && atoms[j] <= atomtab.natoms;
        for (std::size_t i = 0; i < j && good; ++i) good = atoms[i] != atoms[j];
    }
    // The records of the six atoms must form the ring on view (picks of
    // copies made by other operators than a lattice translation do not):
    // the same distances between every two of them.
    for (std::size_t j = 0; j < atoms.size() && good; ++j) {
        const Vec3 fj = {atomtab.par(atoms[j], 1), atomtab.par(atoms[j], 2), atomtab.par(atoms[j], 3)};
        for (std::size_t i = 0; i < j && good; ++i) {
            const Vec3 fi = {atomtab.par(atoms[i], 1), atomtab.par(atoms[i], 2), atomtab.par(atoms[i], 3)};
            const Vec3 w = matvec(orthmat.o, sub(fj, fi));
            const Vec3 v = sub(viewatoms.at(shown[j]).pos, viewatoms.at(shown[i]).pos);
            const double dw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            const double dv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            good = std::fabs(dw - dv) < 1e-3;
        }
    }
    if (!good) {
        statustext(" Sorry ....   Wrong selection !", 35);
        return;
    }

    // The side: 1.3 to 1.6 angstrom on slot 2, from 1.39.
    const int savedslot = scrollstate.hslot;
    Scrollslot& slot = bondslot(2);
    const int b = winstack.border[1] > 0 ? winstack.border[1] : 5;
    const int t = winstack.titleheight[1] > 0 ? winstack.titleheight[1] : 20;
    int result = 0;
    emptyhook(0);
    do {
        result = 0;
        valuedialog(150, 150, 400, t + 5 * lineheight + 2 * b + 150, "Set expected bond length ...", "Bond length:", result);
    } while (result == 0);
    emptyhook(1);
    scrollstate.hslot = savedslot;
    if (result == 2) return;
    const double side = std::round(slot.value * 1000) / 1000;

    // Every other atom set aside for the principal axes of the six, and its
    // radius put back as it was afterwards.
    std::vector<std::pair<int, double>> aside;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        if (std::find(shown.begin(), shown.end(), i) != shown.end()) continue;
        aside.emplace_back(i, viewatoms.at(i).radius);
        viewatoms.at(i).radius -= 1000;
    }
    ringplace(shown, side);
    ringplace(shown, side);
    ringplacefrac(atoms, side);
    ringplacefrac(atoms, side);
    for (const auto& [i, r] : aside) viewatoms.at(i).radius = r;
}
