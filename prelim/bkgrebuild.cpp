// Background re-estimate (bkgestimate) and the Rietveld-stage rebuild
// (bkgrietveld); see bkgrebuild.hpp and bkgmodel.hpp.
#include "prelim/bkgrebuild.hpp"

#include <algorithm>

#include "records/pattern.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsstate.hpp"
#include "records/plotrecs.hpp"
#include "prelim/bkgmodel.hpp"
#include "records/params.hpp"
#include "prelim/plotdata.hpp"
#include "records/results.hpp"

// Fits the background anew on the current pattern, by a light path and a full one. bkgestimate
// normally keeps bkgtarget, seeds the coefficients in globpars from bkgfloor or bkgcheb, runs up
// to ten bkgcycle passes and copies the resulting curve into the pattern and plot tables.
// bkgrietveld starts further back: it finds new points, forms a new target from the counts and
// hands over to bkgbranches. Both change the shared patarrays, bkgmode and globpars in place.
void bkgestimate()
{
    // the interpolated background is fixed: nothing to refit
    if (bkgmode.code == bkgcode::points) return;
    double r = bkgmode.reftth;
    if (steprun.rietveld == 1 && steprun.prelim == 0) bkgfloor = globpars[1];
    double f = bkgfloor;
    int n = bkgmode.nbkgterms;
    if (bkgmode.code == bkgcode::polynomial) {
        globpars[1] = bkgfloor;
        for (int j = 2; j <= kMaxBkgCoef; ++j) globpars[std::size_t(j)] = 0.0;
        // With no usable floor the target falls back to the raw counts, the floor to their minimum
        // and reftth to its position; if even that minimum is at most 0.001, the floor becomes
        // 1.0.
        if (f <= 0.001) {
            f = 999999.9;
            for (int i = 1; i <= patarrays.npts; ++i) {
                bkgtarget[std::size_t(i)] = patarrays.y[std::size_t(i)];
                if (patarrays.y[std::size_t(i)] < f) {
                    f = patarrays.y[std::size_t(i)];
                    r = patarrays.tthcorr[std::size_t(i)];
                }
            }
            if (f <= 0.001) f = 1.0;
        }
        bkgmode.polydegree = bkgmode.nbkgterms;
    } else if (bkgmode.code == bkgcode::chebyshev) {
        // chebdegree still holds the previous term count here and is updated only after the copy.
        // Going from 6 terms to 9 seeds c1..c6 from bkgcheb and starts c7..c9 at zero.
        const int m = std::clamp(bkgmode.chebdegree, 0, kMaxBkgCoef);
        for (int j = 1; j <= kMaxBkgCoef; ++j) globpars[std::size_t(j)] = j <= m ? bkgcheb[std::size_t(j - 1)] : 0.0;
        bkgmode.chebdegree = bkgmode.nbkgterms;
    }
    bkgfloor = f;
    bkgmode.reftth = r;
    calcweights();
    bkgweights();
    KSTOP = 0;
    bkgfit.singular = 0;
    for (int k = 1; k <= 10; ++k) {
        // n is a local copy because bkgcycle sets it to 0 on convergence, while nbkgterms must
        // survive. The first rejected cycle also ends the loop, so KSTOP has to be cleared
        // beforehand.
        bkgcycle(k, 10, n);
        if (n == 0 || KSTOP > 0) break;
    }
    calcbkg(0);
    // the background column of the plotted pattern and the plot's two
    // background curves (the drawn one with the fixed background on top)
    const bool fixed = bkgmode.code == bkgcode::points || bkgmode.code == bkgcode::polypoints;
    for (int i = 1; i <= std::min(patarrays.npts, kMaxPatPoints); ++i) {
        const double b = patarrays.bkg[std::size_t(i)];
        obspattern.at(i, 8) = b;
        if (i <= kPlotPoints) {
            plotbkg.col[1][std::size_t(i)] = b + (fixed ? patarrays.fixbkg[std::size_t(i)] : 0.0);
            plotbkg.col[2][std::size_t(i)] = b;
        }
    }
}

void bkgrietveld(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs,
                 Array3<double>& phkl)
{
    static Bkgwpts rietpts; // the rebuild's own points; bkgpoints stays the user's
    // Must precede bkgdefpts, which reads the reflection table prepared here and needs wmax.
    const double wmax = bkgrefltable(ihkl, phkl, setfc, false);
    const double tmin = patarrays.tthmin, tmax = patarrays.tthmax;
    const double zero = globpars[globslot::zero];
    // The limits stay shifted until bkgbranches, which receives the saved ones to put back. With
    // zero = 0.05, a range of 10 to 90 becomes 9.9 to 89.9.
    patarrays.tthmin = tmin - 2.0 * zero;
    patarrays.tthmax = tmax - 2.0 * zero;
    bkgdefpts(rietpts.count, rietpts.tth, rietpts.counts, wmax);
    const int npts = patarrays.npts;
    for (int i = 1; i <= npts; ++i) bkgtarget[std::size_t(i)] = patarrays.y[std::size_t(i)];
    double best = bkgfloor;
    if (bkgmode.code == bkgcode::polynomial) {
        best = 999999.9;
        // The first and last points are left out because the mean below needs a neighbour on both
        // sides.
        for (int i = 2; i <= npts - 1; ++i) {
            const double c = patarrays.y[std::size_t(i)];
            if (c > 0.001 && c < best) {
                bkgmode.reftth = patarrays.tthcorr[std::size_t(i)];
                best = (patarrays.y[std::size_t(i - 1)] + c + patarrays.y[std::size_t(i + 1)]) / 3.0;
            }
        }
    }
    if (best <= 0.001) best = 1.0;
    bkginterp(rietpts.count, rietpts.tth, rietpts.counts);
    bkgbranches(best, tmin, tmax);
    plotdata(1.0, ihkl, setfc, setfc1, fobs);
}
