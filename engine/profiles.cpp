// Peak-profile functions (see profiles.hpp).
#include "engine/profiles.hpp"

#include <algorithm>
#include <cmath>

#include "records/datasettings.hpp"
#include "engine/profsetup.hpp"
#include "engine/shapes.hpp"
#include "engine/widenarrow.hpp"
#include "records/workstore.hpp"

namespace {

using profsetup::PassCtx;
using profsetup::Refl;

// Peak value P, asymmetry factor A and d(P A)/dDelta at Delta (degrees);
// f is the point's peak factor (profsetup::peakfactors).
template <int Shape>
inline void peakat(const PassCtx& ctx, const Refl& r, double dl, double f, double& pa, double& dpa)
{
    const double d2 = dl * dl;
    if constexpr (Shape == profiletype::pearson7) {
        const double m = r.shp;
        const double u1 = 1.0 + r.c4 * d2;
        // c1 x c3 scales the area to one and f is (1 + c4 Delta^2)^-m, so the power is not
        // computed again here.
        const double P = r.c1 * r.c3 * f;
        const double q = 1.0 / r.c4;
        const double S = d2 + q;
        const double S15 = S * std::sqrt(S);
        const double A = 1.0 + ctx.asym * d2 * dl / S15;
        pa = P * A;
        // The second term is dA/dDelta in closed form: differentiating Delta^3 / S^1.5 gives 3
        // Delta^2 (S - Delta^2) / S^2.5, and S - Delta^2 is just q.
        dpa = P * (-2.0 * m * r.c4 * dl / u1 * A + 3.0 * ctx.asym * d2 * q / (S15 * S));
    } else {
        // The sign s makes the correction odd in Delta: with positive asym the low-angle side is
        // raised and the high-angle side lowered. The choice of s at Delta = 0 has no effect,
        // because both A - 1 and dA vanish there.
        const double s = dl >= 0 ? 1.0 : -1.0;
        const double A = 1.0 - s * ctx.asym * d2 / r.tanth;
        const double dA = -2.0 * s * ctx.asym * dl / r.tanth;
        double P = 0, dP = 0;
        if constexpr (Shape == profiletype::gaussian) {
            P = r.c1 * f;
            dP = -2.0 * r.c2 * dl * P;
        } else if constexpr (Shape == profiletype::lorentzian) {
            const double u1 = 1.0 + r.c4 * d2;
            P = r.c3 / u1;
            dP = -2.0 * r.c4 * dl * P / u1;
        } else {
            const double u1 = 1.0 + r.c4 * d2;
            const double L = r.c3 / u1;
            const double G = r.c1 * f;
            P = r.shp * L + (1.0 - r.shp) * G;
            dP = r.shp * (-2.0 * r.c4 * dl * L / u1) + (1.0 - r.shp) * (-2.0 * r.c2 * dl * G);
        }
        pa = P * A;
        dpa = dP * A + P * dA;
    }
}

// The points of one reflection's window: the profile, and the zero and
// roughness derivatives. Written so that the compiler runs it on vectors:
// the reflection's constants are local copies, every array its own; the
// values are those of peakat, operation for operation.
template <int Shape>
[[gnu::always_inline]] inline void windowbody(const PassCtx& c0, const Refl& r0, int n, const double* __restrict tc,
                                              const double* __restrict f, double I, double sI, double ga1,
                                              double ga2, double* __restrict prof, double* __restrict dzero,
                                              double* __restrict dabs1, double* __restrict dabs2)
{
    // peakat reads nothing but asym from the context, so only that is copied. If peakat comes to
    // use another field, it must be copied here too.
    PassCtx ctx;
    ctx.asym = c0.asym;
    const Refl r = r0;
    // With both roughness factors zero the two columns would only receive zeros, so the second
    // loop skips them. Its other statements must stay the same as in the first.
    if (ga1 != 0.0 || ga2 != 0.0) {
        for (int k = 0; k < n; ++k) {
            double pa, dpa;
            // No factors exist for a Lorentzian, so f must not be read for that shape.
            peakat<Shape>(ctx, r, tc[k] - r.tthdeg, Shape != profiletype::lorentzian ? f[k] : 0.0, pa, dpa);
            prof[k] += I * pa;
            // the corrected 2-theta moves by -2 per unit of zero
            dzero[k] += -2.0 * sI * dpa;
            dabs1[k] += ga1 * pa;
            dabs2[k] += ga2 * pa;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            double pa, dpa;
            peakat<Shape>(ctx, r, tc[k] - r.tthdeg, Shape != profiletype::lorentzian ? f[k] : 0.0, pa, dpa);
            prof[k] += I * pa;
            dzero[k] += -2.0 * sI * dpa;
        }
    }
}

// The two lists must keep the same names and order as each other, and the order of windowbody's
// parameters.
#define VARDEL_WINDOW_ARGS                                                                                   \
    const PassCtx &ctx, const Refl &r, int n, const double *tc, const double *f, double I, double sI, double ga1, \
        double ga2, double *prof, double *dzero, double *dabs1, double *dabs2
#define VARDEL_WINDOW_PASS ctx, r, n, tc, f, I, sI, ga1, ga2, prof, dzero, dabs1, dabs2

VARDEL_WIDE_NARROW(template <int Shape>, window, <Shape>, (VARDEL_WINDOW_ARGS), (VARDEL_WINDOW_PASS),
                   windowbody<Shape>)

template <int Shape>
void profphase(int p, Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1)
{
    const int n = patarrays.npts;
    double* prof = phprofile.column(p);
    // Cleared before the test for reflections, so a phase without any leaves a row of zeros and
    // not its previous profile.
    std::fill(prof, prof + n, 0.0);
    const int nrefl = nphasework.nrefl[p];
    if (nrefl <= 0)
        return;
    profsetup::selectrecip(p);
    double* dzero = derglob.column(1);
    double* dabs1 = derglob.column(2);
    double* dabs2 = derglob.column(3);
    auto visit = [&](const PassCtx& ctx, int pass, int i, const Refl& r) {
        // Stored before the eval test, so reflections whose window is empty get their constants as
        // well.
        phkl(i, 1, p) = r.c1;
        phkl(i, 2, p) = r.c2;
        phkl(i, 3, p) = r.c3;
        phkl(i, 4, p) = r.c4;
        if (!r.eval)
            return;
        // The profile row stays unscaled and takes I; the derivative columns are of the scaled
        // profile and take sI.
        const double I = r.K;
        const double sI = ctx.scale * I;
        // Scale x intensity without the roughness factor, times dSR/dAbs
        const double I0 = ctx.scale * r.mult * r.F2 * r.pos * r.lp * ctx.ratio;
        const double ga1 = I0 * setfc1(i, pass == 1 ? 16 : 18, p);
        const double ga2 = I0 * setfc1(i, pass == 1 ? 17 : 19, p);
        const double* f = profsetup::peakfactors(ctx, i, r).f;
        // Points count from 1 and the output columns from 0, while tc is indexed by the point
        // number itself. A window from point 5 to 8 gives o = 4 and len = 4, with tc read from
        // element 5.
        const int o = r.i1 - 1, len = r.i2 - r.i1 + 1;
        window<Shape>(ctx, r, len, ctx.tc + r.i1, f, I, sI, ga1, ga2, prof + o, dzero + o, dabs1 + o, dabs2 + o);
    };
    profsetup::eachrefl(p, Shape, nrefl, ihkl, phkl, setfc, setfc1, visit);
}

} // namespace

void profshape(int shape, int p, Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1)
{
    // s() is a compile-time constant, which lets the run-time code select an instance of
    // profphase.
    byshape(shape, [&](auto s) { profphase<s()>(p, derglob, ihkl, phkl, setfc, setfc1); });
}
