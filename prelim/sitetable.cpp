// Site table, phase geometry and the distance metric (see sitetable.hpp).
#include "prelim/sitetable.hpp"

#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/curcell.hpp"
#include "store/sitesym.hpp"

namespace {

// Finds the atoms of a phase that share one point, then sets up the phase's geometry and decides
// which atom parameters may be refined. sitetable has to run for a phase before geomphase, which
// reads its site counts to switch off parameters of coincident atoms. geomphase puts the cell into
// the shared current-cell words, prepares the site symmetry and calls metrictensor, which fills
// geomstore from them. Both sitetable and geomphase read the working atom table, which has no
// phase index, so it must already hold the atoms of phase p.
double cosd(double deg) { return std::cos(deg * std::numbers::pi / 180.0); }

} // namespace

void sitetable(int p)
{
    const int n = phatomcount[p];
    if (n > kMaxSiteAtoms) engineabort("OVERFLOW in sitetable");
    const auto& cell = phcells.cell[p];
    const double a = cell[1], b = cell[2], c = cell[3];
    const double ca = cosd(cell[4]), cb = cosd(cell[5]), cg = cosd(cell[6]);
    for (int i = 1; i <= n; ++i) {
        sitecount[p][i] = 1;
        sitepartner[p][i] = i;
    }
    // The first atom of a site stands for it. With atoms 1, 2 and 4 on one point, atom 1 gets
    // count 3 and partner 4 (the last match), while atoms 2 and 4 get count 0 and partner 1.
    for (int i = 1; i <= n; ++i) {
        if (sitecount[p][i] == 0) continue;
        for (int j = i + 1; j <= n; ++j) {
            const double dx = (atomtab.par(i, 1) - atomtab.par(j, 1)) * a;
            const double dy = (atomtab.par(i, 2) - atomtab.par(j, 2)) * b;
            const double dz = (atomtab.par(i, 3) - atomtab.par(j, 3)) * c;
            const double d2 = dx * dx + dy * dy + dz * dz + 2 * cg * dx * dy + 2 * cb * dx * dz + 2 * ca * dy * dz;
            // Rounding can leave d2 slightly below zero; without the clamp the root would be NaN
            // and the comparison would miss the pair.
            if (std::sqrt(std::max(d2, 0.0)) < kSameSite) {
                sitecount[p][i] += 1;
                sitecount[p][j] = 0;
                sitepartner[p][j] = i;
                sitepartner[p][i] = j;
            }
        }
    }
}

void metrictensor()
{
    geomstore.cell = {curcell.a, curcell.b, curcell.c, curcell.alpha, curcell.beta, curcell.gamma};
    const auto& g = geomstore.cell;
    // The mixed terms are already doubled, so a squared distance takes each product dx dy, dx dz
    // and dy dz once.
    geomstore.metric = {g[0] * g[0],
                        g[1] * g[1],
                        g[2] * g[2],
                        2 * g[0] * g[1] * cosd(g[5]),
                        2 * g[0] * g[2] * cosd(g[4]),
                        2 * g[1] * g[2] * cosd(g[3])};
    const int n = std::min(specsym.nops, Geomstore::kMaxOps);
    geomstore.nops = n;
    geomstore.centric = specsym.centric;
    geomstore.lattice = specsym.lattice;
    geomstore.nlatt = specsym.nlatt;
    for (int k = 1; k <= n; ++k)
        for (int w = 0; w < 12; ++w) geomstore.op[std::size_t(k)][std::size_t(w)] = specsym.op[k - 1][w];
    if (geomstore.centric == 1)
        for (int k = 1; k <= n && n + k <= Geomstore::kMaxOps; ++k) {
            auto& inv = geomstore.op[std::size_t(n + k)];
            const auto& op = geomstore.op[std::size_t(k)];
            for (int w = 0; w < 9; ++w) inv[std::size_t(w)] = -op[std::size_t(w)];
            for (int w = 9; w < 12; ++w) inv[std::size_t(w)] = op[std::size_t(w)];
        }
}

void geomphase(int p)
{
    const int n = phatomcount[p];
    // The switch arrays of atomflags end at atom 400, so a larger count would write past them.
    if (n > kMaxSiteAtoms) engineabort("OVERFLOW in geomphase");
    const auto& cell = phcells.cell[p];
    for (int i = 1; i <= 6; ++i) curcell(i) = cell[std::size_t(i)];
    // the site-symmetry set-up takes the direct cell from the phase-cell words
    for (int i = 1; i <= 6; ++i) phasecell(6 + i) = cell[std::size_t(i)];
    sitesyminit(-1);
    metrictensor();

    auto& sw = atomflags.sw[p];
    for (int a = 1; a <= n; ++a) {
        double posin[11] = {}, posout[11] = {};
        int codes[10] = {};
        for (int k = 1; k <= 3; ++k) posin[k - 1] = atomtab.par(a, k);
        Siteops ops;
        sitesym(ops, posin, posout, codes, 2);
        for (int k = 1; k <= 3; ++k) atomtab.par(a, k) = posout[k - 1];
        // a coordinate that follows another one (or its negative or double)
        // cannot be refined on its own: such a site keeps all three fixed
        const bool own = (codes[0] == 0 || codes[0] == 1) && (codes[1] == 0 || codes[1] == 2) &&
                         (codes[2] == 0 || codes[2] == 3);
        // Codes 1, 0, 3 are kept as they are; 1, 1, 0 ties y to x, so all three switches become 0.
        for (int k = 1; k <= 3; ++k) sw[std::size_t(k)][std::size_t(a)] = own ? codes[k - 1] : 0;
    }
    // on a polar axis the origin floats: the first atom fixes it
    const int polar = specsym.polar;
    // The decimal digits of polar stand for x, y and z: 100 fixes x of atom 1, 1 fixes z, 111
    // fixes all three.
    if (polar != 0 && n >= 1) {
        if (polar / 100 % 10 != 0) sw[1][1] = 0;
        if (polar / 10 % 10 != 0) sw[2][1] = 0;
        if (polar % 10 != 0) sw[3][1] = 0;
    }
    for (int a = 1; a <= n; ++a) {
        const int t = atomtab.type(a);
        const bool hydrogen =
            t >= 1 && t <= Cellcont::kMaxTypes && cellcont.e(t).atomicno == 1;
        if (datasettings.neutron != 1 && hydrogen) {
            for (int k = 1; k <= 5; ++k) sw[std::size_t(k)][std::size_t(a)] = 0;
        } else {
            sw[4][std::size_t(a)] = 1;
        }
        // This follows the setting of switch 4 above, which would otherwise turn B back on for a
        // merged atom. Switch 5 survives on a site of two atoms, but is cleared when the partner
        // it names counts more than two.
        if (sitecount[p][a] == 0) {
            for (int k = 1; k <= 4; ++k) sw[std::size_t(k)][std::size_t(a)] = 0;
            const int partner = sw[5][std::size_t(a)];
            if (partner >= 1 && partner <= n && sitecount[p][partner] > 2) sw[5][std::size_t(a)] = 0;
        }
        if (sitecount[p][a] > 2) sw[5][std::size_t(a)] = 0;
    }
}
