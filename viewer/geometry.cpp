// Distances, bond angles and torsion angles of picked atoms, the Geometry
// command that runs them, and the peak-height chart of the Information row.
//
// Sections: helpers, distances, angles, height chart, command.

#include "viewer/geometry.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/statusline.hpp"
#include "plot/patplot.hpp"
#include "store/coords.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewtools.hpp"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------- helpers

void beep() { gbeep(100, 100); }

double dist(const Vec3& p, const Vec3& q)
{
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 minus(const Vec3& p, const Vec3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
double dot(const Vec3& p, const Vec3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
Vec3 cross(const Vec3& p, const Vec3& q)
{
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
double norm(const Vec3& p) { return std::sqrt(dot(p, p)); }

std::string trimmed(const std::string& s)
{
    const std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string(" ") : s.substr(0, n + 1);
}

// A label as the measurements show it: without parentheses, trimmed.
std::string shortlabel(int entry)
{
    const std::string l = noparens(viewatoms.at(entry).label);
    return l.empty() ? std::string(" ") : l;
}

const Vec3& pos(int entry) { return viewatoms.at(entry).pos; }
// k counts picks from 1 and indexes picklist.atom directly, so element 0 is not read here. The
// count is not checked; the measuring functions test picklist.count before they call this.
int pick(int k) { return picklist.atom[std::size_t(k)]; }

// The status text, shown at once.
void show(const std::string& text, int length = 0)
{
    statustext(text, length);
    statprompt();
}

// The displayed set, its bonds and the view, as a measurement found them.
struct Sceneshot {
    // The member initialisers copy the four globals when the object is made, so it has to be
    // constructed before anything changes them. No destructor puts them back: restore() must be
    // called, and a return between the two would leave the changed scene in place.
    Viewatoms atoms = viewatoms;
    Bondtab bonds = bondtab;
    Viewsym sym = viewsym;
    Viewstate state = viewstate;
    void restore() const
    {
        viewatoms = atoms;
        bondtab = bonds;
        viewsym = sym;
        viewstate = state;
    }
};

} // namespace

// -------------------------------------------------------------- distances

std::vector<Neighbour> neighbours(int a)
{
    std::vector<Neighbour> list;
    const Viewentry& ea = viewatoms.at(a);
    // Entry 0 means none found yet. The nearest entry is tracked whether or not it passes the
    // cutoff, so the fallback after the loop needs no second pass.
    Neighbour nearest{99999.9, 0};
    for (int j = 1; j <= viewatoms.ndisp; ++j) {
        if (j == a) continue;
        const Viewentry& e = viewatoms.at(j);
        if (std::fabs(e.radius) >= 5.0) continue;
        // A hidden entry has a negative radius, so the test below drops the sign. With drawing
        // radii 0.3 and 0.5 the limit is 1.5 * 3 * 0.8 = 3.6: an entry at 3.5 is listed, one at
        // 3.7 is not.
        const double d = dist(ea.pos, e.pos);
        // The drawing radius is a third of the species radius.
        if (d <= 1.5 * 3 * (std::fabs(e.radius) + std::fabs(ea.radius))) list.push_back({d, j});
        if (d < nearest.d) nearest = {d, j};
    }
    if (list.empty() && nearest.entry != 0) list.push_back(nearest);
    std::stable_sort(list.begin(), list.end(), [](const Neighbour& p, const Neighbour& q) { return p.d < q.d; });
    return list;
}

// Steps k through start..n and shows one neighbour each time round. With start 1 and n 3, control
// 1 at k = 1 goes to 3 and control 2 at k = 3 goes to 1. The row lives in an inner block, so it is
// destroyed before the closing prompt is shown.
void distbrowse(const std::vector<Neighbour>& list, int a, int start)
{
    const int n = int(list.size());
    if (n == 0) return;
    {
        const Toolrow row(17);
        int k = std::clamp(start, 1, n);
        for (;;) {
            const Neighbour& e = list[std::size_t(k - 1)];
            show(fmti(k, 3) + " /" + fmti(n, 3) + ") Dist. " + shortlabel(a) + "- " + shortlabel(e.entry) + "=" +
                 fmtf(e.d, 7, 4));
            int ctl = 0;
            for (;;) {
                int x = 0, y = 0;
                getevent(x, y, ctl);
                if (ctl >= 1 && ctl <= 3) break;
                beep();
            }
            if (ctl == 3) break;
            if (ctl == 1) k = k <= start ? n : k - 1;
            else k = k >= n ? start : k + 1;
        }
    }
    show("Click on wanted atom(s) ...", 27);
}

void distances(int start)
{
    if (picklist.count == 0) {
        show(" Sorry ....   no selection !", 35);
        return;
    }
    if (picklist.count == 2) {
        const int a = pick(1), b = pick(2);
        show(" Distance " + trimmed(viewatoms.at(a).label) + "- " + trimmed(viewatoms.at(b).label) + " = " +
             fmtf(dist(pos(a), pos(b)), 7, 4));
        return;
    }
    if (picklist.count != 1) return;

    // The neighbours come from the symmetry and translation copies within
    // the box as well; what was on view comes back afterwards, hidden
    // copies, bonds and the view window included.
    const Sceneshot shot;
    const int a0 = pick(1);
    // Copied by value, because the expansion below may rewrite the entries while e0 is still
    // needed to find the picked atom again.
    const Viewentry e0 = viewatoms.at(a0);
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    // Base atoms come first and keep their numbers, but a picked copy may have another number
    // after the expansion. It is matched by its base atom and by fractional coordinates within
    // 1e-4, a distance in cell fractions, not angstrom. If no copy matches, the base atom itself
    // stands in.
    int a = a0 <= nbase ? a0 : 0;
    for (int i = nbase + 1; i <= viewatoms.ndisp && a == 0; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (e.base == e0.base && dist(e.frac, e0.frac) < 1e-4) a = i;
    }
    if (a == 0) a = e0.base;
    const std::vector<Neighbour> list = neighbours(a);
    if (list.empty()) show(" No neighbour found !");
    else distbrowse(list, a, start);
    // Has to follow the browsing, since distbrowse() looks up labels by the entry numbers of the
    // expanded scene.
    shot.restore();
}

// ----------------------------------------------------------------- angles

double bondangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // Both vectors start at the apex b. For a = (1,0,0), b at the origin and c = (0,1,0) the dot
    // product is 0, which gives acos(0) = 90 degrees.
    const Vec3 u = minus(a, b), w = minus(c, b);
    const double nu = norm(u), nw = norm(w);
    if (nu == 0 || nw == 0) return 0;
    // Rounding can push the quotient for collinear atoms just past 1 or -1, where acos gives NaN.
    const double cosine = std::clamp(dot(u, w) / (nu * nw), -1.0, 1.0);
    return std::acos(cosine) * 180 / viewstate.pi;
}

// Works from the normals c1 and c2 of the planes a-b-c and b-c-d: x goes with the cosine and y
// with the sine, both carrying the factor l1 * l2 * l2 * l3, which cancels in atan2. For a =
// (1,0,0), b = (0,0,0), c = (0,0,1), d = (0,1,1): c1 = (0,1,0), c2 = (-1,0,0), y = 1 and x = 0, so
// tau = 90.
bool torsionangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double& tau)
{
    tau = 0;
    const Vec3 b1 = minus(b, a), b2 = minus(c, b), b3 = minus(d, c);
    const Vec3 c1 = cross(b1, b2), c2 = cross(b2, b3);
    // The lengths make the collinearity limit relative. A bond of length zero makes both sides of
    // the test 0, and the <= then catches coincident atoms too.
    const double l1 = norm(b1), l2 = norm(b2), l3 = norm(b3);
    // A sine below 1e-9 counts as collinear.
    if (norm(c1) <= 1e-9 * l1 * l2 || norm(c2) <= 1e-9 * l2 * l3) return false;
    double y = l2 * dot(b1, c2);
    const double x = dot(c1, c2);
    // A zero sine of the torsion counts as positive: trans is +180.
    if (std::fabs(y) <= 1e-12 * l1 * l2 * l2 * l3) y = 0;
    // With y set to plain 0 and x negative, atan2 gives +pi; a tiny negative y would give nearly
    // -180 for the same trans shape.
    tau = std::atan2(y, x) * 180 / viewstate.pi;
    if (tau <= -180) tau = 180;
    return true;
}

namespace {

// An angle as F6.1, a tiny negative one shown as 0.0.
std::string angletext(double v) { return fmtf(std::fabs(v) < 0.05 ? 0.0 : v, 6, 1); }

} // namespace

void angle3()
{
    if (picklist.count != 3) return;
    const int a = pick(1), b = pick(2), c = pick(3);
    show(" Angle " + shortlabel(a) + "- " + shortlabel(b) + "- " + shortlabel(c) + " = " +
         angletext(bondangle(pos(a), pos(b), pos(c))));
}

void torsion()
{
    if (picklist.count < 4) return;
    const int a = pick(1), b = pick(2), c = pick(3), d = pick(4);
    double tau = 0;
    const bool defined = torsionangle(pos(a), pos(b), pos(c), pos(d), tau);
    show(" Torsion angle " + shortlabel(a) + "- " + shortlabel(b) + "- " + shortlabel(c) + "- " + shortlabel(d) +
         (defined ? " =" + angletext(tau) : std::string(" = undefined")));
}

// ----------------------------------------------------------- height chart

namespace {

// Dashes of 2 pixels every 5 from x1 to x2 at y.
void dotted(int x1, int x2, int y, int colour)
{
    for (int x = x1; x <= x2; x += 5) drawline(x, y, std::min(x + 1, x2), y, colour);
}

void chartrow(int x0, int x2, int top, int baseline, int colour)
{
    drawline(x0, baseline, x2, baseline, colour);
    for (int q = 1; q <= 3; ++q) dotted(x0, x2, baseline - int(std::lround(q * (baseline - top) / 4.0)), colour);
}

} // namespace

Chartlayout chartlayout(int x0, const int (&in)[4])
{
    Chartlayout c;
    std::vector<int> atoms;
    double hmax = -999;
    for (int i = 1; i <= nbase; ++i) {
        if (viewatoms.at(i).radius <= -10) continue;
        atoms.push_back(i);
        hmax = std::max(hmax, atomtab.par(i, 4));
    }
    if (std::fabs(hmax) < 0.0001) hmax = 1;
    const int n = int(atoms.size());
    // Must stay ahead of the division by the bar count. The layout returned is empty and has no
    // rows.
    if (n == 0) return c;

    const int width = std::max(in[2] - x0, 1);
    int perrow = n;
    int w = width / perrow;
    int top = in[1] + 10;
    int baseline = in[3] - 5;
    int half = 0;
    if (w < 10) {
        // Two rows; the first holds the odd bar, so that every bar stays
        // inside the window.
        perrow = (n + 1) / 2;
        w = width / perrow;
        // Top and baseline both move down by half for the second row, so the two spans are equal.
        // With in[1] = 0 and in[3] = 400, half is 170: the rows run from 10 to 170 and from 180 to
        // 340.
        half = (in[3] - in[1] - 60) / 2;
        baseline = in[1] + half;
    }
    c.pitch = w;
    // A bar takes three quarters of the pitch and stays narrower than it unless the pitch is 1 or
    // less. For 41 atoms in 300 pixels a pitch of 7 is too small; rows of 21 and 20 bars give
    // pitch 14 and bars 11 wide.
    int bw = int(std::lround(0.75 * w));
    if (bw >= w) bw = w - 1;
    bw = std::max(bw, 1);
    c.rows.push_back({top, baseline});
    int x = x0 + 1;
    for (int k = 0; k < n; ++k) {
        if (k == perrow) {
            x = x0 + 1;
            top += half;
            baseline += half;
            c.rows.push_back({top, baseline});
        }
        const int i = atoms[std::size_t(k)];
        const int span = baseline - top;
        int h = int(std::lround(std::fabs(atomtab.par(i, 4) / hmax) * span));
        // A height that rounds to 0 still gets a visible stub of 3 percent of the span, 5 pixels
        // for a span of 160.
        if (h < 1) h = std::max(int(std::lround(0.03 * span)), 1);
        c.bars.push_back({i, x, baseline - h, x + bw, baseline, viewatoms.at(i).colour});
        x += w;
    }
    return c;
}

void heightchart(int& ctl)
{
    const int lv = winlevel;
    const int(&in)[4] = winstack.inner[lv];
    statmsg.text = std::string(80, ' ');
    statmsg.count = 5;
    setclip(in[0], in[1], in[2], in[3]);
    waitflagoff();
    cleararea();
    const int x0 = int(std::lround(plotxform.leftmargin));
    const Chartlayout c = chartlayout(x0, in);
    const int line = wincolour(kBodyFore);
    for (const auto& r : c.rows) chartrow(x0, in[2], r[0], r[1], line);
    for (const Chartbar& b : c.bars) {
        const int px[5] = {b.x1, b.x2, b.x2, b.x1, b.x1};
        const int py[5] = {b.y2, b.y2, b.y1, b.y1, b.y2};
        for (int p = 0; p < 5; ++p) {
            graphx[std::size_t(p + 1)] = px[p];
            graphy[std::size_t(p + 1)] = py[p];
        }
        Graphs(5, kGopFilledPolygon, "", b.colour, b.colour);
    }
    setclip(0, 0, graphwin.width, graphwin.height);
    waitflagon();
    // A redraw event ends the chart just as a control does, and the caller finds it in ctl; other
    // events beep.
    for (;;) {
        int x = 0, y = 0;
        getevent(x, y, ctl);
        if (ctl >= 1 || ctl == kEvRedraw) return;
        beep();
    }
}

// ---------------------------------------------------------------- command

namespace {

constexpr int kGeomMenu = 11, kGeomFirst = 560;
const char* const kGeomCaps[4] = {"Distances", "Angles", "Torsions", "Done"};

void keep(int mode)
{
    const int* in = winstack.inner[1];
    keepimage(in[0], in[1], in[2], in[3], mode);
}


void warnpicks(int needed)
{
    int result = 0;
    msgbox("WARNING !",
           needed == 1 ? std::string("At least one atom must be selected!")
                       : "At least" + fmti(needed, 2) + " atoms must " + "be selected!",
           0, result);
}

// One tool of the row: 1 distances, 2 angles, 3 torsion angles.
void measure(int tool)
{
    // Distances need one pick but start by themselves at two: after one pick the user can still
    // add the second, or ask for the neighbour list with control 1 or Enter. Angles and torsions
    // start at their full 3 or 4.
    const int needed = tool == 1 ? 1 : tool + 1;
    const int automatic = tool == 1 ? 2 : needed; // picks that start the evaluation
    const std::string text = tool == 1 ? "Click on wanted atom(s) ..."
                             : tool == 2 ? "Click on three atoms ..."
                                         : "Click on four atoms ...";
    Toolrow row(tool == 1 ? 14 : 16);
    const int cancel = tool == 1 ? 2 : 1;
    picklist.count = 0;
    show(text);
    // The picks are cleared last, since the measuring functions read them; the next click then
    // starts a new measurement in the same row.
    auto evaluate = [&] {
        if (tool == 1) distances(1);
        else if (tool == 2) angle3();
        else torsion();
        keep(2); // the pick marks go
        statprompt();
        picklist.count = 0;
    };
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == 0) {
            if (dragstate.active != 0) continue;
            const int before = picklist.count;
            pickatom(x, y, 1);
            if (picklist.count == before) continue;
            statprompt();
            if (picklist.count == automatic) evaluate();
        } else if (ctl == kEvRedraw) {
            keep(2);
        } else if (tool == 1 && (ctl == 1 || ctl == kEvEnter)) {
            if (picklist.count < needed) warnpicks(needed);
            else evaluate();
        } else if (ctl == cancel || ctl == kEvEscape) {
            // Cancel in the middle of an angle's picks says why nothing
            // was measured.
            if (tool != 1 && picklist.count > 0) warnpicks(needed);
            picklist.count = 0;
            keep(2);
            return;
        }
    }
}

} // namespace

void geommenus()
{
    putmenu(kGeomMenu, kGeomFirst, kGeomCaps, 70, true);
}

void geomcommand(Mat3&, int&)
{
    keep(1);
    Toolrow row(kGeomMenu);
    Dragturn drag;
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == 0) {
            // A drag turns the view; a click without one beeps.
            if (!drag.follow(x, y)) beep();
            continue;
        }
        if (ctl == kEvRedraw) {
            keep(2);
            continue;
        }
        if (ctl == 4 || ctl == kEvEscape) return;
        if (ctl >= 1 && ctl <= 3) {
            statmsg.count = 0;
            // measure() runs its own event loop until its cancel control or Escape, after which
            // this loop goes on.
            measure(ctl);
        }
    }
}
