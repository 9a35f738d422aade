// Phase cell after a solution (see lsphasecell.hpp).
#include "engine/lsphasecell.hpp"

#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/curcell.hpp"

// Carries a changed unit cell through to the peak positions. lsphasecell ties and copies the new
// values into phcells, then phasecellsetup derives the reciprocal cell, the coefficients of s^2
// and the 2-theta columns. phasecellsetup reads phcells alone, so restorecycle can call it
// directly once the old cell is back there.
S2Metric s2metric;

namespace {

// 2-theta in degrees for wavelength lambda, 180 when sin theta exceeds 1.
double tthof(double s2, double lambda)
{
    // s is sin theta / lambda, so st is sin theta; a value above 1 has no arcsine and is caught
    // first.
    const double st = std::sqrt(s2) * lambda;
    if (st > 1) return 180.0;
    return 2 * std::asin(st) * 180.0 / std::numbers::pi;
}

} // namespace

void phasecellsetup(int p)
{
    const double rad = std::numbers::pi / 180.0;
    const auto& c = phcells.cell[p];
    // Only this copy goes to radians; the phase's table and curcell keep degrees.
    std::array<double, 7> direct = c;
    for (int i = 4; i <= 6; ++i) direct[std::size_t(i)] *= rad;
    auto& r = phcells.recip[p];
    r = recipof(direct);
    for (int i = 1; i <= 6; ++i) {
        curcell(i) = c[std::size_t(i)];
        curcell(6 + i) = r[std::size_t(i)];
    }
    auto& m = s2metric.c;
    m[1] = r[1] * r[1] / 4;
    m[2] = r[2] * r[2] / 4;
    m[3] = r[3] * r[3] / 4;
    // Places 4 to 6 of r hold cosines of alpha*, beta* and gamma*, so the hk term takes place 6.
    m[4] = 2 * r[1] * r[2] * r[6] / 4;
    m[5] = 2 * r[1] * r[3] * r[5] / 4;
    m[6] = 2 * r[2] * r[3] * r[4] / 4;
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const double h = ihkl(i, 1, p), k = ihkl(i, 2, p), l = ihkl(i, 3, p);
        const double s2 = m[1] * h * h + m[2] * k * k + m[3] * l * l + m[4] * h * k + m[5] * h * l + m[6] * k * l;
        setfc(i, 3, p) = s2;
        setfc(i, 2, p) = tthof(s2, wavecount.lambda1);
        if (wavecount.count == 2) setfc(i, 5, p) = tthof(s2, wavecount.lambda2);
    }
}

void lsphasecell(int p)
{
    // The ties come before the copy below, so that phcells and the reported e.s.d.s get the tied
    // values.
    if (phfamily[p] > 3) {
        phpars.newval(2, p) = phpars.newval(1, p);
        phpars.esd(2, p) = phpars.esd(1, p);
    }
    if (phfamily[p] == 6) {
        phpars.newval(3, p) = phpars.newval(1, p);
        phpars.esd(3, p) = phpars.esd(1, p);
    }
    for (int j = 1; j <= 6; ++j) {
        phcells.cell[p][j] = phpars.newval(j, p);
        phpars.esdc(j, p) = phpars.esd(j, p);
    }
    phasecellsetup(p);
}
