// Site symmetry: set-up of the library's copy of symmetry and cell, the
// operators of one site with its averaged position and coordinate
// restrictions, and the lookup of a rotation in the point-operator table.

#include "store/sitesym.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"
#include "store/cell.hpp"
#include "store/spacegroup.hpp"

#include <cmath>
#include <numbers>
#include <string>

// Finds the symmetry operators that leave an atom in place, averages its position over them and
// works out which coordinates may still vary. sitesyminit must first run with a mode of zero or
// less, because applyop, metricdist and sitesym read their operators, lattice and metric from the
// shared specsym. sitesym then sends the site through applyop and nearcopy for each combination of
// operator, sign and lattice translation and collects the images within tolerance. xdepac names
// each collected rotation from a table built once, and coordcodes turns the set of rotations into
// coordinate codes.
Specsym specsym;

namespace {

// Lattice translations per lattice type p a b c i f r, the zero translation
// first. The rhombohedral (obverse, hexagonal axes) vectors are exact thirds.
constexpr double kThird = 1.0 / 3.0, kTwoThirds = 2.0 / 3.0;
// The order follows symcodes.latticeidx, with i before f, which is not the order sginterp uses for
// its own lattice number. Rows shorter than four are padded with zero vectors, so loops must stop
// at kLattCount or they would count the same image again.
constexpr double kLattVec[7][4][3] = {
    {{0, 0, 0}},
    {{0, 0, 0}, {0, 0.5, 0.5}},
    {{0, 0, 0}, {0.5, 0, 0.5}},
    {{0, 0, 0}, {0.5, 0.5, 0}},
    {{0, 0, 0}, {0.5, 0.5, 0.5}},
    {{0, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}},
    {{0, 0, 0}, {kTwoThirds, kThird, kThird}, {kThird, kTwoThirds, kTwoThirds}},
};
constexpr int kLattCount[7] = {1, 2, 2, 2, 2, 4, 3};

// The 32 proper rotations of the cubic and hexagonal lattices; entries 33 to
// 64 of the table are their negatives.
constexpr const char* kProper[32] = {
    "x,y,z",   "x,-y,-z",  "x-y,-y,-z", "x,z,-y",   "x,-z,y",   "-x,y,-z",   "-x,-x+y,-z", "-z,y,x",
    "z,y,-x",  "-x,-y,z",  "-y,x-y,z",  "-x+y,-x,z", "-y,x,z",  "y,-x,z",    "x-y,x,z",    "y,-x+y,z",
    "y,x,-z",  "-y,-x,-z", "-x,z,y",    "z,-y,x",   "-z,-y,-x", "-x,-z,-y",  "z,x,y",      "y,z,x",
    "-y,z,-x", "-z,-x,y",  "-y,-z,x",   "z,-x,-y",  "y,-z,-x",  "-z,x,-y",   "x,x-y,-z",   "-x+y,y,-z",
};
// Order of each rotation in kProper, in the same sequence; the two tables must be edited together.
// The constructor gives the negative of a rotation the negated order, so -1 marks the inversion
// and -2 a mirror.
constexpr int kProperElement[32] = {1, 2, 2, 4, 4, 2, 2, 4, 4, 2, 3, 3, 4, 4, 6, 6,
                                    2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2};

struct Pointop {
    int m[3][3] = {};
    int bits = 0;
    int element = 0;
};

struct Pointtable {
    Pointop e[64];
    Pointtable()
    {
        for (int n = 0; n < 32; ++n) {
            Pointop& p = e[n];
            int row = 0, sign = 1;
            for (const char* c = kProper[n]; *c; ++c) {
                if (*c == ',') {
                    ++row;
                    sign = 1;
                } else if (*c == '-') {
                    sign = -1;
                } else if (*c == '+') {
                    sign = 1;
                } else {
                    // The letter gives the column and the comma count the row: "x-y,-y,-z" has the
                    // first row 1, -1, 0.
                    p.m[row][*c - 'x'] = sign;
                    sign = 1;
                }
            }
            p.element = kProperElement[n];
            Pointop& q = e[n + 32];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q.m[i][j] = -p.m[i][j];
            q.element = -p.element;
        }
        // The bit codes come last because both halves of the table must hold their matrices first.
        for (Pointop& p : e) p.bits = rotbitcode(p.m);
    }
};

const Pointtable& pointtable()
{
    static const Pointtable t;
    return t;
}

int nint(double v) { return static_cast<int>(std::lround(v)); }

double metricdist(const double (&v)[3])
{
    const double* g = specsym.metric;
    // Squared length of a fractional vector; the factor 2 of the mixed terms is already in
    // metric[3] to metric[5]. Rounding can push a tiny result below zero, hence the clamp before
    // the root.
    const double q = g[0] * v[0] * v[0] + g[1] * v[1] * v[1] + g[2] * v[2] * v[2] + g[3] * v[0] * v[1] +
                     g[4] * v[0] * v[2] + g[5] * v[1] * v[2];
    return std::sqrt(std::max(q, 0.0));
}

// Codes 1 to 3 from the integer rotations of the site operators. Each
// coordinate is tagged with a prime (3, 11, 13); the sum of the tags over the
// site group shows which coordinates are fixed (sum 0) and which move
// together, and with what factor.
void coordcodes(const int (&rots)[Siteops::kMax][3][3], int count, int (&codes)[10])
{
    static constexpr int p[3] = {3, 11, 13};
    // The starting values are the identity's contribution, since the caller leaves the identity
    // out of rots. For a twofold axis along z the sums become 0, 0, 26, halved to 0, 0, 13, which
    // gives the codes 0, 0, 3.
    int q[3] = {p[0], p[1], p[2]};
    for (int n = 0; n < count; ++n)
        for (int i = 0; i < 3; ++i) {
            if (q[i] == 0) continue;
            q[i] += rots[n][i][0] * p[0] + rots[n][i][1] * p[1] + rots[n][i][2] * p[2];
        }
    const int order = count + 1;
    bool divisible = true;
    for (int v : q)
        if (v != 0 && v % order != 0) divisible = false;
    // The sums are divided all together or not at all, so their ratios, which the pairing below
    // depends on, stay intact.
    if (divisible)
        for (int& v : q) v /= order;
    for (int v : q)
        if (v != 0) {
            if (v < 0)
                for (int& w : q) w = -w;
            break;
        }

    int mult[3] = {0, 0, 0};
    bool paired = false;
    static constexpr int kFactors[3] = {-1, 1, 2};
    // Looks for coordinates tied by a factor of -1, 1 or 2. The mirror -x+y,y,z gives the sums 11,
    // 22, 26, which are not all even and stay undivided; the second is twice the first, so the
    // multipliers become 1 and 2.
    for (int j = 0; j < 2; ++j) {
        if (mult[j] != 0 || q[j] == 0) continue;
        for (int k = j + 1; k < 3; ++k)
            for (int m : kFactors) {
                if (m * q[j] == q[k]) {
                    mult[k] = m;
                    mult[j] = 1;
                    paired = true;
                } else if (m * q[k] == q[j]) {
                    mult[j] = m;
                    mult[k] = 1;
                    paired = true;
                }
            }
    }
    if (paired) {
        int u = 0;
        while (mult[u] == 0) ++u;
        // Tied coordinates are rewritten in the tag of the first of them: 11, 22 becomes 3, 6,
        // later read as codes 1 and 21, that is x and 2x.
        for (int i = 0; i < 3; ++i)
            if (mult[i] != 0) q[i] = p[u] * mult[i];
    }

    // A sum that is no recognised multiple of a tag gets the coordinate's own tag back, so it
    // counts as free.
    for (int i = 0; i < 3; ++i) {
        const int v = q[i];
        const bool known = v == 0 || std::abs(v) == 3 || v == 6 || std::abs(v) == 11 || v == 22 ||
                           std::abs(v) == 13 || v == 26;
        if (!known) q[i] = p[i];
    }

    int c[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        for (int m = 0; m < 3; ++m) {
            if (q[i] == 0) break;
            if (q[i] == p[m]) c[i] = m + 1;
            else if (q[i] == 2 * p[m]) c[i] = 20 + m + 1;
            else if (q[i] == -p[m]) c[i] = -(m + 1);
        }
    }
    // A negative code means something only next to its positive partner. The mirror -y,-x,z yields
    // 1, -1, -3 after the common sign change: -1 stays because 1 is present, while the lone -3
    // becomes 3.
    for (int i = 0; i < 3; ++i) {
        if (c[i] >= 0) continue;
        bool occurs = false;
        for (int j = 0; j < 3; ++j)
            if (c[j] == -c[i]) occurs = true;
        if (!occurs) c[i] = -c[i];
    }
    // An undivided sum of 26 would read as twice z although z is simply free, so 23 is reduced to
    // 3.
    if (c[2] == -3 || c[2] == 23) c[2] = 3;
    for (int i = 0; i < 3; ++i) codes[i] = c[i];
}

} // namespace

// Both numbers count from 1 and are not range-checked; t may run up to kLattCount for the lattice.
const double* latticevector(int lattice, int t) { return kLattVec[lattice - 1][t - 1]; }

int rotbitcode(const int (&m)[3][3])
{
    // Bits 0 to 8 mark nonzero elements and bits 9 to 17 negative ones, so matrices with elements
    // -1, 0 and 1 have distinct codes. The identity sets bits 0, 4 and 8, giving 273.
    int bits = 0;
    for (int k = 0; k < 9; ++k) {
        const int v = m[k / 3][k % 3];
        if (v != 0) bits |= 1 << k;
        if (v < 0) bits |= 1 << (k + 9);
    }
    return bits;
}

void pointop(int n, int (&m)[3][3], int& element)
{
    // n runs from 1 to 64 without a check.
    const Pointop& p = pointtable().e[n - 1];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = p.m[i][j];
    element = p.element;
}

void xdepac(const int (&m)[3][3], int& entry, int& element)
{
    const int bits = rotbitcode(m);
    entry = 0;
    for (int n = 1; n <= 64; ++n)
        if (pointtable().e[n - 1].bits == bits) entry = n;
    if (entry != 0) {
        element = pointtable().e[entry - 1].element;
        return;
    }
    listline(" stop speclib - xdepac ");
    for (int i = 0; i < 3; ++i) listline(fmti(m[i][0], 4) + fmti(m[i][1], 4) + fmti(m[i][2], 4));
    listline(fmti(bits, 10));
    recio::stopwith("speclib - xdepac");
}

void sitesyminit(int mode)
{
    specsym.mode = mode;
    // A positive mode only records itself and keeps the tables of the previous set-up; zero or
    // less rebuilds everything and leaves the mode at 2.
    if (mode > 0) return;
    specsym.unit = unitnos.listing;
    specsym.family = symops.family;
    specsym.centric = symcodes.centric;
    specsym.nops = symcodes.nops;
    // An index outside 1 to 7 falls back to the primitive lattice, which keeps the table lookups
    // in range.
    specsym.lattice = symcodes.latticeidx >= 1 && symcodes.latticeidx <= 7 ? symcodes.latticeidx : 1;
    specsym.nlatt = kLattCount[specsym.lattice - 1];
    for (int k = 1; k <= specsym.nops; ++k) {
        double* o = specsym.op[k - 1];
        // The rotation is stored by columns in elements 0 to 8, with the translation in 9 to 11;
        // row 2 of column 1 is element 1.
        for (int col = 1; col <= 3; ++col)
            for (int row = 1; row <= 3; ++row) o[(col - 1) * 3 + row - 1] = symops.rot(k, row, col);
        for (int i = 1; i <= 3; ++i) o[8 + i] = symops.trans(k, i);
    }
    // The direct cell in degrees as the cell loader leaves it (curcell may
    // already hold radians after recipcell).
    const double cell[6] = {phasecell(7), phasecell(8), phasecell(9), phasecell(10), phasecell(11), phasecell(12)};
    for (int i = 0; i < 6; ++i) specsym.cell[i] = cell[i];
    const double rad = std::numbers::pi / 180.0;
    specsym.metric[0] = cell[0] * cell[0];
    specsym.metric[1] = cell[1] * cell[1];
    specsym.metric[2] = cell[2] * cell[2];
    specsym.metric[3] = 2.0 * cell[0] * cell[1] * std::cos(cell[5] * rad);
    specsym.metric[4] = 2.0 * cell[0] * cell[2] * std::cos(cell[4] * rad);
    specsym.metric[5] = 2.0 * cell[1] * cell[2] * std::cos(cell[3] * rad);

    // A direction is polar when every operator leaves it where it is: then
    // each operator's column for that axis sums to 1.
    specsym.polar = 0;
    // The decimal digits stand for x, y and z. With x,y,z and -x,-y,z the z column sums to 2, the
    // number of operators, and the x and y columns to 0, so polar is 1. Centric groups keep 0.
    if (specsym.centric == 0) {
        for (int c = 1; c <= 3; ++c) {
            double sum = 0;
            for (int k = 1; k <= specsym.nops; ++k)
                for (int r = 1; r <= 3; ++r) sum += specsym.rot(k, r, c);
            if (nint(sum) == specsym.nops) specsym.polar += c == 1 ? 100 : c == 2 ? 10 : 1;
        }
    }
    specsym.mode = 2;
}

// The image is not brought back into the cell; nearcopy takes care of whole translations. out must
// not be the same array as x, because later rows still read x.
void applyop(const double (&x)[3], int k, int s, double (&out)[3], int t)
{
    const double* lv = latticevector(specsym.lattice, t);
    for (int i = 1; i <= 3; ++i) {
        double v = 0;
        for (int j = 1; j <= 3; ++j) v += specsym.rot(k, i, j) * x[j - 1];
        out[i - 1] = s * v + specsym.trans(k, i) + lv[i - 1];
    }
}

void nearcopy(const double (&x1)[3], const double (&x2)[3], double& dist, double (&vec)[3])
{
    double choice[3][2];
    for (int i = 0; i < 3; ++i) {
        const double d = x2[i] - x1[i];
        const double f = d - nint(d);
        choice[i][0] = f;
        // Each component keeps its nearest value and the one on the other side of zero, such as
        // -0.4 and 0.6 for a difference of 0.6. All eight combinations are tried because in an
        // oblique cell the smallest components need not give the shortest vector.
        choice[i][1] = f > 0 ? f - 1.0 : f + 1.0;
    }
    dist = 99999.9;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
                const double v[3] = {choice[0][a], choice[1][b], choice[2][c]};
                const double r = metricdist(v);
                if (r < dist) {
                    dist = r;
                    vec[0] = v[0];
                    vec[1] = v[1];
                    vec[2] = v[2];
                }
            }
}

int sitesym(Siteops& ops, const double (&posin)[11], double (&posout)[11], int (&codes)[10], int mode)
{
    // The codes start as those of a general position and stay so when there is no coincidence or
    // when mode is 1 or less. The return value is 1 for a general position and -1 for a special
    // one.
    for (int i = 0; i < 9; ++i) codes[i] = i + 1;
    codes[9] = 1;
    for (int i = 0; i < 11; ++i) posout[i] = posin[i];
    const double p0[3] = {posin[0], posin[1], posin[2]};
    double sum[3] = {p0[0], p0[1], p0[2]};
    int count = 0;
    int rots[Siteops::kMax][3][3];

    const int nsign = specsym.centric == 1 ? 2 : 1;
    for (int t = 1; t <= specsym.nlatt; ++t)
        for (int si = 0; si < nsign; ++si) {
            const int s = si == 0 ? 1 : -1;
            for (int k = 1; k <= specsym.nops; ++k) {
                // The identity is skipped here and counted through the starting value of sum and
                // the later count + 1.
                if (t == 1 && s == 1 && k == 1) continue;
                double p[3], d = 0, v[3] = {0, 0, 0};
                applyop(p0, k, s, p, t);
                nearcopy(p0, p, d, v);
                if (d >= kSiteTolerance) continue;
                // A site group has at most 48 operators; more images within
                // the tolerance mean a cell too small for it.
                if (count + 1 >= Siteops::kMax) {
                    listline(" stop speclib - more than 48 site operators");
                    recio::stopwith("speclib - sitesym");
                }
                // The sign records the inversion; the lattice translation that brought the image
                // back is not kept.
                ops.opnum[count] = s * k;
                for (int i = 1; i <= 3; ++i)
                    for (int j = 1; j <= 3; ++j) rots[count][i - 1][j - 1] = s * nint(specsym.rot(k, i, j));
                // p0 + v is the copy of the image beside the site, so the mean is not spoiled by
                // cell jumps. For x = 0.01 and its image -0.01, v is -0.02 and the mean 0.
                for (int i = 0; i < 3; ++i) sum[i] += p0[i] + v[i];
                ++count;
            }
        }

    if (count == 0) {
        ops.element[0] = ops.entry[0] = ops.opnum[0] = 1;
    } else {
        // The lists hold count entries without the identity; a caller gets their length as
        // codes[9] - 1, except for a general position, where the identity alone is entered.
        for (int n = 0; n < count; ++n) xdepac(rots[n], ops.entry[n], ops.element[n]);
        for (double& v : sum) v /= count + 1;
    }
    for (int i = 0; i < 3; ++i) posout[i] = sum[i];
    codes[9] = count + 1;
    posout[10] = 1.0 / (count + 1);

    if (count == 0) return 1;
    if (mode <= 1) return -1;
    coordcodes(rots, count, codes);
    return -1;
}
