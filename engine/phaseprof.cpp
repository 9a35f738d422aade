// Reflection intensities by profile type and the adaptive peak windows (see
// phaseprof.hpp).
#include "engine/phaseprof.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "engine/profsetup.hpp"
#include "engine/shapes.hpp"
#include "records/params.hpp"
#include "engine/reflfiles.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFourLn2 = 2.7725887; // 4 ln 2 as the profile constants use it
constexpr double kOnGrid = 1e-9;       // a window end this close to a point (in steps) lies on it

// Width, shape, constants and window of one reflection in one wavelength
// component.
struct Peak {
    double tth = 0;           // 2-theta of the component, degrees
    double tanth = 0;
    double H = 0;             // FWHM, degrees
    double shp = 0;           // m (Pearson VII) or eta (pseudo-Voigt)
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    int j1 = 0, j2 = 0;       // first and last point of the window
};

// The 2-theta limits of the working pattern as they stand while a phase
// routine runs (lowered by 2 x zero by the callers).
struct Grid {
    int npts = 0;
    double tmin = 0, tmax = 0, step = 1;
    const double* tc = nullptr;
};

Grid currentgrid()
{
    return {patarrays.npts, patarrays.tthmin, patarrays.tthmax, patarrays.step, patarrays.tthcorr.data()};
}

int gridpoint(double q)
{
    return int(std::clamp(q, -1.0e6, 1.0e6));
}

// Points of the window [low, high]: the first point at or above low and the
// last at or below high, both at most npts.
void window(const Grid& g, double tth, double halfwidth, int& j1, int& j2)
{
    const double low = std::max(tth - halfwidth, g.tmin);
    const double high = std::min(tth + halfwidth, g.tmax);
    const double qlo = (low - g.tmin) / g.step;
    const double qhi = (high - g.tmin) / g.step;
    const double klo = std::round(qlo), khi = std::round(qhi);
    j1 = std::fabs(qlo - klo) <= kOnGrid ? gridpoint(klo) + 1 : gridpoint(std::floor(qlo)) + 2;
    j2 = std::fabs(qhi - khi) <= kOnGrid ? gridpoint(khi) + 1 : gridpoint(std::floor(qhi)) + 1;
    j1 = std::min(j1, g.npts);
    j2 = std::min(j2, g.npts);
    if (low > high) j2 = j1; // wholly outside the pattern: an empty window
}

// Width, shape and constants of reflection i of the phase in component q
// (the anisotropic replacements as the profile routines make them), stored
// in phkl 1-4, and its window.
void peakof(const profsetup::PassCtx& ctx, const Grid& g, int i, const Array3<int>& ihkl, Array3<double>& phkl,
            const Array3<double>& setfc, const Array3<double>& setfc1, Peak& pk, double& intensity)
{
    const int p = ctx.p;
    profsetup::Refl r;
    profsetup::reflsetup(ctx, i, ihkl, phkl, setfc, setfc1, r);
    pk = Peak{};
    pk.tth = r.tthdeg;
    pk.tanth = r.tanth;
    double H2 = 0;
    if (ctx.shape == profiletype::lorentzian) {
        const double h = r.w * r.tanth + r.v / r.costh;
        H2 = h * h;
    } else {
        H2 = r.u * r.tanth * r.tanth + r.v * r.tanth + r.w;
    }
    H2 = H2 <= 0.0001 ? 0.0001 : std::min(H2, 10.0);
    pk.H = std::sqrt(H2);
    switch (ctx.shape) {
    case profiletype::pearson7: {
        const double m = r.shp; // clamped to the phase's bounds by the set-up
        pk.shp = m;
        const double tm = std::exp2(1.0 / m);
        pk.c1 = std::exp(std::lgamma(m) - std::lgamma(m - 0.5));
        pk.c2 = 0.0;
        pk.c3 = 2.0 * std::sqrt((tm - 1.0) / kPi) / pk.H;
        pk.c4 = 4.0 * (tm - 1.0) / H2;
        break;
    }
    case profiletype::gaussian:
        pk.c1 = std::sqrt(kFourLn2 / kPi) / pk.H;
        pk.c2 = kFourLn2 / H2;
        break;
    case profiletype::lorentzian:
        pk.c3 = (2.0 / kPi) / pk.H;
        pk.c4 = 4.0 / H2;
        break;
    default:
        pk.shp = r.shp;
        pk.c1 = std::sqrt(kFourLn2 / kPi) / pk.H;
        pk.c2 = kFourLn2 / H2;
        pk.c3 = (2.0 / kPi) / pk.H;
        pk.c4 = 4.0 / H2;
        break;
    }
    phkl(i, 1, p) = pk.c1;
    phkl(i, 2, p) = pk.c2;
    phkl(i, 3, p) = pk.c3;
    phkl(i, 4, p) = pk.c4;
    window(g, pk.tth, pk.H * phkl(i, 5, p) * setfc(i, 7, p), pk.j1, pk.j2);
    intensity = r.K; // |F|^2 x multiplicity x Lp (x ratio) x PO x roughness
}

// Normalised profile times the asymmetry factor at distance d (degrees), with
// the peak factor of the profile routines.
template <int Shape>
inline double shapeat(const Peak& pk, double asym, double d)
{
    const double d2 = d * d;
    if constexpr (Shape == profiletype::pearson7) {
        const double s = d2 + 1.0 / pk.c4;
        const double A = 1.0 + asym * d2 * d / (s * std::sqrt(s));
        return pk.c1 * pk.c3 * profsetup::pviifactor(pk.c4, pk.shp, d2) * A;
    } else {
        const double A = 1.0 - (d >= 0 ? 1.0 : -1.0) * asym * d2 / pk.tanth;
        double phi = 0;
        if constexpr (Shape == profiletype::gaussian)
            phi = pk.c1 * profsetup::gaussfactor(pk.c2, d2);
        else if constexpr (Shape == profiletype::lorentzian)
            phi = pk.c3 / (1.0 + pk.c4 * d2);
        else
            phi = pk.shp * pk.c3 / (1.0 + pk.c4 * d2) + (1.0 - pk.shp) * pk.c1 * profsetup::gaussfactor(pk.c2, d2);
        return phi * A;
    }
}

void passcontext(int p, int shape, int q, profsetup::PassCtx& ctx)
{
    profsetup::passctx(p, shape, q, ctx);
    if (shape == profiletype::pearson7) mixlow = phasesets.mixmin[p];
}

template <int Shape>
void reflphase(int p, int mode, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
               Array3<double>& setfc1, Array3<double>& fobs)
{
    const int nrefl = nphasework.nrefl[p];
    profsetup::selectrecip(p);
    const Grid g = currentgrid();
    const int comps = wavecount.count == 2 ? 2 : 1;
    for (int q = 1; q <= comps; ++q) {
        profsetup::PassCtx ctx;
        passcontext(p, Shape, q, ctx);
        for (int i = 1; i <= nrefl; ++i) {
            Peak pk;
            double I = 0;
            peakof(ctx, g, i, ihkl, phkl, setfc, setfc1, pk, I);
            double iobs = 0;
            if (pk.j1 < pk.j2) {
                const double sI = ctx.scale * I;
                for (int j = pk.j1; j <= pk.j2; ++j) {
                    const double net = patarrays.yc[j];
                    const double obs = patarrays.y[j] - patarrays.bkg[j];
                    if (net > 0.0 && obs >= 0.0)
                        iobs += sI * shapeat<Shape>(pk, ctx.asym, g.tc[j] - pk.tth) * obs / net;
                }
                iobs = std::max(iobs, 0.0);
            }
            // |Fo| from Iobs = Scale |Fo|^2 L P R: it keeps the phase scale
            const double pos =
                ctx.f1 * setfc1(i, 1, p) + ctx.f2 * setfc1(i, 10, p) + ctx.f3 * setfc1(i, 13, p);
            const double L = ihkl(i, 4, p) * (q == 1 ? setfc(i, 4, p) : wavecount.ratio * setfc(i, 6, p));
            const double R = setfc1(i, q == 1 ? 14 : 15, p);
            const double den = pos * L * R;
            fobs(i, q, p) = iobs > 0.0 && den > 0.0 ? std::sqrt(iobs / den) : 0.0;
            fobs(i, q + 2, p) = iobs;
        }
    }
    int slotword = mode;
    reflfiles(p, ihkl, fobs, setfc, setfc1, 1, nrefl, slotword);
}

// One pass of the window factors of phase p.
template <int Shape>
void winphase(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    const int nrefl = nphasework.nrefl[p];
    profsetup::selectrecip(p);
    const Grid g = currentgrid();
    profsetup::PassCtx ctx;
    passcontext(p, Shape, 1, ctx);
    for (int i = 1; i <= nrefl; ++i) {
        Peak pk;
        double I = 0;
        peakof(ctx, g, i, ihkl, phkl, setfc, setfc1, pk, I);
        if (pk.j1 >= pk.j2) continue;
        // trapezoid rule over the window, summed as the values come
        double prev = shapeat<Shape>(pk, ctx.asym, g.tc[pk.j1] - pk.tth);
        double sum = 0;
        for (int j = pk.j1 + 1; j <= pk.j2; ++j) {
            const double v = shapeat<Shape>(pk, ctx.asym, g.tc[j] - pk.tth);
            sum += prev + v;
            prev = v;
        }
        const double pct = 100.0 * g.step / 2.0 * sum;
        double& factor = phkl(i, 5, p);
        if (pct < 99.5) factor = std::min(20.0, factor + (100.0 - pct));
        if (pct > 99.99) factor = std::max(2.0, factor - 1.0);
    }
}

// Lowers the working 2-theta limits by 2 x zero for the life of the object.
struct ShiftedLimits {
    double tmin, tmax;
    ShiftedLimits() : tmin(patarrays.tthmin), tmax(patarrays.tthmax)
    {
        const double zero = globpars[globslot::zero];
        patarrays.tthmin -= 2.0 * zero;
        patarrays.tthmax -= 2.0 * zero;
    }
    ~ShiftedLimits()
    {
        patarrays.tthmin = tmin;
        patarrays.tthmax = tmax;
    }
    ShiftedLimits(const ShiftedLimits&) = delete;
    ShiftedLimits& operator=(const ShiftedLimits&) = delete;
};

} // namespace

void reflshape(int shape, int phase, int mode, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
               Array3<double>& setfc1, Array3<double>& fobs)
{
    byshape(shape, [&](auto s) { reflphase<s()>(phase, mode, ihkl, phkl, setfc, setfc1, fobs); });
}

void phaseprofiles(int mode, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                   Array3<double>& setfc1, Array3<double>& fobs)
{
    ShiftedLimits shifted;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (phaseon[p] == 0) continue;
        for (int c = 1; c <= 5; ++c)
            for (int i = 1; i <= nphasework.nrefl[p]; ++i) fobs(i, c, p) = 0.0;
        reflshape(phasesets.profiletype[p], p, mode, ihkl, phkl, setfc, setfc1, fobs);
    }
}

void peakwindows(int firstpass, int lastpass, int, Array3<int>& ihkl, Array3<double>& phkl,
                 Array3<double>& setfc, Array3<double>& setfc1)
{
    ShiftedLimits shifted;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (phaseon[p] == 0) continue;
        for (int pass = firstpass; pass <= lastpass; ++pass)
            byshape(phasesets.profiletype[p], [&](auto s) { winphase<s()>(p, ihkl, phkl, setfc, setfc1); });
    }
}
