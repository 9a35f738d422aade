// The structure picture: the drawing styles (fast lines, shaded sticks,
// ball and stick with its shaded discs), the depth bands, the cell edges and
// the restraint lines over them, and the polygon of the atom tools.
//
// Sections: colours and bands, fast style, stick style, ball and stick,
// viewredraw, polygon step, surface point.
//
// Shades: a base colour c (0 to 15) has its darkest shade at c + 16 and its
// lightest tint at c + 192 in the palette (the shade tables of palshades),
// so a change of the palette recolours the picture.

#include "viewer/scene.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "gui/winstart.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "gui/drawhelp.hpp"
#include "viewer/plottype.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRestraintColour = 14;

int shadow(int c) { return (c & 15) + 16; }
int tint(int c) { return (c & 15) + 192; }

bool hidesh(const Viewentry& e)
{
    return viewstate.hydrogens == 0 && e.label.size() >= 2 && e.label[0] == 'H' && e.label[1] == '(';
}

bool celledges() { return viewstate.celldraw > 0 && viewstate.cellsupp == 0; }

// Drawing order by depth over the entries shown (hidden ones keep their slots).
void depthsort() { posturn(kUnit3, 1); }

// World point of an entry after the perspective division, and its pixel.
void topixel(double x, double y, int& px, int& py)
{
    const int y2 = winstack.inner[winlevel][3];
    px = int(std::lround((x + plotxform.xoffset) * plotxform.xscale));
    py = int(y2 - plotxform.bottommargin - double(std::lround((y + plotxform.yoffset) * plotxform.yscale)));
}

// A filled quadrilateral along the bond from p to q (world units after the
// perspective division), half-widths wp at p and wq at q.
void stickquad(double px, double py, double qx, double qy, double wp, double wq, int border, int fill)
{
    const double dx = qx - px, dy = qy - py, len = std::hypot(dx, dy);
    if (len <= 0) return;
    const double nx = -dy / len, ny = dx / len;
    const double xs[4] = {px + nx * wp, qx + nx * wq, qx - nx * wq, px - nx * wp};
    const double ys[4] = {py + ny * wp, qy + ny * wq, qy - ny * wq, py - ny * wp};
    for (int k = 0; k < 4; ++k) topixel(xs[k], ys[k], graphx[std::size_t(k + 1)], graphy[std::size_t(k + 1)]);
    graphx[5] = graphx[1];
    graphy[5] = graphy[1];
    Graphs(5, kGopFilledPolygon, "", border, fill);
}

// Highlight spot up and to the right of the centre, clear of the centre
// pixel itself.
void highlight(const Viewentry& e, int colour)
{
    if (e.pr < 4) return;
    const int off = std::max(2, e.pr / 3);
    const int r = std::max(1, std::min(e.pr / 5, off - 2));
    disc(e.px + off / 2, e.py - off, r, colour, 1, colour);
}

// Style 5: nested 40-point discs from the darker rim to the lit spot, the
// light coming from (1, -1, 0.7) with y down the screen.
void shadeddisc(const Viewentry& e, int c)
{
    const double r = std::max(e.pr, 1);
    const Mat3 m = {{{1 / (r * r), 0, 0}, {0, 1 / (r * r), 0}, {0, 0, 1 / (r * r)}}};
    const double light[3] = {1, -1, 0.7};
    const double ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    const double hx = r * light[0] / ll, hy = r * light[1] / ll;
    const int colours[7] = {(c & 15) + 32, (c & 15) + 48, (c & 15) + 64, c & 15,
                            (c & 15) + 96, (c & 15) + 128, tint(c)};
    for (int t = 0; t < 7; ++t) {
        const double s = 1 - t / 7.5;
        const double cx = e.px + (1 - s) * hx, cy = e.py + (1 - s) * hy;
        for (int k = 0; k < 40; ++k) {
            const double a = 2 * 3.14159265358979 * k / 40;
            const Vec3 p = ellsurf({std::cos(a), std::sin(a), 0}, m);
            graphx[std::size_t(k + 1)] = int(std::lround(cx + s * p[0]));
            graphy[std::size_t(k + 1)] = int(std::lround(cy + s * p[1]));
        }
        Graphs(40, kGopFilledPolygon, "", colours[t], colours[t]);
    }
}

// Labels of the atoms in the stroke font, sized by the mean pixel radius.
void labels()
{
    if (viewstate.labels != 1) return;
    double sx = 0, sy = 0;
    labelsize(plotxform.atomradius, sx, sy);
    labelpass(sx, sy, viewcolour(11));
}

bool unnamed(const Viewentry& e) { return !e.label.empty() && e.label[0] == ' '; }

// ------------------------------------------------------------ fast style

void faststyle(int arg)
{
    std::vector<int> band;
    depthbands(band);
    for (int i = 1; i <= viewatoms.ndisp; ++i) viewatoms.at(i).drawn = 0;
    if (arg == 1) cleararea();
    auto colourof = [&](int i) {
        const Viewentry& e = viewatoms.at(i);
        return viewstate.depthshade == 1 && i <= viewatoms.ndisp ? band[std::size_t(i)] + 3 : e.colour;
    };

    std::vector<int> xa(1), ya(1), xb(1), yb(1), xc(1), yc(1), ca(1), cb(1);
    for (int k = 1; k <= bondtab.nbond; ++k) {
        const int h = std::abs(bondtab.h(k)), m = bondtab.m(k);
        if (h < 1 || m < 1 || h > viewatoms.npoints() || m > viewatoms.npoints()) continue;
        if (h > viewatoms.ndisp && !celledges()) continue;
        Viewentry& a = viewatoms.at(h);
        Viewentry& b = viewatoms.at(m);
        if (hidesh(a) || hidesh(b) || a.radius <= 0 || b.radius <= 0) continue;
        a.drawn = b.drawn = 1;
        xa.push_back(a.px);
        ya.push_back(a.py);
        xb.push_back((a.px + b.px) / 2);
        yb.push_back((a.py + b.py) / 2);
        xc.push_back(b.px);
        yc.push_back(b.py);
        ca.push_back(colourof(h));
        cb.push_back(colourof(m));
    }
    drawsegs(xa, ya, xb, yb, xc, yc, ca, cb, int(xa.size()) - 1);

    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (!e.drawn && e.radius > 0) disc(e.px, e.py, 1, colourof(i), 0, colourof(i));
    }
    labels();
}

// ---------------------------------------------- stick and ball-and-stick

// What the two shaded styles draw, back to front: every shown atom at its
// depth, and every bond and cell edge at the depth of its midpoint, so that
// a stick passes behind the atoms nearer than its middle and in front of
// those farther away. At equal depth a stick goes first.
struct Item {
    double z;
    int prio; // 0 stick or edge, 1 atom
    int a, b, k;
};

std::vector<Item> depthitems()
{
    std::vector<Item> items;
    const int n = viewatoms.ndisp;
    for (int i = 1; i <= n; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (e.radius > 0 && !hidesh(e)) items.push_back({e.pos[2], 1, i, 0, 0});
    }
    for (int k = 1; k <= bondtab.nbond; ++k) {
        const int h = std::abs(bondtab.h(k)), m = bondtab.m(k);
        if (h < 1 || m < 1 || h > viewatoms.npoints() || m > viewatoms.npoints()) continue;
        const Viewentry& a = viewatoms.at(h);
        const Viewentry& b = viewatoms.at(m);
        if (a.radius <= 0 || b.radius <= 0) continue;
        const bool edge = h > viewatoms.cellbase() && m > viewatoms.cellbase();
        if (edge ? !celledges() : (h > n || m > n || hidesh(a) || hidesh(b))) continue;
        items.push_back({(a.pos[2] + b.pos[2]) / 2, 0, h, m, k});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& p, const Item& q) { return p.z < q.z || (p.z == q.z && p.prio < q.prio); });
    return items;
}

void stickstyle(int arg)
{
    depthsort();
    if (arg == 1) cleararea();
    for (int i = 1; i <= viewatoms.npoints(); ++i) viewatoms.at(i).drawn = 0;
    const double hw = std::max(1.0, 0.35 * plotxform.atomradius) / plotxform.xscale; // world half-width
    const int c = viewcolour(10);

    for (const Item& it : depthitems()) {
        Viewentry& a = viewatoms.at(it.a);
        if (it.prio == 1) {
            if (unnamed(a)) {
                starmark(a.px, a.py, 4);
            } else {
                disc(a.px, a.py, a.pr, shadow(a.colour), 1, a.colour);
                highlight(a, tint(a.colour));
            }
            a.drawn = 1;
            continue;
        }
        Viewentry& b = viewatoms.at(it.b);
        const double fa = perspective(a.pos[2]), fb = perspective(b.pos[2]);
        if (it.a > viewatoms.cellbase()) {
            worldline(a.pos[0] / fa, a.pos[1] / fa, b.pos[0] / fb, b.pos[1] / fb, a.colour);
            continue;
        }
        // Narrower at the far end.
        const bool anear = a.pos[2] >= b.pos[2];
        const Viewentry& nr = anear ? a : b;
        const Viewentry& fr = anear ? b : a;
        const double fn = perspective(nr.pos[2]);
        // The stick leaves the far atom where its axis meets the sphere, so
        // that the far atom's middle stays in view.
        Vec3 u = {nr.pos[0] - fr.pos[0], nr.pos[1] - fr.pos[1], nr.pos[2] - fr.pos[2]};
        const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double r = len > fr.radius ? fr.radius / len : 0;
        const Vec3 exit = {fr.pos[0] + r * u[0], fr.pos[1] + r * u[1], fr.pos[2] + r * u[2]};
        const double fe = perspective(exit[2]);
        stickquad(nr.pos[0] / fn, nr.pos[1] / fn, exit[0] / fe, exit[1] / fe, hw / fn,
                  hw / fn * (0.8 * (fn / fe) + 0.2), shadow(c), c);
    }
    labels();
}

void ballstyle(int arg)
{
    const int style = viewstate.style;
    depthsort();
    // Stick radius from the mean drawing radius of the shown atoms.
    double sum = 0;
    int count = 0;
    for (int i = 1; i <= viewatoms.ndisp; ++i)
        if (viewatoms.at(i).radius > 0) {
            sum += viewatoms.at(i).radius;
            ++count;
        }
    const double f = count > 0 ? sum / count : 0;
    const double stick = (f <= 0.05 ? 0.035 : f >= 0.4 ? 0.08 : f * 0.12857142 + 0.028571429) * stickfactor();
    if (arg == 1) cleararea();
    const int c = viewcolour(10);

    for (const Item& it : depthitems()) {
        Viewentry& a = viewatoms.at(it.a);
        if (it.prio == 1) {
            a.drawn = 1;
            if (unnamed(a)) {
                starmark(a.px, a.py, a.pr);
                continue;
            }
            if (style >= 6 && hasellipsoid(it.a)) {
                ellatom(it.a);
                continue;
            }
            const bool outline = style == 4 || style == 6;
            disc(a.px + 2, a.py + 2, a.pr, shadow(a.colour), outline ? 0 : 1, shadow(a.colour));
            if (style == 5) shadeddisc(a, a.colour);
            else if (outline) disc(a.px, a.py, a.pr, a.colour, 0, a.colour);
            else disc(a.px, a.py, a.pr, shadow(a.colour), 1, a.colour);
            if (style != 6) highlight(a, tint(a.colour));
            a.drawn = 1;
            continue;
        }
        Viewentry& b = viewatoms.at(it.b);
        const double fa = perspective(a.pos[2]), fb = perspective(b.pos[2]);
        const double ax = a.pos[0] / fa, ay = a.pos[1] / fa, bx = b.pos[0] / fb, by = b.pos[1] / fb;
        if (it.a > viewatoms.cellbase()) {
            worldline(ax, ay, bx, by, a.colour);
            continue;
        }
        // From sphere surface to sphere surface; the style marks the bond
        // drawn by negating its first atom.
        bondtab.h(it.k) = -bondtab.h(it.k);
        const double len = std::hypot(bx - ax, by - ay), ra = a.radius / fa, rb = b.radius / fb;
        if (len <= ra + rb) continue;
        const double ux = (bx - ax) / len, uy = (by - ay) / len;
        double x1 = ax + ux * ra, y1 = ay + uy * ra, x2 = bx - ux * rb, y2 = by - uy * rb;
        // Style 6: the ends move onto the ellipsoid surfaces.
        if (style == 6) {
            if (a.pos[2] >= b.pos[2]) ellbond(it.b, it.a, fb, fa, x1, y1, x2, y2);
            else ellbond(it.a, it.b, fa, fb, x2, y2, x1, y1);
        }
        stickquad(x1, y1, x2, y2, stick / fa, stick / fb, shadow(c), c);
    }
    labels();
}

void restraintlines()
{
    depthsort();
    for (int r = 0; r < restrtab.count; ++r) {
        const auto& rec = restrtab.rec[std::size_t(r)];
        const int kind = int(std::lround(rec[0])) % 100;
        const int natoms = kind == 1 ? 2 : kind == 2 ? 3 : 0;
        if (natoms == 0) continue;
        int at[3] = {};
        bool shown = true;
        for (int k = 0; k < natoms; ++k) {
            at[k] = int(std::lround(rec[std::size_t(3 + k)]));
            shown = shown && at[k] >= 1 && at[k] <= viewatoms.ndisp && viewatoms.at(at[k]).radius > 0;
        }
        if (!shown) continue;
        for (int k = 0; k + 1 < natoms; ++k) {
            const Viewentry& a = viewatoms.at(at[k]);
            const Viewentry& b = viewatoms.at(at[k + 1]);
            drawline(a.px, a.py, b.px, b.py, kRestraintColour);
        }
    }
}

} // namespace

// ------------------------------------------------------ colours and bands

int viewcolour(int item)
{
    // Drawing items 1 to 13 of the viewer: species 1 to 8, ghost atoms,
    // bonds, labels, cell edges, highlights.
    return item >= 1 && item <= 13 ? plotcolours[std::size_t(item)] : 4;
}

void depthbands(std::vector<int>& band)
{
    band.assign(std::size_t(viewatoms.npoints() + 1), 1);
    double zmin = 9.0e33, zmax = -9.0e33;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (e.radius <= 0) continue;
        zmin = std::min(zmin, e.pos[2]);
        zmax = std::max(zmax, e.pos[2]);
    }
    // A flat picture (all Z equal) is one band.
    if (zmax - zmin < 1e-9) return;
    const double low = zmin - 0.01, width = (zmax + 0.01 - low) / 12;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const double b = (viewatoms.at(i).pos[2] - low) / width + 1;
        band[std::size_t(i)] = std::clamp(int(b), 1, 12);
    }
}

// ------------------------------------------------------------ viewredraw

void viewredraw(int zoommode, int& status)
{
    const int style = viewstate.style;
    // The picture belongs to level 1 and keeps its colours while a button
    // row or the step dialog is open over it.
    const int scheme = curscheme;
    curscheme = winstack.scheme[1] > 0 ? winstack.scheme[1] : 1;
    if (style != 1) drawtarget(1);
    const int* in = winstack.inner[winlevel];
    setclip(in[0], in[1], in[2], in[3]);
    viewzoom(zoommode);
    viewproj();

    if (style == 1) {
        faststyle(1);
    } else if (style == 2) {
        stickstyle(1);
    } else if (style != 7) {
        for (int i = 1; i <= viewatoms.npoints(); ++i) viewatoms.at(i).drawn = 0;
        ballstyle(1);
        for (int k = 1; k <= bondtab.nbond; ++k) bondtab.h(k) = std::abs(bondtab.h(k));
        for (int i = 1; i <= viewatoms.npoints(); ++i) viewatoms.at(i).drawn = 0;
    }

    status = 0;
    if (viewstate.restraints != 0 && progmode % 10 != 1) restraintlines();
    if (viewstate.distance != 60.06) triad();

    setclip(0, 0, graphwin.width, graphwin.height);
    if (style != 1) drawtarget(0);
    curscheme = scheme;
}

// ---------------------------------------------------------- polygon step

void polystep(int x, int y, int& count, int& lastx, int& lasty, int& mode)
{
    Viewpolygon& p = viewpolygon;
    if (mode == 0) {
        if (count + 3 >= int(p.x.size())) return;
        ++count;
        p.x[std::size_t(count)] = x;
        p.y[std::size_t(count)] = y;
        const int colour = winscheme[std::size_t(curscheme)][1];
        if (count == 1) drawline(x, y, x, y, colour);
        else drawline(lastx, lasty, x, y, colour);
        lastx = x;
        lasty = y;
    } else if (count >= 3) {
        p.x[std::size_t(count + 1)] = p.x[1];
        p.y[std::size_t(count + 1)] = p.y[1];
        p.x[std::size_t(count + 2)] = -1;
        p.y[std::size_t(count + 2)] = -1;
    } else {
        int result = 0;
        msgbox("WARNING !", "No polygon !!!!", 0, result);
        mode = -1;
    }
    p.count = count;
}

// --------------------------------------------------------- surface point

Vec3 ellsurf(const Vec3& u, const Mat3& m)
{
    const double len = std::max(std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), 0.0001);
    const Vec3 v = {u[0] / len, u[1] / len, u[2] / len};
    const Vec3 mv = matvec(m, v);
    const double q = std::max(v[0] * mv[0] + v[1] * mv[1] + v[2] * mv[2], 0.0001);
    const double s = std::sqrt(q);
    return {v[0] / s, v[1] / s, v[2] / s};
}
