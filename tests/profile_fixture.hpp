#pragma once
// Helpers of the profile tests: a regular grid, one phase of a chosen shape
// with neutral settings, reflections placed by hand, and dispatch of the
// profile and derivative routines by shape.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "engine/lsgroups.hpp"
#include "engine/profderiv.hpp"
#include "engine/profiles.hpp"
#include "engine/shapes.hpp"
#include "records/workarrays.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

namespace pfx {

inline void setgrid(double tmin, double step, int n, double zero = 0.0)
{
    patarrays.npts = n;
    patarrays.tthmin = tmin;
    patarrays.step = step;
    patarrays.tthmax = tmin + (n - 1) * step;
    for (int j = 1; j <= n; ++j) {
        patarrays.tth[j] = tmin + (j - 1) * step;
        patarrays.tthcorr[j] = patarrays.tth[j] - 2 * zero;
    }
    globpars[globslot::zero] = zero;
}

inline void setzero(double zero)
{
    globpars[globslot::zero] = zero;
    for (int j = 1; j <= patarrays.npts; ++j)
        patarrays.tthcorr[j] = patarrays.tth[j] - 2 * zero;
}

// Clears every setting the profiles read and gives phase p the shape, a
// scale of 1, unit orientation values and wide mixing limits.
inline void resetphase(int p, int shape)
{
    phasesets = {};
    anisoflags = {};
    lsgroups = {};
    refflags = {};
    wavecount = {};
    datasettings = {};
    globpars = {};
    phasesets.profiletype[p] = shape;
    phasesets.phrecord[p][phrec::scale] = 1.0;
    phasesets.mixmin[p] = 0.0;
    phasesets.mixmax[p] = 1e7;
    for (int k = 1; k <= 3; ++k)
        phasesets.po[p][k] = 1.0;
    phfamily[p] = 6;
    phatomcount[p] = 0;
}

// Allocates the reflection arrays for nrefl reflections of nphase phases.
inline void setrefls(int p, int nrefl, int nphase = 1)
{
    allocreflarrays(std::max(nrefl, 1), nphase, patarrays.npts);
    nphasework.nphase = nphase;
    nphasework.nrefl = {};
    nphasework.nrefl[p] = nrefl;
    nphasework.maxrefl = std::max(nrefl, 1);
}

// Reflection i of phase p at 2-theta tth (degrees) with unit factors.
inline void putrefl(int p, int i, double tth, double F = 1.0, double window = 5.0, double winfactor = 1.0)
{
    ihkl(i, 1, p) = 1;
    ihkl(i, 4, p) = 1;
    setfc(i, 1, p) = F;
    setfc(i, 2, p) = tth;
    const double s = std::sin(tth * std::numbers::pi / 360.0) / wavecount.lambda1;
    setfc(i, 3, p) = s * s;
    setfc(i, 4, p) = 1.0;
    setfc(i, 5, p) = tth;
    setfc(i, 6, p) = 1.0;
    setfc(i, 7, p) = winfactor;
    phkl(i, 5, p) = window;
    setfc1(i, 1, p) = setfc1(i, 10, p) = setfc1(i, 13, p) = 1.0;
    setfc1(i, 14, p) = setfc1(i, 15, p) = 1.0;
}

inline void profile(int p, int shape)
{
    profshape(shapeor(shape, profiletype::pseudovoigt), p, derglob, ihkl, phkl, setfc, setfc1);
}

inline void derivs(int p, int shape, int slot = 1)
{
    dershape(shapeor(shape, profiletype::pseudovoigt), p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
}

inline void atomderivs(int p, int shape, int slot = 1)
{
    AtomDerivs at{derx, dery, derz, derocc, derbfac, derxph, deryph, derzph, derbph, derocph};
    dershapeat(shapeor(shape, profiletype::pseudovoigt), p, at, ihkl, phkl, setfc, setfc1, slot);
}

inline const char* shapename(int shape)
{
    switch (shape) {
    case profiletype::pearson7: return "Pearson VII";
    case profiletype::gaussian: return "Gaussian";
    case profiletype::lorentzian: return "Lorentzian";
    default: return "pseudo-Voigt";
    }
}

} // namespace pfx
