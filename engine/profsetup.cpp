// Per-reflection set-up of the profile and derivative routines (see
// profsetup.hpp).
#include "engine/profsetup.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "platform/specfun.hpp"
#include "engine/hklterms.hpp"
#include "engine/widenarrow.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace profsetup {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLn2 = std::numbers::ln2;
constexpr double kDeg = kPi / 180.0;
// Tolerance for treating a window end as lying on a grid point; with a step of 0.02 degrees it is
// 2e-11 degrees.
constexpr double kOnGrid = 1e-9; // in steps

// Index of a grid point from a distance above the shifted minimum; clamped
// well inside the int range so that far-away reflections stay harmless.
int gridindex(double q)
{
    return int(std::clamp(q, -1.0e6, 1.0e6));
}

} // namespace

// Copies the reciprocal cell of phase p into slots 7 to 12 of the shared curcell. Selecting
// another phase overwrites them, so this has to be called again whenever the phase changes.
void selectrecip(int p)
{
    curcell(7) = phcells.recip[p][1];
    curcell(8) = phcells.recip[p][2];
    curcell(9) = phcells.recip[p][3];
    curcell(10) = phcells.recip[p][4];
    curcell(11) = phcells.recip[p][5];
    curcell(12) = phcells.recip[p][6];
}

// Collects what stays constant over the reflections of one phase in one wavelength pass. Only
// lambda and ratio depend on the pass; the first wavelength has ratio 1, so the second is weighted
// relative to it.
void passctx(int p, int shape, int pass, PassCtx& ctx)
{
    ctx = PassCtx{};
    ctx.p = p;
    ctx.shape = shape;
    ctx.pass = pass;
    ctx.lambda = pass == 1 ? wavecount.lambda1 : wavecount.lambda2;
    ctx.ratio = pass == 1 ? 1.0 : wavecount.ratio;
    const auto& rec = phasesets.phrecord[p];
    ctx.asym = rec[phrec::asym];
    ctx.m0 = rec[phrec::m0];
    ctx.m1 = rec[phrec::m1];
    ctx.m2 = rec[phrec::m2];
    ctx.w = rec[phrec::w];
    ctx.v = rec[phrec::v];
    ctx.u = rec[phrec::u];
    ctx.scale = rec[phrec::scale];
    ctx.coef = rec.data();
    ctx.f2 = phasesets.po[p][poval::f02];
    ctx.f3 = phasesets.po[p][poval::f03];
    // The first orientation term takes the remainder, so the three weights sum to 1: f2 = 0.2 and
    // f3 = 0.1 leave 0.7.
    ctx.f1 = 1.0 - ctx.f2 - ctx.f3;
    ctx.mixmin = phasesets.mixmin[p];
    ctx.mixmax = phasesets.mixmax[p];
    ctx.aniso = anisoflags.count[p] > 0;
    // quantities each shape takes from its anisotropic tensors
    int used = 0;
    // The tensors are numbered w, v, u, m0, m1, m2, and a shape uses the first ones up to this
    // count. A switch set for tensor 3 therefore has no effect on a Lorentzian phase.
    switch (ctx.shape) {
    case profiletype::gaussian: used = 3; break;   // w v u
    case profiletype::lorentzian: used = 2; break; // w v
    default: used = 6; break;                      // w v u m0 m1 m2
    }
    for (int k = 1; k <= 6; ++k)
        ctx.on[k] = ctx.aniso && k <= used && anisoflags.sw[p][k] > 0;
    const double zero = globpars[globslot::zero];
    ctx.npts = patarrays.npts;
    // The limits move by -2 per unit of zero, like the corrected grid in tc, so windows and points
    // share one scale: a minimum of 10 with zero 0.05 becomes 9.9.
    ctx.tmin = patarrays.tthmin - 2 * zero;
    ctx.tmax = patarrays.tthmax - 2 * zero;
    ctx.step = patarrays.step;
    ctx.tc = patarrays.tthcorr.data();
}

// Derives position, widths, shape constants, window and intensity of reflection i from a context
// filled by passctx. It returns r.eval, but r is completed even when that is false, so callers can
// still use the constants.
bool reflsetup(const PassCtx& ctx, int i, const Array3<int>& ihkl, const Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1, Refl& r)
{
    const int p = ctx.p;
    r = Refl{};
    r.tthdeg = setfc(i, ctx.pass == 1 ? 2 : 5, p);
    r.x = r.tthdeg * kDeg;
    r.theta = r.x / 2;
    r.sinth = std::sin(r.theta);
    r.costh = std::cos(r.theta);
    r.tanth = r.sinth / r.costh;
    r.w = ctx.w;
    r.v = ctx.v;
    r.u = ctx.u;
    r.m0 = ctx.m0;
    r.m1 = ctx.m1;
    r.m2 = ctx.m2;
    // Column 3 is used as 1 / (4 d^2), so a value of 0.0625 gives d^2 = 4.
    r.d2 = 1.0 / (4.0 * setfc(i, 3, p));
    if (ctx.aniso) {
        hklterms(p, i, ihkl);
        for (int k = 1; k <= 6; ++k)
            r.t[k] = anisoterms.t[k];
        // Both tables follow the numbering of ctx.on, with entry 0 unused. A tensor that is on
        // replaces the isotropic coefficient, not adds to it: the new value is d^2 times the sum
        // of six consecutive coefficients, each multiplied by its index term.
        double* target[7] = {nullptr, &r.w, &r.v, &r.u, &r.m0, &r.m1, &r.m2};
        const int first[7] = {0, phrec::aniso_w, phrec::aniso_v, phrec::aniso_u,
                              phrec::aniso_b0, phrec::aniso_b1, phrec::aniso_b2};
        for (int q = 1; q <= 6; ++q) {
            if (!ctx.on[q])
                continue;
            double s = 0;
            for (int k = 1; k <= 6; ++k)
                s += ctx.coef[first[q] + k - 1] * r.t[k];
            *target[q] = r.d2 * s;
        }
    }

    const double tn = r.tanth;
    switch (ctx.shape) {
    case profiletype::lorentzian: {
        r.H = r.w * tn + r.v / r.costh;
        r.H2 = std::min(std::max(r.H * r.H, 0.0001), 10.0);
        r.c3 = (2.0 / kPi) / r.H;
        r.c4 = 4.0 / r.H2;
        break;
    }
    default: {
        // The squared width is held between 0.0001 and 10, which keeps H between 0.01 and about
        // 3.16 degrees and prevents the square root of a negative number. For example, u = 0.04, v
        // = -0.02, w = 0.01 at tan theta = 0.5 give 0.01, so H = 0.1.
        r.H2 = std::min(std::max(r.u * tn * tn + r.v * tn + r.w, 0.0001), 10.0);
        r.H = std::sqrt(r.H2);
        if (ctx.shape == profiletype::gaussian || ctx.shape == profiletype::pseudovoigt) {
            // c1 normalises the Gaussian to unit area, and c2 makes it fall to one half at Delta =
            // H / 2.
            r.c1 = std::sqrt(4.0 * kLn2 / kPi) / r.H;
            r.c2 = 4.0 * kLn2 / r.H2;
        }
        if (ctx.shape == profiletype::pseudovoigt) {
            r.c3 = (2.0 / kPi) / r.H;
            r.c4 = 4.0 / r.H2;
            double eta = r.m0 + r.m1 * tn + r.m2 * tn * tn;
            eta = std::min(eta, ctx.mixmax);
            eta = std::max(eta, ctx.mixmin);
            r.shp = eta;
        }
        if (ctx.shape == profiletype::pearson7) {
            // The exponent follows 2-theta in radians, unlike the mixing law above, which follows
            // tan theta. It must stay above 0.5, or the gamma terms at m - 0.5 lose their meaning
            // and the peak has no finite area.
            double m = r.m0 + r.m1 / r.x + r.m2 / (r.x * r.x);
            m = std::max(m, ctx.mixmin);
            m = std::min(m, ctx.mixmax);
            r.shp = m;
            int e1 = 0, e2 = 0;
            const double psi1 = specfun::digamma(m, e1);
            const double psi2 = specfun::digamma(m - 0.5, e2);
            if (e1 != 0 || e2 != 0)
                mmpsistop();
            // This is d(ln R)/dm, so c2 below is dR/dm.
            r.rr = psi1 - psi2;
            const double R = std::exp(std::lgamma(m) - std::lgamma(m - 0.5));
            // Subtracting logarithms avoids the overflow that the gamma functions themselves would
            // reach at large m.
            r.tm = std::exp2(1.0 / m);
            r.c1 = R;
            r.c2 = R * r.rr;
            // With 2^(1/m) - 1 in c4 the peak is at half height at Delta = H / 2 for every m; c3
            // together with R gives unit area.
            r.c3 = 2.0 * std::sqrt((r.tm - 1.0) / kPi) / r.H;
            r.c4 = 4.0 * (r.tm - 1.0) / r.H2;
        }
        break;
    }
    }

    // summation window, in degrees on the corrected grid
    const double D = r.H * phkl(i, 5, p) * setfc(i, 7, p);
    const double lo = std::max(r.tthdeg - D, ctx.tmin);
    const double hi = std::min(r.tthdeg + D, ctx.tmax);
    // grid positions of the window ends; an end within 1e-9 of a step of a
    // grid point lies on it, so that rounding in the limits neither drops
    // nor adds the point
    const double qlo = (lo - ctx.tmin) / ctx.step;
    const double qhi = (hi - ctx.tmin) / ctx.step;
    const double klo = std::round(qlo), khi = std::round(qhi);
    // Point n lies at grid position n - 1, so i1 is the first point at or above lo: position 12.3
    // gives 14, while 12 exactly gives 13.
    r.i1 = std::fabs(qlo - klo) <= kOnGrid ? gridindex(klo) + 1 : gridindex(std::floor(qlo)) + 2;
    // The cap can pull a window that starts beyond the pattern back onto the last point, so the
    // indices alone cannot show that it is outside; the comparison of lo and hi does that.
    r.i1 = std::min(r.i1, ctx.npts);
    // The last point at or below hi: position 20.7 gives 21.
    r.i2 = std::fabs(qhi - khi) <= kOnGrid ? gridindex(khi) + 1 : gridindex(std::floor(qhi)) + 1;
    r.i2 = std::min(r.i2, ctx.npts);
    // a window wholly outside the grid (or reversed by a negative width)
    // adds nothing
    bool inside = lo <= hi;
    // Pearson VII needs at least two points in the window, the other shapes one.
    if (ctx.shape == profiletype::pearson7)
        r.eval = inside && r.i2 > r.i1;
    else if (ctx.shape == profiletype::lorentzian)
        r.eval = inside && r.i2 >= r.i1 && r.H > 0.0; // a width of 0 adds nothing either
    else
        r.eval = inside && r.i2 >= r.i1;

    // intensity
    r.mult = ihkl(i, 4, p);
    const double F = setfc(i, 1, p);
    r.F2 = F * F;
    r.pos = ctx.f1 * setfc1(i, 1, p) + ctx.f2 * setfc1(i, 10, p) + ctx.f3 * setfc1(i, 13, p);
    r.lp = setfc(i, ctx.pass == 1 ? 4 : 6, p);
    r.sr = setfc1(i, ctx.pass == 1 ? 14 : 15, p);
    // The wavelength ratio is already included here, so callers must not apply it to K again; the
    // phase scale is not included.
    r.K = r.mult * r.F2 * r.pos * r.lp * r.sr * ctx.ratio;
    return r.eval;
}

namespace {

// The factors of one reflection in one pass and what they were computed for.
struct FactorEntry {
    // These defaults match no real window, since peakfactors turns away any i1 below 1, so a new
    // entry is computed on first use.
    int i1 = 0, i2 = -1;
    double tth = 0, c = 0, m = 0, tlo = 0, thi = 0;
    std::vector<double> v; // f then g, window points each
};
// [phase][pass - 1][reflection - 1]
std::vector<FactorEntry> factorcache[kMaxPhases + 1][2];

// The factors of a window, point k at Delta = tc[k] - tth: one pass of the
// logarithm and one of the exponential over the window.
[[gnu::always_inline]] inline void pviibody(int n, const double* __restrict tc, double tth, double c, double m,
                                            double* __restrict f, double* __restrict g)
{
    // g receives ln(1 + c Delta^2), which the second loop turns into f = (1 + c Delta^2)^-m; g is
    // also handed to the caller.
    for (int k = 0; k < n; ++k) {
        const double dl = tc[k] - tth;
        g[k] = vecmath::log1pv(c * (dl * dl));
    }
    for (int k = 0; k < n; ++k)
        f[k] = vecmath::expv(-m * g[k]);
}
[[gnu::always_inline]] inline void gaussbody(int n, const double* __restrict tc, double tth, double c,
                                             double* __restrict f)
{
    for (int k = 0; k < n; ++k) {
        const double dl = tc[k] - tth;
        f[k] = vecmath::expv(-c * (dl * dl));
    }
}
VARDEL_WIDE_NARROW(, pviifactors, , (int n, const double* tc, double tth, double c, double m, double* f, double* g),
                   (n, tc, tth, c, m, f, g), pviibody)
VARDEL_WIDE_NARROW(, gaussfactors, , (int n, const double* tc, double tth, double c, double* f), (n, tc, tth, c, f),
                   gaussbody)

} // namespace

// Returns the factors of the reflection's window from the cache, recomputing them only when
// something they depend on has changed. The pointers refer to the cache entry and hold until the
// same phase, pass and reflection is requested with other values. Lorentzian peaks and empty
// windows get an empty result.
PeakFactors peakfactors(const PassCtx& ctx, int i, const Refl& r)
{
    const bool pvii = ctx.shape == profiletype::pearson7;
    if (!pvii && ctx.shape != profiletype::gaussian && ctx.shape != profiletype::pseudovoigt)
        return {};
    if (r.i2 < r.i1 || r.i1 < 1)
        return {};
    auto& list = factorcache[ctx.p][ctx.pass - 1];
    if (list.size() < std::size_t(i))
        list.resize(std::size_t(i));
    FactorEntry& e = list[std::size_t(i - 1)];
    // For pseudo-Voigt only the Gaussian part is cached, hence c2.
    const double c = pvii ? r.c4 : r.c2;
    const double m = pvii ? r.shp : 0.0;
    const std::size_t len = std::size_t(r.i2 - r.i1 + 1);
    // Compared exactly, so the smallest change in width, position or exponent recomputes the
    // entry. The corrected angles at both window ends stand in for the whole grid and reveal a new
    // zero shift even when the indices are unchanged.
    const bool same = e.i1 == r.i1 && e.i2 == r.i2 && e.tth == r.tthdeg && e.c == c && e.m == m &&
                      e.tlo == ctx.tc[r.i1] && e.thi == ctx.tc[r.i2];
    if (!same) {
        e.i1 = r.i1;
        e.i2 = r.i2;
        e.tth = r.tthdeg;
        e.c = c;
        e.m = m;
        e.tlo = ctx.tc[r.i1];
        e.thi = ctx.tc[r.i2];
        // The buffer only grows. A Pearson VII window of 40 points needs 80 values, f in the first
        // 40 and g in the next.
        if (e.v.size() < (pvii ? 2 : 1) * len)
            e.v.resize((pvii ? 2 : 1) * len);
        double* f = e.v.data();
        const double* tc = ctx.tc + r.i1;
        const int n = int(len);
        if (pvii)
            pviifactors(n, tc, r.tthdeg, c, m, f, f + len);
        else
            gaussfactors(n, tc, r.tthdeg, c, f);
    }
    // g starts at the current window length, not at half the buffer, which may be larger from an
    // earlier window.
    return {e.v.data(), pvii ? e.v.data() + len : nullptr};
}

} // namespace profsetup
