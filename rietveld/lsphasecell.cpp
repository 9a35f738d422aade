// Phase cell after a solution (see lsphasecell.hpp).
#include "rietveld/lsphasecell.hpp"

#include <cmath>
#include <numbers>

#include "datain/datasettings.hpp"
#include "engine/workarrays.hpp"
#include "rietveld/params.hpp"
#include "rietveld/workstore.hpp"
#include "store/curcell.hpp"

// Carries a solved cell through to the reflection positions. lsphasecell applies the length ties,
// stores the new cell and its e.s.d.s, then calls phasecellsetup, which derives the reciprocal
// cell and recomputes the positions of the phase's reflections. s2metric and curcell are shared,
// so they describe the phase handled last.
S2Metric s2metric;

namespace {

// 2-theta in degrees for wavelength lambda, 180 when sin theta exceeds 1.
double tthof(double s2, double lambda)
{
    // s2 is (sin theta / lambda) squared: 0.04 with lambda 1.54 gives sin theta 0.308 and 2-theta
    // of about 35.9 degrees.
    const double st = std::sqrt(s2) * lambda;
    if (st > 1) return 180.0;
    return 2 * std::asin(st) * 180.0 / std::numbers::pi;
}

} // namespace

void phasecellsetup(int p)
{
    const double rad = std::numbers::pi / 180.0;
    auto& c = phcells.cell[p];
    const double ca = std::cos(c[4] * rad), cb = std::cos(c[5] * rad), cg = std::cos(c[6] * rad);
    const double sa = std::sin(c[4] * rad), sb = std::sin(c[5] * rad), sg = std::sin(c[6] * rad);
    // Divides the reciprocal lengths below, so the angles must form a real cell; otherwise v is
    // zero or not a number.
    const double v = c[1] * c[2] * c[3] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    auto& r = phcells.recip[p];
    r[1] = c[2] * c[3] * sa / v;
    r[2] = c[1] * c[3] * sb / v;
    r[3] = c[1] * c[2] * sg / v;
    r[4] = (cb * cg - ca) / (sb * sg);
    r[5] = (ca * cg - cb) / (sa * sg);
    r[6] = (ca * cb - cg) / (sa * sb);
    curcell.a = c[1];
    curcell.b = c[2];
    curcell.c = c[3];
    curcell.alpha = c[4];
    curcell.beta = c[5];
    curcell.gamma = c[6];
    curcell.astar = r[1];
    curcell.bstar = r[2];
    curcell.cstar = r[3];
    curcell.cosalphastar = r[4];
    curcell.cosbetastar = r[5];
    curcell.cosgammastar = r[6];
    // The quarter turns 1/d squared into s2. A cubic cell with a = 5 has m[1] = 0.01, so
    // reflection 2 0 0 gets 0.04.
    auto& m = s2metric.c;
    m[1] = r[1] * r[1] / 4;
    m[2] = r[2] * r[2] / 4;
    m[3] = r[3] * r[3] / 4;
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
    // The ties must precede the copy loop, or the cell would keep an untied b or c.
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
