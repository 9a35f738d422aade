// March-Dollase orientation factors, the plane search and its listing (see
// pofactors.hpp).
#include "prelim/pofactors.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "records/preforient.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/spacegroup.hpp"

namespace {

// Computes March-Dollase texture corrections and searches for likely texture planes. For planes
// already defined, pofactors averages the function and its derivatives over the symmetry images of
// each reflection. For the search, polisting works the other way round: it bins
// observed-to-calculated ratios from reftable by their angle to a trial plane and lets mdfit find
// the G that reproduces them. Both take angles from the reciprocal metric and images from the
// current symmetry operators, so the right phase must be selected first; polisting does that
// itself, pofactors relies on its caller.
constexpr double kRad = std::numbers::pi / 180.0;

struct Gmetric {
    double g11, g22, g33, g12, g13, g23;
};

// The off-diagonal terms show how recip is laid out: entries 1 to 3 are the reciprocal lengths and
// 4 to 6 the cosines of the angles between them, with 6 belonging to axes 1 and 2.
Gmetric metric(int p)
{
    const auto& r = phcells.recip[p];
    return {r[1] * r[1], r[2] * r[2], r[3] * r[3], r[1] * r[2] * r[6], r[1] * r[3] * r[5], r[2] * r[3] * r[4]};
}

// The result is in whole degrees, so alpha moves in one-degree steps; pofactors converts it with
// kRad.
int angle(const Gmetric& g, const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return reflangle(g.g11, g.g22, g.g33, g.g12, g.g13, g.g23, a, b);
}

// (h k l) under stored operator n in the compact rotation form: every input
// index adds itself, signed, to the output indices its row names.
std::array<int, 3> image(int n, const std::array<int, 3>& h)
{
    // For example, rows {2, 0}, {-1, -2}, {3, 0} turn (1 2 3) into (-2 -1 3): h goes to the second
    // place, k is subtracted from the first and second, and l stays. A zero entry adds nothing.
    std::array<int, 3> out{0, 0, 0};
    for (int r = 1; r <= 3; ++r)
        for (int w = 1; w <= 2; ++w) {
            const int e = symcodes.prot(n, r, w);
            if (e != 0) out[std::size_t(std::abs(e) - 1)] += e > 0 ? h[std::size_t(r - 1)] : -h[std::size_t(r - 1)];
        }
    return out;
}

// Indexed by plane number 1 to 3; entry 0 is a filler. Readers of setfc1 depend on these columns.
constexpr int kFactorCol[4] = {0, 1, 10, 13};
constexpr int kDerivCol[4] = {0, 2, 8, 11};
constexpr int kAngleCol[4] = {0, 3, 9, 12};

} // namespace

void pofactors(int p, Array3<int>& ihkl, Array3<double>& setfc1)
{
    const Gmetric g = metric(p);
    // The column tables above know three planes, so a larger count must not reach them.
    const int nplanes = std::clamp(phasesets.npoplanes[p], 0, 3);
    const int nrefl = nphasework.nrefl[p];
    const int nops = symcodes.nops;
    for (int m = 1; m <= nplanes; ++m) {
        const double G = phasesets.po[p][std::size_t(m)];
        pofactwork = G;
        const std::array<int, 3> plane{int(std::lround(phasesets.poplane[p][std::size_t(m)][1])),
                                       int(std::lround(phasesets.poplane[p][std::size_t(m)][2])),
                                       int(std::lround(phasesets.poplane[p][std::size_t(m)][3]))};
        for (int i = 1; i <= nrefl; ++i) {
            setfc1(i, kFactorCol[m], p) = 0.0;
            setfc1(i, kDerivCol[m], p) = 0.0;
            setfc1(i, kAngleCol[m], p) = 0.0;
        }
        for (int i = 1; i <= nrefl; ++i) {
            const std::array<int, 3> h{ihkl(i, 1, p), ihkl(i, 2, p), ihkl(i, 3, p)};
            double sp = 0.0, sg = 0.0, sa = 0.0;
            for (int s = 1; s <= nops; ++s) {
                const double a = angle(g, image(s, h), plane) * kRad;
                const double co = std::cos(a), sn = std::sin(a);
                // G must be above 0 here. With G = 1, B is 1 at every angle and P is 1, meaning no
                // texture; with G = 0.5, P is 8 at alpha = 0 and about 0.35 at 90 degrees.
                const double B = G * G * co * co + sn * sn / G;
                const double b25 = std::pow(B, -2.5);
                sp += std::pow(B, -1.5);
                sg += (2.0 * G * co * co - sn * sn / (G * G)) * b25;
                // This is dB/dalpha times B^(-5/2). The factor -1.5 of the derivative is applied
                // after the loop, doubled to -3.0.
                sa += (1.0 / G - G * G) * std::sin(2.0 * a) * b25;
            }
            // Without operators the mean would divide by zero. The factor becomes neutral and both
            // derivative columns keep the zeros set above.
            if (nops == 0) {
                setfc1(i, kFactorCol[m], p) = 1.0;
                continue;
            }
            setfc1(i, kFactorCol[m], p) = sp / nops;
            setfc1(i, kDerivCol[m], p) = -(1.5 / nops) * sg;
            setfc1(i, kAngleCol[m], p) = -(3.0 / nops) * sa;
        }
    }
}

// One-parameter Gauss-Newton fit: each step is the sum of residual times dP/dG over the sum of
// dP/dG squared. The incoming G is ignored, as the search starts from the texture-free value 1 and
// takes at most 20 steps.
void mdfit(std::span<const double> y, int n, double& G)
{
    G = 1.0;
    double delta = 0.0;
    for (int it = 1; it <= 20; ++it) {
        double s1 = 0.0, s2 = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double a = 10.0 * j * kRad;
            const double co = std::cos(a), sn = std::sin(a);
            const double B = G * G * co * co + sn * sn / G;
            const double P = std::pow(B, -1.5);
            const double D = -1.5 * std::pow(B, -2.5) * (2.0 * G * co * co - sn * sn / (G * G));
            s1 += (y[std::size_t(j - 1)] - P) * D;
            s2 += D * D;
        }
        // A nearly flat derivative would give a wild quotient, so the previous step is kept
        // instead. On the first pass that step is 0 and the fit ends with G = 1.
        if (std::fabs(s2) > 0.01) delta = s1 / s2;
        if (std::fabs(delta) < 0.01) break;
        // strong texture: a full step could cross G = 0, where B turns negative
        while (G + delta <= 0.0) delta *= 0.5;
        G += delta;
    }
}

// Trial divisors run downwards from the smallest index of magnitude 2 or more, so (6 6 0) is
// divided by 6 at once and (12 18 0) by 6 to give (2 3 0). Signs are kept, and (0 0 0) comes back
// unchanged.
void reducehkl(const std::array<int, 3>& hkl, std::array<int, 3>& out)
{
    out = hkl;
    const int h = std::abs(hkl[0]), k = std::abs(hkl[1]), l = std::abs(hkl[2]);
    int d0 = h >= 2 ? h : 99;
    if (k >= 2) d0 = std::min(d0, k);
    if (l >= 2) d0 = std::min(d0, l);
    d0 = std::min(d0, 99);
    for (int d = d0; d >= 2; --d) {
        if (out[0] == 0 && out[1] == 0 && out[2] == 0) break;
        if (out[0] % d == 0 && out[1] % d == 0 && out[2] % d == 0)
            for (int& v : out) v /= d;
    }
}

void polisting(int p)
{
    listline("");
    listline("");
    listline("1" + std::string(78, '+'));
    listline("");
    listline("");
    listline(std::string(19, ' ') + "***   Preferred Orientation section   ***");
    listline("");
    int defined = 0;
    for (int m = 1; m <= 3; ++m) {
        const auto& pl = phasesets.poplane[p][std::size_t(m)];
        if (pl[1] != 0.0 || pl[2] != 0.0 || pl[3] != 0.0) ++defined;
    }
    // With all three planes taken there is nothing to propose, and pocands keeps its earlier
    // contents.
    if (defined == 3) return;

    selphsym(p);
    const Gmetric g = metric(p);
    const int N = nphasework.nrefl[p];
    // Small phases get fewer candidates: 10 reflections allow 6, 14 allow 8, and from 15 on the
    // full table size applies.
    const int wanted = N <= 14 ? N / 2 + 1 : kMaxPoCands;
    const double limit = N > 1000 ? 1.05 : N > 500 ? 1.03 : 1.0001;

    std::vector<int> rows;
    double imax = -999.9;
    for (int r = 1; r <= reftable.rows; ++r) {
        // The negated comparison also drops a row whose column 11 is not a number.
        if (int(std::lround(reftable(r, 4))) != p || reftable(r, 7) < 0.0 || !(reftable(r, 11) > limit)) continue;
        rows.push_back(r);
        imax = std::max(imax, reftable(r, 10));
    }
    std::vector<double> ratio(rows.size());
    // The difference is scaled by the largest calculated value of the kept rows, not by the row's
    // own, so weak reflections cannot produce huge ratios. Observed 120 against calculated 100
    // with a maximum of 200 gives 1.1.
    for (std::size_t u = 0; u < rows.size(); ++u)
        ratio[u] = imax != 0.0 ? (reftable(rows[u], 9) - reftable(rows[u], 10)) / imax + 1.0 : 1.0;
    auto hklof = [](int r) {
        return std::array<int, 3>{int(std::lround(reftable(r, 1))), int(std::lround(reftable(r, 2))),
                                  int(std::lround(reftable(r, 3)))};
    };

    struct Cand {
        std::array<int, 3> red, own;
        double G;
    };
    std::vector<Cand> cands;
    for (std::size_t u = 0; u < rows.size() && int(cands.size()) < wanted; ++u) {
        const auto own = hklof(rows[u]);
        std::array<int, 3> red{};
        reducehkl(own, red);
        // Parallel planes would give the same fit, so (2 0 0) is dropped once (1 0 0) is in. The
        // first one found keeps its own unreduced indices.
        if (std::any_of(cands.begin(), cands.end(), [&](const Cand& c) { return c.red == red; })) continue;
        double wsum[11] = {}, wt[11] = {};
        for (std::size_t v = 0; v < rows.size(); ++v) {
            const auto hv = hklof(rows[v]);
            const double mult = reftable(rows[v], 6);
            for (int s = 1; s <= symcodes.nops; ++s) {
                const int a = angle(g, own, image(s, hv));
                // Bins are ten degrees wide: 25 falls in bin 3, and exactly 90 is folded into bin
                // 9. mdfit later takes bin b as alpha = 10 b degrees.
                int bin = a / 10 + 1;
                if (bin == 10) bin = 9;
                if (bin > 9) continue;
                wsum[bin] += mult * ratio[v];
                wt[bin] += mult;
            }
        }
        std::array<double, 9> table{};
        // An empty bin gets 1, the ratio of an untextured sample, so the fit always sees nine
        // values.
        for (int b = 1; b <= 9; ++b) table[std::size_t(b - 1)] = wt[b] > 0.0 ? wsum[b] / wt[b] : 1.0;
        if (printlevel > 10) {
            std::string line = " ";
            for (int v : own) line += fmti(v, 3);
            for (double v : table) line += fmtf(v, 9, 3);
            listline(line);
            line = " " + std::string(9, ' ');
            for (int b = 1; b <= 9; ++b) line += fmti(std::lround(wt[b]), 9);
            listline(line);
        }
        double G = 1.0;
        mdfit(table, 9, G);
        cands.push_back({red, own, G});
    }
    // The smallest G, the strongest enhancement along the plane normal, comes first; equal values
    // keep their table order.
    std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.G < b.G; });
    pocands.count = int(cands.size());
    for (int k = 1; k <= pocands.count; ++k) {
        pocands.hkl[std::size_t(k)] = cands[std::size_t(k - 1)].own;
        pocands.g[std::size_t(k)] = cands[std::size_t(k - 1)].G;
    }

    listline(std::string(33, ' ') + "Phase # " + fmti(p, 4));
    listline("");
    listline(std::string(27, ' ') + " |--------------|-------|");
    listline(std::string(27, ' ') + " |     Plane    |   G   |");
    listline(std::string(27, ' ') + " |--------------|-------|");
    listline("");
    for (int k = 1; k <= pocands.count; ++k) {
        std::string line = std::string(26, ' ') + fmti(k, 2) + ")";
        for (int v : pocands.hkl[std::size_t(k)]) line += fmti(v, 4);
        line += fmtf(pocands.g[std::size_t(k)], 9, 4);
        listline(line);
    }
}
