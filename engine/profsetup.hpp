#pragma once
// Per-reflection set-up shared by the profile routines and the profile
// derivative routines: the phase's values for one wavelength pass, and for
// each reflection its angle, anisotropic replacements, shape parameter,
// width, shape constants, summation window and intensity. Both families of
// routines run exactly this set-up, so a derivative always belongs to the
// profile that was computed.

#include "engine/vecmath.hpp"
#include "records/datasettings.hpp"
#include "records/workarrays.hpp"

namespace profsetup {

// One phase in one wavelength pass.
struct PassCtx {
    int p = 0;
    int shape = 0;          // profiletype:: code
    int pass = 1;           // 1 first wavelength, 2 second
    double lambda = 0;      // wavelength of the pass (Angstrom)
    double ratio = 1;       // intensity ratio (1 in pass 1)
    double asym = 0, m0 = 0, m1 = 0, m2 = 0, w = 0, v = 0, u = 0, scale = 0;
    double f1 = 1, f2 = 0, f3 = 0;   // fractions of the orientation planes
    double mixmin = 0, mixmax = 0;
    bool aniso = false;              // anisotropic count above 0
    bool on[7] = {};                 // replaced: w, v, u, m0, m1, m2 (places 1-6)
    const double* coef = nullptr;    // phrecord of the phase, places 1..44
    // grid, with the 2-theta limits shifted by -2 zero
    int npts = 0;
    double tmin = 0, tmax = 0, step = 1;
    const double* tc = nullptr;      // corrected 2-theta, points 1..npts
};

// One reflection in one pass.
struct Refl {
    bool eval = false;        // the window holds points to evaluate
    int i1 = 0, i2 = -1;      // first and last point of the window
    double tthdeg = 0;        // 2-theta of the pass (degrees)
    double x = 0;             // 2-theta in radians
    double theta = 0, sinth = 0, costh = 0, tanth = 0;
    double d2 = 0;            // d^2 = 1 / (4 s2)
    double t[7] = {};         // hklterms T1..T6 (when anisotropic)
    double w = 0, v = 0, u = 0, m0 = 0, m1 = 0, m2 = 0; // after replacement
    double shp = 0;           // m (Pearson VII) or eta (pseudo-Voigt), clamped
    double H = 0;             // FWHM in degrees (Lorentzian: unclamped)
    double H2 = 0;            // clamped square of the width
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // shape constants (phkl 1-4)
    double tm = 0;            // 2^(1/m) (Pearson VII)
    double rr = 0;            // R'/R = psi(m) - psi(m - 1/2)
    // intensity pieces: K = mult F2 pos lp sr ratio
    double mult = 0, F2 = 0, pos = 0, lp = 0, sr = 0;
    double K = 0;
};

// Fills the pass context of phase p for the given shape (profiletype::).
void passctx(int p, int shape, int pass, PassCtx& ctx);

// Sets up reflection i; returns r.eval. Pearson VII needs two window points,
// the other shapes one. Ends the run with "ERROR IN MMPSI" when the digamma
// function fails for m or m - 1/2.
bool reflsetup(const PassCtx& ctx, int i, const Array3<int>& ihkl, const Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1, Refl& r);

// Runs visit(ctx, pass, i, r) for the reflections i = 1..nrefl of phase p
// in each wavelength pass (two with two wavelengths), ctx set up for the
// pass and r for the reflection (r.eval as reflsetup returns it).
template <class F>
void eachrefl(int p, int shape, int nrefl, const Array3<int>& ihkl, const Array3<double>& phkl,
              const Array3<double>& setfc, const Array3<double>& setfc1, F&& visit)
{
    const int passes = wavecount.count == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        PassCtx ctx;
        passctx(p, shape, pass, ctx);
        for (int i = 1; i <= nrefl; ++i) {
            Refl r;
            reflsetup(ctx, i, ihkl, phkl, setfc, setfc1, r);
            visit(ctx, pass, i, r);
        }
    }
}

// Makes the reciprocal cell of phase p the reciprocal part of curcell.
void selectrecip(int p);

// The one transcendental factor of a peak at each point j of its window,
// with Delta = tc[j] - 2-theta of the pass:
//   Pearson VII: f[j] = (1 + C4 Delta^2)^-m = exp(-m g[j]), g[j] = log1p(C4 Delta^2);
//   Gaussian and pseudo-Voigt: f[j] = exp(-C2 Delta^2) (no g);
// computed as pviifactor and gaussfactor below, a window at a time.
//   Lorentzian: none (both null).
// The values are computed once and kept per phase, pass and reflection:
// the profile, derivative and atomic routines of the same cycle take them
// again as long as the reflection's window, angle, shape constants and the
// corrected grid at the window ends are the same. Point j at f[j - r.i1];
// valid until the next call for the same phase, pass and reflection.
// The factors of one point, as every routine that evaluates a peak takes
// them: (1 + c Delta^2)^-m and exp(-c Delta^2) from Delta^2.
inline double pviifactor(double c, double m, double d2) { return vecmath::expv(-m * vecmath::log1pv(c * d2)); }
inline double gaussfactor(double c, double d2) { return vecmath::expv(-c * d2); }

struct PeakFactors {
    const double* f = nullptr;
    const double* g = nullptr;
};
PeakFactors peakfactors(const PassCtx& ctx, int i, const Refl& r);

} // namespace profsetup
