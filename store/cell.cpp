// Lists 1 and 34 (cells with their metric) and the cell geometry helpers.

#include "store/cell.hpp"

#include "base/scanner.hpp"
#include "records/datasettings.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Packs the metric of a phase's unit cell into a 55-word block of a list and turns such a block
// back into the working cell words. Writing goes from edges and angles through the reciprocal cell
// to M and N, whose products give G and G*; loading takes G* and the edges and angles into
// phasecell. Phases go in rising order, because writing block p first loads the list through p -
// 1. The remaining routines are plain geometry, and of these recipcell alone changes shared state,
// in curcell.
constexpr double kDeg = std::numbers::pi / 180.0;

void writecell(listtype k, std::span<const double, 9> cell, int p)
{
    // The loads below overwrite phasecell, where callers usually keep cell.
    std::array<double, 9> arg{};
    std::copy(cell.begin(), cell.end(), arg.begin());
    // Loading phase p - 1 brings the whole list into the store, so the earlier blocks are in place
    // when the list is stored again. It also stops the run if block p - 1 does not exist in a
    // stored list.
    if (p > 1) {
        if (k == 1) ldcell(p - 1);
        else ldcellsav(p - 1);
    }

    store.top = store.base;
    // Phase 2 starts at base + 55 and makes the list 110 words long.
    const int s = store.base + kCellBlock * (p - 1);
    storefits(k, store.base, kCellBlock * p);
    for (int i = 0; i < kCellBlock; ++i) store.setreal(s + i, 0.0f);
    const int savedtop = store.top;
    // The header belongs at the start of this block, so top points there just for the call.
    store.top = s;
    putlisthdr(k);
    store.top = savedtop;

    // Everything the block holds is derived from the edges and angles as
    // they are stored, in single precision: a cell loaded from the block and
    // written again gives the same block, word for word.
    auto single = [](double x) { return static_cast<double>(static_cast<float>(x)); };
    const std::array<double, 3> len{single(arg[0]), single(arg[1]), single(arg[2])};
    std::array<double, 3> ang{}, cosa{}, sina{};
    // No cosine reaches 1.5, so the first angle settles the form for all three: 90 means degrees,
    // 0.0 means a cosine. Mixed forms are not possible.
    const bool degrees = arg[3] >= 1.5;
    for (int i = 0; i < 3; ++i) {
        ang[i] = single(degrees ? arg[3 + i] * kDeg : std::acos(std::clamp(arg[3 + i], -1.0, 1.0)));
        cosa[i] = std::cos(ang[i]);
        sina[i] = std::sin(ang[i]);
    }
    // Reciprocal angles and lengths for the cyclic triples (i, j, k).
    std::array<double, 3> rang{}, rcos{}, rsin{}, rlen{};
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, l = (i + 2) % 3;
        // With gamma = 120 and the others 90, i = 2 gives (0 - (-0.5)) / 1 = 0.5, so gamma* is 60
        // degrees.
        rcos[i] = (cosa[j] * cosa[l] - cosa[i]) / (sina[j] * sina[l]);
        rang[i] = std::acos(std::clamp(rcos[i], -1.0, 1.0));
        rsin[i] = std::sqrt(std::max(0.0, 1.0 - rcos[i] * rcos[i]));
    }
    // A separate loop, because a* needs sin gamma*, which the loop above finds last. For a = 10 in
    // the same cell a* = 1 / (10 * 1 * 0.866) = 0.1155.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, l = (i + 2) % 3;
        rlen[i] = 1.0 / (len[i] * sina[j] * rsin[l]);
    }
    const double vstar = rlen[0] * rlen[1] * rlen[2] * rsin[0] * rsin[1] * sina[2];
    const double v = 1.0 / vstar;

    // M and N by rows, then stored column by column.
    const double a = len[0], b = len[1], c = len[2];
    const double m[3][3] = {{a * sina[1] * rsin[2], -a * sina[1] * rcos[2], a * cosa[1]},
                            {0.0, b * sina[0], b * cosa[0]},
                            {0.0, 0.0, c}};
    const double n[3][3] = {{rlen[0], 0.0, 0.0},
                            {rlen[1] * rcos[2], rlen[1] * rsin[2], 0.0},
                            {rlen[2] * rcos[1], -rlen[2] * rsin[1] * cosa[0], 1.0 / c}};
    std::array<double, 9> mc{}, nc{}, g{}, gs{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row i, column j goes to place 3j + i, so the z component of a (row 0, column 2)
            // lands in place 6.
            mc[j * 3 + i] = m[i][j];
            nc[j * 3 + i] = n[i][j];
        }
    // G = M M^T and G* = N N^T: A(i, l) = X(i, l), B(l, j) = X(j, l).
    matprod(mc, mc, g, 3, 3, 3, 3, 1, 3, 1);
    matprod(nc, nc, gs, 3, 3, 3, 3, 1, 3, 1);

    // Takes word numbers counted from 1 within the block, as the list layout gives them.
    auto put = [&](int word, double x) { store.setreal(s + word - 1, static_cast<float>(x)); };
    for (int i = 0; i < 3; ++i) {
        put(6 + i, len[i]);
        put(9 + i, ang[i]);
        put(13 + i, rlen[i]);
        put(16 + i, rang[i]);
    }
    put(12, v);
    put(19, vstar);
    for (int i = 0; i < 9; ++i) {
        put(20 + i, g[i]);
        put(29 + i, gs[i]);
        put(38 + i, mc[i]);
        put(47 + i, nc[i]);
    }
    store.top = store.base;
    storelist(k, kCellBlock * p);
    // Callers keep the cell where they passed it.
    std::copy(arg.begin(), arg.end(), phasecell.cellargs().begin());
}

void loadcell(listtype k, int p)
{
    store.top = store.base;
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    // Without a stored list phasecell keeps what it held.
    if (first == -1) return;
    int lfirst = 0, llast = 0;
    loadlist(k, count, lfirst, llast);
    store.top = llast + 1;
    // A block beyond the stored phases would be read from stale store words.
    if (p < 1 || kCellBlock * p > length) bsfcorrupt();
    const int s = lfirst + kCellBlock * (p - 1);
    auto word = [&](int w) { return static_cast<double>(store.real(s + w - 1)); };
    phasecell(1) = word(29) / 4.0;
    phasecell(2) = word(33) / 4.0;
    phasecell(3) = word(37) / 4.0;
    phasecell(4) = word(30) / 2.0;
    phasecell(5) = word(31) / 2.0;
    phasecell(6) = word(34) / 2.0;
    for (int i = 0; i < 3; ++i) {
        phasecell(7 + i) = word(6 + i);
        // Degrees here make a later write of these words take its degrees branch.
        phasecell(10 + i) = word(9 + i) / kDeg;
        phasecell(13 + i) = std::sin(word(9 + i));
    }
}

} // namespace

void wrcell(std::span<const double, 9> cell, int p) { writecell(1, cell, p); }
void ldcell(int p) { loadcell(1, p); }
void wrcellsav(std::span<const double, 9> cell, int p) { writecell(34, cell, p); }
void ldcellsav(int p) { loadcell(34, p); }

std::array<double, 7> recipof(const std::array<double, 7>& cell)
{
    const double ca = std::cos(cell[4]), cb = std::cos(cell[5]), cg = std::cos(cell[6]);
    const double sa = std::sin(cell[4]), sb = std::sin(cell[5]), sg = std::sin(cell[6]);
    const double a = cell[1], b = cell[2], c = cell[3];
    // The root is real only for angles that can close a cell; otherwise the result is not a
    // number.
    const double v =
        a * b * c * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    return {0.0,
            b * c * sa / v,
            a * c * sb / v,
            a * b * sg / v,
            (cb * cg - ca) / (sb * sg),
            (ca * cg - cb) / (sa * sg),
            (ca * cb - cg) / (sa * sb)};
}

void recipcell()
{
    // A second call without fresh degrees would turn 90, by then 1.5708, into 0.0274.
    for (int i = 4; i <= 6; ++i) curcell(i) *= kDeg;
    std::array<double, 7> direct{};
    for (int i = 1; i <= 6; ++i) direct[std::size_t(i)] = curcell(i);
    const auto r = recipof(direct);
    for (int i = 1; i <= 6; ++i) curcell(6 + i) = r[std::size_t(i)];
}

double twotheta(double s2)
{
    // sin theta = lambda * sqrt(s2): s2 = 0.01 at a wavelength of 1.5 gives 0.15 and a 2-theta of
    // 17.25 degrees.
    double x = std::sqrt(s2) * wavecount.lambda2;
    if (x > 1.0) x = 1.0;
    return 2.0 * std::asin(x) / kDeg;
}

int reflangle(double g11, double g22, double g33, double g12, double g13, double g23,
              const std::array<int, 3>& h1, const std::array<int, 3>& h2)
{
    // The cross elements are undoubled, unlike c4 to c6 of phasecell, which must be halved before
    // they are passed here. A common scale on all six cancels in the cosine.
    auto form = [&](const std::array<int, 3>& u, const std::array<int, 3>& w) {
        return g11 * u[0] * w[0] + g22 * u[1] * w[1] + g33 * u[2] * w[2] +
               g12 * (u[0] * w[1] + u[1] * w[0]) + g13 * (u[0] * w[2] + u[2] * w[0]) +
               g23 * (u[1] * w[2] + u[2] * w[1]);
    };
    const double q1 = form(h1, h1), q2 = form(h2, h2), pr = form(h1, h2);
    // The negated tests also catch a value that is not a number.
    if (!(q1 > 0.0) || !(q2 > 0.0)) return 0; // a zero vector has no direction
    // Rounding can carry parallel vectors just past 1, where acos has no value.
    const double cosang = std::clamp(pr / (std::sqrt(q1) * std::sqrt(q2)), -1.0, 1.0);
    return static_cast<int>(std::lround(std::acos(cosang) / kDeg));
}
