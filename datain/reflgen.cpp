// Reflection generation over the Miller indices of each phase, reduction to
// representatives, multiplicities and the 2-theta sort.
#include "datain/reflgen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <cstdlib>
#include <unordered_set>

#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "store/spacegroup.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/reftable.hpp"
#include "store/cell.hpp"
#include "store/symlist.hpp"

Refltab refltab;
Hklreduce hklreduce;
Hklmax hklmax;

namespace {

constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// (h k l) R for stored operator n: row r of R adds its entries, held as
// signed column numbers, times h(r) to the rotated index of that column.
void rotatehkl(int n, const int (&h)[3], int (&out)[3])
{
    out[0] = out[1] = out[2] = 0;
    for (int r = 1; r <= 3; ++r)
        for (int w = 1; w <= 2; ++w) {
            const int e = symcodes.prot(n, r, w);
            if (e != 0) out[std::abs(e) - 1] += (e > 0 ? h[r - 1] : -h[r - 1]);
        }
}

bool lexgreater(const int (&a)[3], const int (&b)[3])
{
    if (a[0] != b[0]) return a[0] > b[0];
    if (a[1] != b[1]) return a[1] > b[1];
    return a[2] > b[2];
}

// An exact key of an index triple (indices well inside +-2^20).
std::int64_t hklkey(int h, int k, int l)
{
    constexpr std::int64_t off = 1 << 20, span = 1 << 21;
    return ((h + off) * span + (k + off)) * span + (l + off);
}

} // namespace

double dstar(const Metric& g, int h, int k, int l)
{
    const double v = double(h) * h * g[1] + double(k) * k * g[2] + double(l) * l * g[3] +
                     double(h) * k * g[4] + double(h) * l * g[5] + double(k) * l * g[6];
    return std::sqrt(std::max(0.0, v));
}

double tthlambda1(double s2)
{
    const double x = std::min(1.0, wavecount.lambda1 * std::sqrt(std::max(0.0, s2)));
    return 2.0 * std::asin(x) * kRad2Deg;
}

void multiplicity(const int (&hkl)[3], int& mult)
{
    const int n = symcodes.nops;
    int c = 0;
    for (int o = 1; o <= n; ++o) {
        int r[3];
        rotatehkl(o, hkl, r);
        const bool same = r[0] == hkl[0] && r[1] == hkl[1] && r[2] == hkl[2];
        const bool opposite = r[0] == -hkl[0] && r[1] == -hkl[1] && r[2] == -hkl[2];
        if (same || opposite) ++c;
    }
    mult = c > 0 ? (2 * n) / c : 0;
}

void hkllimits(int hmax, int kmax, int lmax, int& hmin, int& hmaxo, int& kmin, int& kmaxo,
               int& lmin, int& lmaxo)
{
    hmin = -hmax;
    kmin = -kmax;
    lmin = -lmax;
    hmaxo = hmax;
    kmaxo = kmax;
    lmaxo = lmax;
    switch (symops.family) {
    case 1:
        hmin = 0;
        break;
    case 2:
        hmin = 0;
        // characters 3 and 5 of the symbol both "1": unique axis c
        if (symops.symbol[2] == '1' && symops.symbol[4] == '1') lmin = 0;
        else kmin = 0;
        break;
    case 3:
    case 4:
    case 6:
        hmin = kmin = lmin = 0;
        break;
    case 5:
        hmin = lmin = 0;
        break;
    default:
        break;
    }
}

void uniquehkl(int mode, const Metric& g, int& h, int& k, int& l, double& s2)
{
    const double s = dstar(g, h, k, l);
    s2 = s * s;
    if (mode == 1 && s2 >= reductlimit) return;
    int best[3] = {h, k, l};
    if (lexgreater({-h, -k, -l}, best)) best[0] = -h, best[1] = -k, best[2] = -l;
    const int in[3] = {h, k, l};
    for (int o = 1; o <= symcodes.nops; ++o) {
        int r[3];
        rotatehkl(o, in, r);
        if (lexgreater(r, best)) std::copy(r, r + 3, best);
        const int neg[3] = {-r[0], -r[1], -r[2]};
        if (lexgreater(neg, best)) std::copy(neg, neg + 3, best);
    }
    h = best[0];
    k = best[1];
    l = best[2];
    if (mode == 1) {
        hklreduce.maxh = std::max(hklreduce.maxh, std::abs(h));
        hklreduce.maxk = std::max(hklreduce.maxk, std::abs(k));
        hklreduce.maxl = std::max(hklreduce.maxl, std::abs(l));
        hklreduce.maxs2 = std::max(hklreduce.maxs2, s2);
    }
}

bool indexbox(double a, double b, double c, double s2max, double (&box)[3])
{
    const double dmax = 2.0 * std::sqrt(std::max(0.0, s2max));
    const double edge[3] = {a, b, c};
    double cells = 1;
    for (int i = 0; i < 3; ++i) {
        box[i] = std::floor(edge[i] * dmax + 1e-9);
        if (!(box[i] >= 0 && box[i] < kMaxIndexBound)) return false;
        cells *= 2 * box[i] + 1;
    }
    return cells <= kMaxIndexBox;
}

double expectedrows(const Metric& g, double s2max)
{
    // g is a quarter of the reciprocal metric tensor (s = d*/2); lattice
    // points in the sphere s <= smax: its volume over the volume per point.
    const double g12 = g[4] / 2, g13 = g[5] / 2, g23 = g[6] / 2;
    const double det = g[1] * (g[2] * g[3] - g23 * g23) - g12 * (g12 * g[3] - g23 * g13) +
                       g13 * (g12 * g23 - g[2] * g13);
    if (!(det > 0)) return std::numeric_limits<double>::infinity();
    const double smax = std::sqrt(std::max(0.0, s2max));
    const double points = 4.0 / 3.0 * std::numbers::pi * smax * smax * smax / std::sqrt(det);
    // One row per symmetry-equivalent set with its Friedel mates; centring
    // absences remove all but one point in lattmult.
    const double merge = 2.0 * std::max(1, symcodes.nops) * std::max(1.0, symcodes.lattmult);
    return points / merge;
}

void genreflph(int phase, const Metric& g, double a, double b, double c, double s2min,
               double s2max, std::vector<Reflrow>& rows)
{
    // |h| <= a d*max: the index along a of any reciprocal vector is its
    // projection on a, at most |d*| a.
    double box[3];
    if (!indexbox(a, b, c, s2max, box)) return; // genrefl refuses such a cell first
    const int hm = int(box[0]);
    const int km = int(box[1]);
    const int lm = int(box[2]);
    int hmin, hmax, kmin, kmax, lmin, lmax;
    hkllimits(hm, km, lm, hmin, hmax, kmin, kmax, lmin, lmax);
    const std::vector<int> ops = absenceops();
    const int latttype = symcodes.latticeidx - 1;
    const int family = symops.family;
    std::unordered_set<std::int64_t> seen;
    for (int h = hmin; h <= hmax; ++h)
        for (int k = kmin; k <= kmax; ++k)
            for (int l = lmin; l <= lmax; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                if (family == 5 && k < 0 && std::abs(k) > std::abs(h)) continue;
                if (family == 6 && l < k && k < h) continue;
                const double s = dstar(g, h, k, l);
                double s2 = s * s;
                if (s2 < s2min || s2 > s2max) continue;
                int absent = 0;
                sysabsent(absent, h, k, l, lattconditions, latttype, int(ops.size()), ops);
                if (absent) continue;
                int hr = h, kr = k, lr = l;
                uniquehkl(0, g, hr, kr, lr, s2);
                if (s2 < s2min || s2 > s2max) continue;
                if (!seen.insert(hklkey(hr, kr, lr)).second) continue;
                Reflrow row;
                row.i[1] = hr;
                row.i[2] = kr;
                row.i[3] = lr;
                row.i[4] = phase;
                row.i[5] = 0;
                const int idx[3] = {hr, kr, lr};
                multiplicity(idx, row.i[6]);
                row.r[12] = tthlambda1(s2);
                rows.push_back(row);
            }
}

void sortrefl(std::vector<Reflrow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Reflrow& x, const Reflrow& y) { return x.r[12] < y.r[12]; });
}

namespace {

// Metric and cell edges of phase p from list 1.
void phasemetric(int p, Metric& g, double& a, double& b, double& c)
{
    ldcell(p);
    for (int i = 1; i <= 6; ++i) g[i] = phasecell(i);
    a = phasecell(7);
    b = phasecell(8);
    c = phasecell(9);
}

double s2of(double tth)
{
    const double s = std::sin(tth * std::numbers::pi / 360.0) / wavecount.lambda1;
    return s * s;
}

// refltab rows 1..n copied column by column into reftable.
void toreftable()
{
    reftable.rows = refltab.nrows;
    for (int i = 1; i <= refltab.nrows; ++i) {
        const Reflrow& r = refltab.row(i);
        for (int c = 1; c <= 6; ++c) reftable.at(i, c) = r.i[c];
        for (int c = 7; c <= 13; ++c) reftable.at(i, c) = r.r[c];
    }
}

} // namespace

void genrefl(int& overflow, int& status)
{
    refltab.nrows = 0;
    std::vector<Reflrow> rows;
    const double s2min = s2of(tthrange.min), s2max = s2of(tthrange.max + 1.0);
    for (int p = 1; p <= phasefiles.count; ++p) {
        Metric g{};
        double a = 0, b = 0, c = 0;
        phasemetric(p, g, a, b, c);
        int n = p;
        ldsym(n);
        // A list beyond the row capacity is cut to the lowest angles and the
        // range reduced to it; a cell that would give a hundred times the
        // capacity leaves no useful range and would only cost the
        // enumeration of its index box.
        double box[3];
        if (expectedrows(g, s2max) > 100.0 * Refltab::kMaxRows || !indexbox(a, b, c, s2max, box)) {
            msgbuf = padto("TOO MANY REFLECTIONS", 200);
            msgreport(-1, "TOO MANY REFLECTIONS", 1);
            status = -1;
            return;
        }
        genreflph(p, g, a, b, c, s2min, s2max, rows);
        if (status < 0) return;
    }
    sortrefl(rows);
    if (int(rows.size()) > Refltab::kMaxRows) {
        rows.resize(Refltab::kMaxRows);
        overflow = 1;
    }
    for (auto& n : phasefiles.nrefl) n = 0;
    refltab.nrows = int(rows.size());
    for (int i = 1; i <= refltab.nrows; ++i) {
        refltab.row(i) = rows[std::size_t(i - 1)];
        phasefiles.nrefl.at(rows[std::size_t(i - 1)].i[4]) += 1;
    }
    toreftable();
}

void doublerefl(int& status)
{
    const int n = refltab.nrows;
    if (2 * n > Refltab::kMaxRows) {
        msgbuf = padto("TOO MANY REFLECTIONS", 200);
        msgreport(-1, "TOO MANY REFLECTIONS", 1);
        status = -1;
        return;
    }
    std::array<Metric, kMaxPhases + 1> g{};
    std::array<bool, kMaxPhases + 1> loaded{};
    std::vector<Reflrow> rows(refltab.rows.begin() + 1, refltab.rows.begin() + 1 + n);
    for (int i = 1; i <= n; ++i) {
        Reflrow r = refltab.row(i);
        const int p = r.i[4];
        if (!loaded.at(p)) {
            double a, b, c;
            phasemetric(p, g[p], a, b, c);
            loaded[p] = true;
        }
        r.i[5] = -1;
        for (int c = 7; c <= 13; ++c) r.r[c] = 0.0;
        const double s = dstar(g[p], r.i[1], r.i[2], r.i[3]);
        r.r[12] = twotheta(s * s);
        rows.push_back(r);
    }
    sortrefl(rows);
    refltab.nrows = 2 * n;
    for (int i = 1; i <= refltab.nrows; ++i) refltab.row(i) = rows[std::size_t(i - 1)];
}
