// Thermal ellipsoids: the radius factor of the probability, the check of a
// displacement tensor and its ellipsoid matrix, the transforms that carry
// an ellipsoid to a symmetry copy and into the view frame, and the drawing
// of an ellipsoid (outline, the visible halves of its principal sections,
// its principal half-axes) and of bond ends on the surfaces. All drawing is
// built from surface points; no angle is evaluated.
//
// Sections: set-up, transforms, bond ends, drawing.

#include "viewer/scene.hpp"

#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"

#include <algorithm>
#include <cmath>

namespace {

// 8 pi squared, the factor between a B value and a mean-square displacement U: B = 4 gives U = 4 /
// 78.957 = 0.0507.
constexpr double kEightPi2 = 78.95684;

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Mat3 transpose(const Mat3& a)
{
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    return t;
}

// The inverse of a symmetric positive definite matrix by cofactors.
Mat3 inverse(const Mat3& a, double det)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rows skip j and columns skip i, so the cofactor comes out already transposed; det
            // must not be zero.
            const int r0 = j == 0 ? 1 : 0, r1 = j == 2 ? 1 : 2;
            const int c0 = i == 0 ? 1 : 0, c1 = i == 2 ? 1 : 2;
            const double minor = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
            r[i][j] = ((i + j) % 2 == 0 ? minor : -minor) / det;
        }
    return r;
}

// The matrix of an entry's ellipsoid in the view frame.
Mat3 entrymatrix(int entry)
{
    const Viewentry& e = viewatoms.at(entry);
    Mat3 m = ellmat.m(e.base);
    // The operator acts in the unrotated Cartesian frame, so it must come before the view
    // rotation; operator 1 is taken as the identity.
    if (e.op != 1) tenssym(m, e.op);
    tensview(m);
    return m;
}

int pixx(double x) { return int(std::lround(x * plotxform.xscale)); }
int pixy(double y)
{
    const int y2 = winstack.inner[winlevel][3];
    return int(y2 - plotxform.bottommargin - double(std::lround(y * plotxform.yscale)));
}

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

} // namespace

// ----------------------------------------------------------------- set-up

double ellscale(double p)
{
    // The probability a 3D Gaussian holds within radius c rises steadily with c, so bisection
    // finds the root: p = 0.5 gives c of about 1.538. The clamp keeps the root inside the bracket
    // 0 to 10.
    p = std::clamp(p, 1e-6, 0.999);
    auto f = [](double c) { return std::erf(c / std::sqrt(2.0)) - std::sqrt(2 / 3.14159265358979) * c * std::exp(-c * c / 2); };
    double lo = 0, hi = 10;
    while (hi - lo > 1e-7) {
        const double mid = (lo + hi) / 2;
        (f(mid) < p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

double det3(const Mat3& m, int& flag)
{
    const double d = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The limit is absolute: an isotropic U of 0.005 gives 1.25e-7 and passes. The determinant is
    // returned either way.
    flag = std::fabs(d) < 1e-7 ? 0 : 1;
    return d;
}

void ellipsoid(int atom, Mat3& tensor, Vec3& radii, Mat3& axes, int& iso)
{
    iso = 0;
    // The eigenvalue search gets a copy, so a usable tensor goes back to the caller unchanged.
    Mat3 a = tensor;
    Vec3 values{};
    int status = 0;
    jacobi(a, values, axes, status);
    const bool usable = std::all_of(values.begin(), values.end(), [](double v) { return v > 1e-6; });
    if (!usable) {
        int result = 0;
        std::string label = atomtab.label(atom);
        label.erase(label.find_last_not_of(' ') + 1);
        msgbox("W A R N I N G ...", "Problems with anisotropic thermal parameters of atom " + label + ": set to isotropic.", 0,
               result);
        // The floor of 1e-4 keeps the replacement positive even when B is zero or negative.
        const double u = std::max(atomtab.b(atom) / kEightPi2, 1e-4);
        tensor = {{{u, 0, 0}, {0, u, 0}, {0, 0, u}}};
        values = {u, u, u};
        axes = kUnit3;
        iso = 1;
    }
    for (int k = 0; k < 3; ++k) radii[k] = std::sqrt(values[k]);
}

void ellset(int atom)
{
    if (atom < 1 || atom > Ellmat::kMax) return;
    // A reference: an isotropic replacement made by ellipsoid overwrites the stored tensor, and
    // the determinant and inverse below are then those of the replacement.
    Mat3& u = ellmat.u(atom);
    // Set before the early returns, so an atom left without an ellipsoid still has unit axes.
    ellmat.ax(atom) = kUnit3;
    // A tensor that stands for a B of zero or below: the atom keeps its
    // circle, without a message.
    if (viewbase.tensmark[std::size_t(atom - 1)] == 1 && atomtab.b(atom) <= 0) {
        ellmat.use[std::size_t(atom - 1)] = 0;
        return;
    }
    Vec3 radii{};
    Mat3 axes = kUnit3;
    int iso = 0;
    ellipsoid(atom, u, radii, axes, iso);
    if (iso == 1) viewbase.tensmark[std::size_t(atom - 1)] = 1;
    int flag = 0;
    const double det = det3(u, flag);
    if (flag == 0) {
        ellmat.use[std::size_t(atom - 1)] = 0;
        return;
    }
    // A point x lies on the surface when x.Mx = 1, with M the inverse of U over c squared. For an
    // isotropic U of 0.04 and c = 1.538, M is 10.57 and the radius 0.308, which is c times the
    // root of U.
    const double c = ellscale(viewstate.ellprob);
    Mat3 m = inverse(u, det);
    for (auto& row : m)
        for (double& x : row) x /= c * c;
    ellmat.m(atom) = m;
    ellmat.ax(atom) = viewbase.tensmark[std::size_t(atom - 1)] == 1 ? kUnit3 : axes;
    ellmat.use[std::size_t(atom - 1)] = 1;
}

// ------------------------------------------------------------- transforms

void tensview(Mat3& m)
{
    // The transpose can stand for the inverse here because the view matrix is a rotation.
    const Mat3 v = vieworient();
    m = matmul3(v, matmul3(m, transpose(v)));
}

namespace {
Mat3 symmat(int op)
{
    // The operator works on fractional coordinates, so d converts from Cartesian first and o
    // converts back. Its translation is left out because it moves a shape without turning it.
    const Mat3& r = viewsym.rot[std::clamp(op, 1, 48) - 1];
    return matmul3(orthmat.o, matmul3(r, orthmat.d));
}
} // namespace

void tenssym(Mat3& m, int op)
{
    const Mat3 a = symmat(op);
    m = matmul3(a, matmul3(m, transpose(a)));
}

void vecsym(Vec3& w, int op) { w = matvec(symmat(op), w); }

bool hasellipsoid(int entry)
{
    if (entry < 1 || entry > viewatoms.ndisp) return false;
    const int b = viewatoms.at(entry).base;
    if (b < 1 || b > std::min(atomtab.natoms, Ellmat::kMax)) return false;
    const int k = speciesof(atomtab.type(b));
    // Hydrogen gets no ellipsoid. The test of k comes first because it guards the table lookup.
    if (k < 1 || cellcont.e(k).atomicno == 1) return false;
    return ellmat.use[std::size_t(b - 1)] == 1;
}

// -------------------------------------------------------------- bond ends

void ellbond(int far, int near, double ffar, double fnear, double& x1, double& y1, double& x2, double& y2)
{
    const Vec3& pf = viewatoms.at(far).pos;
    const Vec3& pn = viewatoms.at(near).pos;
    // An end moves only if its atom has an ellipsoid; otherwise the caller's coordinates stay. The
    // direction joins the two centres after perspective division, and the surface point is divided
    // by its own atom's factor.
    if (hasellipsoid(far)) {
        const Vec3 d = {pn[0] / fnear - pf[0] / ffar, pn[1] / fnear - pf[1] / ffar, pn[2] / fnear - pf[2] / ffar};
        const Vec3 e = ellsurf(d, entrymatrix(far));
        x2 = (e[0] + pf[0]) / ffar;
        y2 = (e[1] + pf[1]) / ffar;
    }
    if (hasellipsoid(near)) {
        const Vec3 d = {pf[0] / ffar - pn[0] / fnear, pf[1] / ffar - pn[1] / fnear, pf[2] / ffar - pn[2] / fnear};
        const Vec3 e = ellsurf(d, entrymatrix(near));
        x1 = (e[0] + pn[0]) / fnear;
        y1 = (e[1] + pn[1]) / fnear;
    }
}

// ---------------------------------------------------------------- drawing

void ellring(int n, const std::vector<Vec3>& pts, double f, int entry, int mode)
{
    const Viewentry& e = viewatoms.at(entry);
    for (int k = 1; k <= n; ++k) {
        const Vec3& p = pts[std::size_t(k)];
        // The whole ring shares the factor f of the atom's centre, so depth within one ellipsoid
        // does not change its scale.
        graphx[std::size_t(k)] = pixx((e.pos[0] + p[0]) / f + plotxform.xoffset);
        graphy[std::size_t(k)] = pixy((e.pos[1] + p[1]) / f + plotxform.yoffset);
    }
    if (mode == 1) {
        const int back = winscheme[std::size_t(curscheme)][4];
        // The fill covers what was drawn beneath, so the outline has to follow it.
        Graphs(n, kGopFilledPolygon, "", back, back);
        Graphs(n, kGopPolygon, "", e.colour, e.colour);
    } else {
        Graphs(n, kGopPolyline, "", e.colour, e.colour);
    }
}

void ellhalf(const Vec3& axis, const Vec3& w, const Mat3& m, double f, int entry)
{
    std::vector<Vec3> ring(18);
    // s1 is perpendicular to both axis and w, so it lies in the section and on the outline; the
    // half therefore runs from outline to outline. s2 is conjugate to s1 in the same plane.
    const Vec3 s1 = ellsurf(cross(w, axis), m);
    Vec3 s2 = ellsurf(cross(axis, matvec(m, s1)), m);
    if (s2[2] <= 0) s2 = {-s2[0], -s2[1], -s2[2]};
    ring[1] = s1;
    ring[9] = s2;
    ring[17] = {-s1[0], -s1[1], -s1[2]};
    // The sum of two ring points aims midway between them, and ellsurf puts it on the surface.
    // Step 8 fills points 5 and 13, step 4 fills 3, 7, 11 and 15, step 2 the even ones.
    for (int s : {8, 4, 2})
        for (int a = 1; a <= 17 - s; a += s) ring[std::size_t(a + s / 2)] = ellsurf(add(ring[std::size_t(a)], ring[std::size_t(a + s)]), m);
    ellring(17, ring, f, entry, 2);
}

void ellatom(int entry)
{
    const Viewentry& e = viewatoms.at(entry);
    const double f = perspective(e.pos[2]);
    const Mat3 m = entrymatrix(entry);
    // The outline consists of the surface points p with w.p = 0, where the line of sight only
    // touches the ellipsoid.
    const Vec3 w = matvec(m, {0, 0, 1});
    const double w3 = std::fabs(w[2]) > 1e-12 ? w[2] : 1e-12;
    // The third component is solved from w.p = 0. For a sphere p1 points along (1, 1, 0) and p2
    // along (-1, 1, 0).
    const Vec3 p1 = ellsurf({1, 1, -(w[0] + w[1]) / w3}, m);
    const Vec3 p2 = ellsurf(cross(w, matvec(m, p1)), m);

    std::vector<Vec3> ring(34);
    ring[1] = p1;
    ring[9] = p2;
    ring[17] = {-p1[0], -p1[1], -p1[2]};
    ring[25] = {-p2[0], -p2[1], -p2[2]};
    for (int s : {8, 4, 2})
        for (int a = 1; a <= 33 - s; a += s) {
            // The ring closes on itself: 25 + 8 = 33 stands for point 1.
            const int b = a + s == 33 ? 1 : a + s;
            ring[std::size_t(a + s / 2)] = ellsurf(add(ring[std::size_t(a)], ring[std::size_t(b)]), m);
        }
    // Drawn before the sections and half-axes, which its fill would otherwise cover.
    ellring(32, ring, f, entry, 1);

    const Mat3& axes = ellmat.ax(e.base);
    const Mat3 v = vieworient();
    for (int k = 0; k < 3; ++k) {
        Vec3 a = {axes[0][k], axes[1][k], axes[2][k]};
        // Operator, then view, as in entrymatrix, so the axes stay aligned with m.
        if (e.op != 1) vecsym(a, e.op);
        a = matvec(v, a);
        Vec3 end = ellsurf(a, m);
        ellhalf(a, w, m, f, entry);
        // The opposite end faces the viewer; z keeps its sign because only x and y are used from
        // here on.
        if (end[2] <= 0) {
            end[0] = -end[0];
            end[1] = -end[1];
        }
        drawline(e.px, e.py, pixx((end[0] + e.pos[0]) / f + plotxform.xoffset),
                 pixy((end[1] + e.pos[1]) / f + plotxform.yoffset), e.colour);
    }
}
