// The viewer's set-up: the cell and its two orthogonalisation matrices, the
// principal axes of the atoms (centroid, scatter matrix, Jacobi
// eigen-decomposition), the bond tables built from distances or from the
// user's list, and list 31 of the restraints.
//
// Sections: cell, principal axes, orientation preset, bonds, list 31.

#include "viewer/scene.hpp"

#include "base/cmdfile.hpp"
#include "gui/clearbody.hpp"
#include "gui/gwin.hpp"
#include "store/bsfile.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/sitesym.hpp"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------- cell

void orthsetup()
{
    viewtitle = jobtitle;
    viewtitle.resize(80, ' ');
    for (int k = 0; k < 3; ++k) {
        // A requested margin above 0.5 is lowered in place: 0.8 becomes 0.5 here and stays 0.5 for
        // later set-ups, while smaller values pass unchanged.
        viewbox.reqmargin[k] = std::min(viewbox.reqmargin[k], 0.5);
        viewbox.margin[k] = viewbox.reqmargin[k];
        viewbox.cellmode[k] = 1;
    }

    // The cell of the phase whose symmetry sitesyminit loaded; viewcell
    // keeps degrees, the radians live here only.
    for (int i = 0; i < 6; ++i) viewcell.cell[i] = specsym.cell[i];
    const double a = viewcell.cell[0], b = viewcell.cell[1], c = viewcell.cell[2];
    const double rad = 0.017453292;
    const double al = viewcell.cell[3] * rad, be = viewcell.cell[4] * rad, ga = viewcell.cell[5] * rad;
    const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
    const double sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);

    // Rounding can push these quotients just past 1 in size, where acos returns NaN; the clamp
    // prevents that.
    viewcell.cosrecip[0] = std::clamp((cb * cg - ca) / (sb * sg), -1.0, 1.0);
    viewcell.cosrecip[1] = std::clamp((ca * cg - cb) / (sa * sg), -1.0, 1.0);
    viewcell.cosrecip[2] = std::clamp((ca * cb - cg) / (sa * sb), -1.0, 1.0);
    for (int k = 0; k < 3; ++k) viewcell.recipangle[k] = std::acos(viewcell.cosrecip[k]);

    viewcell.volume = a * b * c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    viewcell.recip[0] = b * c * sa / viewcell.volume;
    viewcell.recip[1] = a * c * sb / viewcell.volume;
    viewcell.recip[2] = a * b * sg / viewcell.volume;

    // c along Z, a in the X-Z plane.
    const double sgs = std::sin(viewcell.recipangle[2]);
    // The columns of O are the cell vectors a, b and c in Cartesian angstrom. With a = 10 and beta
    // = 120 degrees, the first column is (8.66, 0, -5), which still has length 10.
    Mat3& o = orthmat.o;
    o = {{{a * sb, -b * sa * viewcell.cosrecip[2], 0},
          {0, b * sa * sgs, 0},
          {a * cb, b * ca, c}}};
    // The order matters: invorth reads the O just stored, and scenebuild places atoms and cell
    // points with O and the cell modes reset above.
    invorth();
    scenebuild(1);
}

// --------------------------------------------------------- principal axes

Vec3 matvec(const Mat3& m, const Vec3& v)
{
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

namespace {

// The position of atom i of the chosen source.
Vec3 sourcepos(int source, int i)
{
    if (source == 1) return viewatoms.at(i).pos;
    return {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
}

} // namespace

// Works in two passes: the first finds the centroid of the entries with positive radius, the
// second sums coordinate products after the shift. The positions are moved in place, in viewatoms
// for source 1 and in atomtab otherwise, so the caller's coordinates change.
void scatter(int& count, int source)
{
    Vec3 sum{};
    count = 0;
    const int n = source == 1 ? viewatoms.ndisp : atomtab.natoms;
    for (int i = 1; i <= n; ++i) {
        // The radius comes from viewatoms for either source, so with atomtab positions entry i
        // must still be base atom i, as scenebuild lays them out.
        if (viewatoms.at(i).radius <= 0) continue;
        const Vec3 p = sourcepos(source, i);
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
        ++count;
    }
    // With nothing to count, the division is avoided, no position moves and principal keeps its
    // earlier contents.
    if (count == 0) return;
    for (int k = 0; k < 3; ++k) principal.centroid[k] = sum[k] / count;
    const Vec3 g = principal.centroid;

    if (source == 1) {
        // Peaks and cell points move with the atoms, so the outline stays
        // on the structure.
        for (int i = 1; i <= viewatoms.npoints(); ++i)
            for (int k = 0; k < 3; ++k) viewatoms.at(i).pos[k] -= g[k];
    } else {
        for (int i = 1; i <= atomtab.natoms; ++i)
            for (int k = 0; k < 3; ++k) atomtab.par(i, k + 1) -= g[k];
    }

    // The positions are already relative to the centroid, so plain products suffice: x values 1
    // and 3 have become -1 and 1 and give s[0][0] = 2.
    Mat3 s{};
    for (int i = 1; i <= n; ++i) {
        if (viewatoms.at(i).radius <= 0) continue;
        const Vec3 p = sourcepos(source, i);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s[r][c] += p[r] * p[c];
    }
    principal.scatter = s;
}

// Cyclic Jacobi for a symmetric 3 x 3 matrix. It overwrites a, leaves the eigenvalues unsorted,
// and puts the eigenvector of values[k] in column k of vectors. Status is 1 on convergence and 0
// when 50 sweeps run out.
void jacobi(Mat3& a, Vec3& values, Mat3& vectors, int& status)
{
    vectors = kUnit3;
    status = 0;
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    double sprev = 0;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        for (const auto& pq : pairs) {
            const int p = pq[0], q = pq[1];
            const double d = a[p][p] - a[q][q];
            double c = 0, s = 0;
            // Equal diagonal terms would divide by zero below; a turn of 45 degrees cancels the
            // off-diagonal term whatever its sign.
            if (std::fabs(d) <= 1e-11) {
                c = s = 0.70710677;
            } else {
                if (std::fabs(a[p][q]) <= 1e-11) continue;
                // t / r and |d| / r are the sine and cosine of twice the turning angle. For
                // diagonal terms 3 and 0 with 2 between them, d = 3, t = 4, r = 5, c = 0.894 and s
                // = 0.447, giving eigenvalues 4 and -1.
                const double t = 2 * a[p][q] * std::fabs(d) / d;
                const double r = std::sqrt(d * d + t * t);
                c = std::sqrt((1 + std::fabs(d) / r) / 2);
                s = t / (2 * c * r);
            }
            // New axes e'p = c ep + s eq, e'q = -s ep + c eq: A := J' A J.
            Mat3 j = kUnit3;
            j[p][p] = c;
            j[q][p] = s;
            j[p][q] = -s;
            j[q][q] = c;
            Mat3 jt{};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) jt[r][k] = j[k][r];
            a = matmul3(jt, matmul3(a, j));
            // Multiplying on the right keeps the accumulated axes in columns; princaxes and
            // bondprelude read them that way.
            vectors = matmul3(vectors, j);
        }
        double ssum = 0;
        for (int k = 0; k < 3; ++k) {
            values[k] = a[k][k];
            ssum += values[k] * values[k];
        }
        // Rotations preserve the sum of squares of the whole matrix, so the diagonal's share grows
        // until the off-diagonal terms vanish. The sweeps stop when that growth is below 1e-8 of
        // the sum. The first test guards the division for a nearly zero matrix.
        if (std::fabs(ssum) <= 1e-5 || 1 - sprev / ssum < 1e-8) {
            status = 1;
            return;
        }
        sprev = ssum;
    }
}

void princaxes(int& count, int source)
{
    scatter(count, source);
    if (count == 0) {
        principal.scatter = Mat3{};
        return;
    }
    // jacobi destroys its input, so it gets a copy and principal.scatter survives.
    Mat3 s = principal.scatter;
    int status = 0;
    jacobi(s, principal.values, principal.vectors, status);
    // Three compare-and-swap steps sort the values upwards, each column moving with its value: 3,
    // 1, 2 becomes 1, 3, 2 and then 1, 2, 3. bondprelude relies on the smallest being first.
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pq : pairs) {
        const int i = pq[0], j = pq[1];
        if (principal.values[i] > principal.values[j]) {
            std::swap(principal.values[i], principal.values[j]);
            for (int r = 0; r < 3; ++r) std::swap(principal.vectors[r][i], principal.vectors[r][j]);
        }
    }
}

// ---------------------------------------------------- orientation preset

namespace {

// Sets the rotation that turns eigenvector 1 (least spread) onto the
// viewing axis, and the per-entry defaults of the bond builders.
void bondprelude(bool preset)
{
    if (preset) {
        const Vec3 v = {principal.vectors[0][0], principal.vectors[1][0], principal.vectors[2][0]};
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        double sine = len > 0 ? std::sqrt(v[0] * v[0] + v[1] * v[1]) / len : 0;
        sine = std::clamp(sine, -1.0, 1.0);
        double angle = std::asin(sine) * 180 / viewstate.pi;
        // asin gives only 0 to 90 degrees. An eigenvector pointing away from the viewer is turned
        // the other way, onto -Z, which serves equally because its sign is arbitrary.
        if (v[2] < 0) angle = -angle;
        viewstate.angle = angle;
        viewstate.axis = 4.0;
        viewstate.vecno = 1.0;
        // This is the cross product of v and Z, perpendicular to both: (0.6, 0, 0.8) gives the
        // axis (0, -0.6, 0) and an angle of 36.87 degrees.
        viewstate.rvec[0] = {v[1], -v[0], 0};
    }
    for (int k = 1; k <= viewatoms.npoints(); ++k) {
        Viewentry& e = viewatoms.at(k);
        e.order = k;
        if (e.colour == 0) e.colour = 4;
        // Atoms without a species arrive with radius 0 and become visible here, before bondrule
        // reads the radius. Hidden entries have clearly negative radii and stay hidden.
        if (std::fabs(e.radius) <= 1e-5) e.radius = 0.22;
    }
}

// Appends the cell edges after the ordinary bonds (they always fit: the
// ordinary bonds stop below them) and keeps the copy for the list writers.
void bondclose(bool keepcopy)
{
    // cellpoints put the edges in the top slots, 9789 to 9800 for a cap of 9800 and 12 edges.
    // Copying upwards is needed when the ranges overlap: after 9785 bonds, edge 1 moves from 9789
    // to 9786 before slot 9789 is overwritten.
    const int below = bondtab.cap - bondtab.nfixed;
    for (int k = 1; k <= bondtab.nfixed; ++k) {
        bondtab.h(bondtab.nbond + k) = bondtab.h(below + k);
        bondtab.m(bondtab.nbond + k) = bondtab.m(below + k);
    }
    bondtab.nbond += bondtab.nfixed;
    if (keepcopy) {
        bondtab.ncopy = bondtab.nbond;
        std::copy_n(bondtab.first.begin(), bondtab.nbond, bondtab.cfirst.begin());
        std::copy_n(bondtab.second.begin(), bondtab.nbond, bondtab.csecond.begin());
    }
}

bool ispeak(const Viewentry& e) { return !e.label.empty() && e.label[0] == 'Q'; }

} // namespace

// ------------------------------------------------------------------ bonds

bool bondrule(int i, int j)
{
    const Viewentry& a = viewatoms.at(i);
    const Viewentry& b = viewatoms.at(j);
    if (ispeak(a) || ispeak(b)) return false;
    // scenebuild stores a third of the species radius, so the factor 3 restores the sum of the two
    // radii. Changing drawing radii therefore also changes which atoms bond.
    const double ideal = a.span >= 1e-5 ? 3 * (a.radius + b.radius) : 2.05;
    double d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (a.pos[k] - b.pos[k]) * (a.pos[k] - b.pos[k]);
    const double d = std::sqrt(d2);
    // Two radii of 0.77 give an ideal of 1.54 and accept 1.19 to 1.95 angstrom; the lower limit
    // rejects positions that nearly coincide.
    return d >= ideal - 0.35 && d <= ideal + 0.41;
}

// Tests each pair of displayed atoms once, leaving out peaks and cell points. Mode 99 keeps the
// current rotation, mode 3 runs without the status bar and the final clearbody, and mode 1 also
// saves the copy for the list writers.
void autobonds(int mode)
{
    bondprelude(mode != 99);
    bondtab.nbond = 0;
    const bool progress = mode != 3;
    if (progress) statusbar("Building bond table", 0, 1);

    const int n = viewatoms.ndisp;
    const int room = bondtab.cap - bondtab.nfixed;
    const int total = n * (n - 1) / 2;
    int examined = 0;
    bool full = room <= 0;
    for (int i = 1; i < n && !full; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (bondrule(i, j)) {
                ++bondtab.nbond;
                bondtab.h(bondtab.nbond) = i;
                bondtab.m(bondtab.nbond) = j;
            }
            // Checked after each pair, so the count never passes room and the edges stored above
            // stay intact until bondclose reads them.
            if (bondtab.nbond == room) {
                full = true;
                break;
            }
        }
        // Row i holds n - i pairs: four atoms give 3, 2 and 1, reaching the total of 6.
        examined += n - i;
        if (progress && !full) statusbar(std::string(19, ' '), examined, std::max(total, 1));
    }
    bondclose(mode == 1);
    if (progress) {
        statusbar(" ", 0, 0);
        clearbody();
    }
}

// Mode 2 leaves the ordinary bonds alone and only adds the edges after them, so nbond must already
// hold their number; asymreset sets it first and fills in the pairs afterwards. Other modes
// rebuild the table from the user's list.
void listbonds(int mode)
{
    bondprelude(true);
    if (mode != 2) {
        bondtab.nbond = 0;
        const int room = bondtab.cap - bondtab.nfixed;
        for (Userbond& r : userbondlist.rec) {
            if (bondtab.nbond >= room) break;
            if (r.state == -1) continue;
            // The numbers are base atoms, which also serve as entry numbers, so anything outside 1
            // to nbase is passed over and keeps its state.
            if (r.a < 1 || r.b < 1 || r.a > nbase || r.b > nbase) continue;
            // The record counts as used even if the type test below then leaves its bond out.
            if (r.state == 0) r.state = 1;
            if (atomtab.type(r.a) != 0 && atomtab.type(r.b) != 0) {
                ++bondtab.nbond;
                bondtab.h(bondtab.nbond) = r.a;
                bondtab.m(bondtab.nbond) = r.b;
            }
        }
    }
    bondclose(true);
}

// ---------------------------------------------------------------- list 31

void wrrestr()
{
    const int n = restrtab.count;
    if (n == 0) return;
    // Ten header words, then six per restraint: two restraints take 22 words, with the second
    // record starting at s + 16. With no restraints the function has already returned and writes
    // nothing.
    const int words = 10 + 6 * n;
    store.top = store.base;
    const int s = store.top;
    storefits(31, s, words);
    putlisthdr(31);
    store.setreal(s + 5, 10.0f);
    store.setreal(s + 6, 6.0f);
    store.setreal(s + 7, float(n));
    store.setreal(s + 8, float(restrtab.bondword));
    store.setreal(s + 9, 0.0f);
    for (int r = 0; r < n; ++r)
        for (int w = 0; w < 6; ++w) store.setreal(s + 10 + 6 * r + w, float(restrtab.rec[r][w]));
    storelist(31, words);
    bsfflush();
}
