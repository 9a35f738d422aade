// Plot data of a refinement step (see plotdata.hpp).
#include "prelim/plotdata.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "engine/engineabort.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/sortrefl.hpp"
#include "records/plotrecs.hpp"
#include "records/background.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

// Turns the state of a refinement step into what the plot draws. plotdata copies the pattern
// arrays point by point, then calls fwhmmix, which evaluates each phase's width and mixing terms
// at its reflection angles and stores them by phase and reflection. The reflection rows are
// written after that, since they carry the stored widths. Both functions read the two-theta
// positions from setfc, so these must be current beforehand, and both end the run when a
// fixed-size table would overflow.
void fwhmmix(Array3<double>& setfc)
{
    const double deg = std::numbers::pi / 180.0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const auto& rec = phasesets.phrecord[p];
        const double m0 = rec[phrec::m0], m1 = rec[phrec::m1], m2 = rec[phrec::m2];
        const double w = rec[phrec::w], v = rec[phrec::v], u = rec[phrec::u];
        const double lo = phasesets.mixmin[p], hi = phasesets.mixmax[p];
        mixlow = lo;
        const int n = nphasework.nrefl[p];
        if (n > kMaxWidths) engineabort("OVERFLOW in fwhmmix");
        for (int j = 1; j <= n; ++j) {
            const double x = setfc(j, 2, p) * deg;
            const double t = std::tan(x / 2);
            double mix = 0.0;
            switch (phasesets.profiletype[p]) {
            case profiletype::pearson7:
                // The Pearson VII exponent is a polynomial in 1/x with x in radians, while the
                // pseudo-Voigt fraction below runs in tan(theta). The upper bound is applied last,
                // so hi wins should the two limits be crossed.
                mix = std::min(std::max(m0 + m1 / x + m2 / (x * x), lo), hi);
                break;
            case profiletype::pseudovoigt: mix = std::clamp(m0 + m1 * t + m2 * t * t, 0.0, 1.0); break;
            case profiletype::lorentzian: mix = 1.0; break;
            default: mix = 0.0; break;
            }
            reflwidths.tth[p][j] = setfc(j, 2, p);
            reflwidths.mix[p][j] = mix;
            // The polynomial can dip below zero, and fabs keeps the root real: u = 0.02, v =
            // -0.03, w = 0.01 at t = 0.6 sum to -0.0008, which gives a width of about 0.028.
            reflwidths.fwhm[p][j] = std::sqrt(std::fabs(u * t * t + v * t + w));
        }
    }
}

void plotdata(double factor, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& /*setfc1*/,
              Array3<double>& fobs)
{
    const int n = patarrays.npts;
    const bool fixed = bkgmode.code == bkgcode::points || bkgmode.code == bkgcode::polypoints;
    obspattern.first = 1;
    obspattern.last = n;
    obspattern.npts = n;
    for (int j = 1; j <= n; ++j) {
        obspattern.at(j, 1) = patarrays.tth[j];
        obspattern.at(j, 7) = patarrays.tthcorr[j];
        obspattern.at(j, 2) = fixed ? rawcounts[j] : patarrays.y[j];
        obspattern.at(j, 3) = patarrays.yc[j];
        obspattern.at(j, 8) = patarrays.bkg[j];
        plotbkg.col[1][j] = patarrays.bkg[j] + (fixed ? patarrays.fixbkg[j] : 0.0);
        plotbkg.col[2][j] = patarrays.bkg[j];
    }
    for (int k = 1; k <= Zoomlevels::kLevels; ++k) {
        auto& z = zoomlevels.level[k];
        z.first = 1;
        z.last = n;
        // An empty pattern has no point 1 or n to read, so its limits become 0.
        z.tthmin = n > 0 ? patarrays.tthcorr[1] : 0.0;
        z.tthmax = n > 0 ? patarrays.tthcorr[n] : 0.0;
        z.factor = factor;
    }
    zoomlevels.current = 1;

    fwhmmix(setfc);

    const bool two = wavecount.count == 2;
    reftable.rows = 0;
    for (int p = 1; p <= nphasework.nphase; ++p)
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            const double F = setfc(j, 1, p), F2 = F * F, mult = ihkl(j, 4, p);
            for (int q = 1; q <= (two ? 2 : 1); ++q) {
                // Tested before the increment, so row kRefTableRows itself can still be filled.
                // The test runs for each wavelength's row.
                if (reftable.rows >= kRefTableRows) engineabort("OVERFLOW in plotdata");
                const int r = ++reftable.rows;
                reftable(r, 1) = ihkl(j, 1, p);
                reftable(r, 2) = ihkl(j, 2, p);
                reftable(r, 3) = ihkl(j, 3, p);
                reftable(r, 4) = p;
                reftable(r, 6) = mult;
                reftable(r, 8) = F;
                reftable(r, 11) = setfc(j, 7, p);
                reftable(r, 13) = reflwidths.fwhm[p][j];
                if (q == 1) {
                    // Columns 9 and 10 put observed and calculated F squared under the same
                    // factor, without multiplicity, so polisting can subtract them directly.
                    reftable(r, 7) = mult * F2 * setfc(j, 4, p);
                    reftable(r, 9) = fobs(j, 1, p) * fobs(j, 1, p) * setfc(j, 4, p);
                    reftable(r, 10) = F2 * setfc(j, 4, p);
                    reftable(r, 12) = setfc(j, 2, p);
                } else {
                    // negative, so that the plot tells the second-wavelength rows apart
                    const double i2 = mult * F2 * setfc(j, 6, p) * wavecount.ratio;
                    // A zero intensity still gets -1e-8, so the sign survives. polisting skips
                    // rows with a negative column 7 and so uses each reflection once.
                    reftable(r, 7) = i2 > 0.0 ? -std::min(1e-8, i2) : -1e-8;
                    reftable(r, 9) = fobs(j, 2, p) * fobs(j, 2, p) * setfc(j, 6, p);
                    reftable(r, 10) = F2 * setfc(j, 6, p);
                    reftable(r, 12) = setfc(j, 5, p);
                }
            }
        }
    // Sorting waits until the rows of every phase are in, because they were appended phase by
    // phase.
    sortticks();
    plotready = 1;
}
