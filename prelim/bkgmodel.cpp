// Background models: bkgmodel, the default interpolation points, the
// target background and the term-count searches (see bkgmodel.hpp).
#include "prelim/bkgmodel.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "datain/rdphase.hpp"
#include "engine/calcpat.hpp"
#include "engine/engineabort.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/lsstate.hpp"
#include "engine/sortrefl.hpp"
#include "engine/chebyshev.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "prelim/plotdata.hpp"
#include "records/reftable.hpp"

namespace {

// Estimates the background under a pattern and fits a model to it. bkgmodel lists the reflections,
// picks or reads interpolation points, and turns them into the target curve bkgtarget; bkgbranches
// then keeps that curve as a fixed background or searches for the best number of Chebyshev or
// polynomial terms with bkgcycle. The steps share patarrays, bkgwpts, bkgmode, bkgfit and
// globpars, so their order matters: smallestcount fills the target with observed counts before
// bkginterp overwrites the stretches between points. During point selection the limits in
// patarrays are corrected for the zero, and they are put back afterwards. Point indices start at
// 1.
double& y(int i) { return patarrays.y[std::size_t(i)]; }
double& t(int i) { return patarrays.tthcorr[std::size_t(i)]; }
double& target(int i) { return bkgtarget[std::size_t(i)]; }

// The inner max keeps the bounds of std::clamp in order when there are no points; the result is
// then 1.
int clampi(int i) { return std::clamp(i, 1, std::max(patarrays.npts, 1)); }

// Point index of a distance d (degrees) from the working minimum: INT(d /
// step) + 2, or + 1 when d is a whole number of steps.
int pointafter(double d)
{
    const double r = d / patarrays.step;
    const double n = std::round(r);
    // Without the tolerance, a quotient rounded to just above a whole number would skip a point.
    // With step 0.02, d = 0.04 gives index 3 and d = 0.05 gives 4, the first point at or after d.
    if (std::fabs(r - n) < 1e-6) return int(n) + 1;
    return int(r) + 2;
}

// Sorts points 1..n of a point set by 2-theta, the counts moving along.
void sortpoints(int n, std::array<double, kMaxWorkPoints + 1>& tth, std::array<double, kMaxWorkPoints + 1>& cnt)
{
    if (n < 2) return;
    std::vector<double> keys(tth.begin() + 1, tth.begin() + 1 + n);
    std::vector<int> idx(static_cast<std::size_t>(n));
    std::iota(idx.begin(), idx.end(), 1);
    shellsrt(keys, idx, n);
    // The counts go through a copy because writing them in place would overwrite values still to
    // be moved; idx holds their old 1-based positions.
    std::vector<double> c(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) c[std::size_t(j)] = cnt[std::size_t(idx[std::size_t(j)])];
    for (int j = 0; j < n; ++j) {
        tth[std::size_t(j + 1)] = keys[std::size_t(j)];
        cnt[std::size_t(j + 1)] = c[std::size_t(j)];
    }
}

void keepbest(int n)
{
    bkgfit.bestn = n;
    for (int j = 1; j <= kMaxBkgCoef; ++j) bkgfit.bestcoef[std::size_t(j)] = globpars[std::size_t(j)];
}

// Coefficients b1..bn from the best trial, the rest cleared.
void takebest(int n)
{
    for (int j = 1; j <= kMaxBkgCoef; ++j) globpars[std::size_t(j)] = j <= n ? bkgfit.bestcoef[std::size_t(j)] : 0.0;
}

// Cycles of one trial until convergence, a rejected cycle or 10 cycles.
void runtrial(int n)
{
    KSTOP = 0;
    // bkgcycle zeroes its count on convergence, so it gets a copy and n survives.
    int nn = n;
    for (int k = 1; k <= 10; ++k) {
        bkgcycle(k, 10, nn);
        if (nn == 0 || KSTOP > 0) break;
    }
}

// Mean of the two R factors left by the last bkgrfac, the figure by which the searches compare
// trials.
double trialr() { return 0.5 * (rfacs[rfac::rp] + rfacs[rfac::rwp]); }

void chebsearch()
{
    // All 36 starting values come from the target at once; each trial takes its two new terms from
    // this table.
    chebcoef(-1.0, 1.0, bkgcheb, kMaxBkgCoef);
    bkgmode.chebdegree = 16;
    for (int j = 1; j <= 16; ++j) globpars[std::size_t(j)] = bkgcheb[std::size_t(j - 1)];
    bkgweights();
    double bestr = 9999.9;
    bkgfit.bestn = 0;
    for (int tr = 1; tr <= 10; ++tr) {
        // The trials run over 18, 20, ... 36 terms, ending exactly at kMaxBkgCoef. Lower terms
        // start from the previous trial's result.
        bkgmode.chebdegree += 2;
        const int m = bkgmode.chebdegree;
        bkgmode.nbkgterms = m;
        globpars[std::size_t(m - 1)] = bkgcheb[std::size_t(m - 2)];
        globpars[std::size_t(m)] = bkgcheb[std::size_t(m - 1)];
        runtrial(m);
        const double r = trialr();
        bkgfit.rtrial[std::size_t(tr)] = r;
        // More terms must pay for themselves by over 0.5. With 8.0 at 18 terms, 7.6 at 20 is
        // passed over and 7.4 at 22 is kept.
        if (r < bestr - 0.5) {
            bestr = r;
            keepbest(m);
        }
    }
    if (bkgfit.bestn == 0) keepbest(bkgmode.chebdegree);
    bkgmode.chebdegree = bkgfit.bestn;
    bkgmode.polydegree = 0;
    takebest(bkgfit.bestn);
}

void polysearch(double best)
{
    const double lo0 = patarrays.tthmin, hi0 = patarrays.tthmax;
    const int npts = patarrays.npts;
    const double range = hi0 - lo0;
    int nseg = int(range / 20.0);
    // A remainder above 10 degrees becomes a segment of its own: a range of 75 gives 4 segments,
    // one of 65 gives 3 and leaves its last 5 degrees out.
    if (range - 20.0 * nseg > 10.0) ++nseg;
    std::vector<double> segmean(std::size_t(std::max(nseg, 1)), 0.0);
    double total = 0.0;
    for (int s = 0; s < nseg; ++s) {
        const double lo = std::max(lo0, lo0 + 20.0 * s), hi = std::min(hi0, lo0 + 20.0 * (s + 1));
        const int i1 = std::min(pointafter(lo - lo0), npts);
        const int i2 = std::min(int((hi - lo0) / patarrays.step) + 1, npts);
        if (i1 < i2) {
            double sum = 0.0;
            for (int i = i1; i <= i2; ++i) sum += target(i) - best;
            segmean[std::size_t(s)] = sum / (i2 - i1);
            total += sum;
        }
    }
    const double mean = npts > 0 ? total / npts : 0.0;
    double spread = 0.0;
    if (mean > 50.0)
        for (int s = 0; s < nseg; ++s) spread += std::fabs(segmean[std::size_t(s)] - mean) / mean;
    // Uneven means that the segment means differ from the overall mean by more than 30 percent on
    // average. Such a background may take up to 9 terms, but an extra term must then lower R by
    // more than 3 instead of 0.3.
    const bool uneven = mean > 50.0 && spread > 0.3 * nseg;
    int nmax = uneven ? 9 : 6, s0 = 3;
    double gain = uneven ? 3.0 : 0.3;
    // With a standard phase set, the trials cover 6 to 9 terms, or 8 to 11 when its weight is
    // above 40; this overrides the choice made from the segments.
    if (datasettings.stdphase != -1) {
        if (datasettings.stdweight <= 40.0) {
            nmax = 9;
            s0 = 5;
        } else {
            nmax = 11;
            s0 = 7;
        }
        gain = 1.0;
    }
    for (int j = 1; j <= kMaxBkgCoef; ++j) globpars[std::size_t(j)] = 0.0;
    bkgfloor = best;
    calcweights();
    // Comes after calcweights so that the fit sees the 1/target weights.
    bkgweights();
    // The first trial starts from a flat line at the smallest smoothed count; later ones go on
    // from the coefficients reached so far, with the added term at 0.
    globpars[1] = bkgfloor;
    bkgmode.code = bkgcode::polynomial;
    double bestr = 999.9;
    bkgfit.bestn = 0;
    for (int n = s0 + 1; n <= nmax; ++n) {
        bkgmode.nbkgterms = n;
        bkgmode.polydegree = n;
        runtrial(n);
        const double r = trialr();
        bkgfit.rtrial[std::size_t(n - s0)] = r;
        if (r < bestr - gain) {
            bestr = r;
            keepbest(n);
        }
    }
    if (bkgfit.bestn == 0) keepbest(nmax);
    bkgmode.polydegree = bkgfit.bestn;
    takebest(bkgfit.bestn);
}

// Step 5 of the model: the target outside the points and the smallest
// smoothed count (999999.9 when no count exceeds 0.001).
double smallestcount()
{
    const int npts = patarrays.npts;
    double best = 999999.9;
    // The end points are left out because the mean needs both neighbours.
    for (int i = 2; i <= npts - 1; ++i) {
        target(i) = y(i);
        if (y(i) > 0.001 && y(i) < best) {
            bkgmode.reftth = t(i);
            // Later counts are compared with this mean, not with the lowest count: 10 between 13
            // and 16 sets 13, so a later 12 still replaces it and moves the reference angle.
            best = (y(i - 1) + y(i) + y(i + 1)) / 3.0;
        }
    }
    // Empty neighbours can pull the mean under the threshold: 0.002 between two zeros gives
    // 0.0007, and 1.0 is used instead.
    if (best <= 0.001) best = 1.0;
    if (best == 999999.9) msgreport(0, "No positive counts: the background cannot be estimated", 2);
    if (npts >= 1) target(1) = y(1);
    return best;
}

} // namespace

// Maps yv from -1..1 onto the working range and returns the target at the first point at or after
// it. For limits 10 and 90, yv = 0.5 gives 70.
double bkgsample(double yv)
{
    const double lo = patarrays.tthmin, hi = patarrays.tthmax;
    const double x = std::max(((hi - lo) * yv + lo + hi) / 2.0, lo);
    const int i = std::min(pointafter(x - lo), patarrays.npts);
    return target(std::max(i, 1));
}

// Samples the target at the n Chebyshev nodes of a..b and sums them against cosines. A constant
// target of 50 gives 100 for the first coefficient and 0 for the rest, so the series must take the
// first one by half. coef counts from 0, f from 1.
void chebcoef(double a, double b, std::span<double> coef, int n)
{
    const double pi = std::numbers::pi;
    const double bma = 0.5 * (b - a), bpa = 0.5 * (b + a);
    std::vector<double> f(std::size_t(n) + 1);
    for (int k = 1; k <= n; ++k) f[std::size_t(k)] = bkgsample(std::cos(pi * (k - 0.5) / n) * bma + bpa);
    for (int j = 1; j <= n; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= n; ++k) sum += f[std::size_t(k)] * std::cos(pi * (j - 1) * (k - 0.5) / n);
        coef[std::size_t(j - 1)] = 2.0 / n * sum;
    }
}

// Fills reftable with the reflections of all phases in order of position and returns the largest
// root of the phase widths w, or -99.9 without phases. With setunit, column 5 of phkl is
// overwritten by 3.0.
double bkgrefltable(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, bool setunit)
{
    const int nph = nphasework.nphase;
    int total = 0;
    for (int p = 1; p <= nph; ++p) {
        total += nphasework.nrefl[p];
        if (setunit)
            for (int i = 1; i <= nphasework.nrefl[p]; ++i) phkl(i, 5, p) = 3.0;
    }
    // The longer the list, the higher the bar: reflections whose column 7 of setfc is below this
    // limit get no row.
    const double limit = total > 1500 ? 1.06 : total > 500 ? 1.03 : 1.0;
    reftable.rows = 0;
    double wmax = -99.9;
    const bool two = wavecount.count == 2;
    int rows = 0;
    for (int p = 1; p <= nph; ++p) {
        const double v = std::sqrt(std::max(phasesets.phrecord[p][phrec::w], 0.0));
        wmax = std::max(wmax, v);
        for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
            if (setfc(i, 7, p) < limit) continue;
            for (int pass = 0; pass < (two ? 2 : 1); ++pass) {
                if ((rows + 1) * 7 > kSortWords || rows + 1 > kMaxReflRows) engineabort("OVERFLOW in bkgmodel");
                double* r = &sortbuf[std::size_t(rows * 7 + 1)];
                r[0] = ihkl(i, 1, p);
                r[1] = ihkl(i, 2, p);
                r[2] = ihkl(i, 3, p);
                r[3] = ihkl(i, 4, p);
                // The second wavelength gets a row of its own, marked by a negative phase number
                // and placed by column 5 instead of 2.
                r[4] = pass == 0 ? p : -p;
                r[5] = setfc(i, pass == 0 ? 2 : 5, p);
                r[6] = v * phkl(i, 5, p) * setfc(i, 7, p);
                ++rows;
            }
        }
    }
    if (rows > 1) shellsort(1, rows, 7, 6);
    // Target columns of the seven sorted words; the position, the sort key, lands in column 12,
    // where bkgdefpts reads it.
    static constexpr int dest[7] = {1, 2, 3, 6, 4, 12, 13};
    for (int r = 1; r <= rows; ++r)
        for (int w = 0; w < 7; ++w) reftable(r, dest[w]) = sortbuf[std::size_t((r - 1) * 7 + 1 + w)];
    reftable.rows = rows;
    return wmax;
}

// Chooses points between the reflections, fills wide gaps, then slides the inner points to nearby
// minima. Needs reftable sorted by position and the corrected limits in patarrays.
void bkgdefpts(int& count, std::array<double, kMaxWorkPoints + 1>& tth, std::array<double, kMaxWorkPoints + 1>& cnt,
               double wmax)
{
    const double mn = patarrays.tthmin, mx = patarrays.tthmax, st = patarrays.step;
    const int npts = patarrays.npts;
    const int nref = reftable.rows;
    auto tt = [](int r) { return reftable(r, 12); };
    auto at = [&](double d) { return clampi(int(d / st) + 1); };
    std::vector<double> deltath(std::size_t(nref) + 1, 0.0);
    // Half the gap to the next reflection, at most 1 degree: 30.0 and 31.6 give 0.8 and a point at
    // 30.8, while 30 and 34 give a point at 31.
    for (int r = 1; r < nref; ++r) deltath[std::size_t(r)] = std::min(1.0, (tt(r + 1) - tt(r)) / 2.0);
    if (nref >= 1) deltath[std::size_t(nref)] = std::min(1.0, (mx - tt(nref)) / 2.0);
    const double d0 = std::min(1.0, ((nref >= 1 ? tt(1) : mx) - mn) / 2.0);

    tth.fill(0.0);
    cnt.fill(0.0);
    tth[1] = mn;
    cnt[1] = y(1);
    tth[2] = mn + d0;
    cnt[2] = y(at(d0));
    count = 2;
    auto add = [&](double x, double c) {
        if (count >= kMaxWorkPoints) return false;
        ++count;
        tth[std::size_t(count)] = x;
        cnt[std::size_t(count)] = c;
        return true;
    };

    const double h = nref < 1501 ? std::max(wmax, 0.35) : 0.2;
    for (int r = 1; r <= nref; ++r)
        if (deltath[std::size_t(r)] >= h) {
            const double x = tt(r) + deltath[std::size_t(r)];
            add(x, y(at(x - mn)));
        }
    // When the table is full, the end of the pattern replaces the last point, so the set still
    // reaches the upper limit.
    if (!add(t(npts), y(npts))) {
        tth[std::size_t(count)] = t(npts);
        cnt[std::size_t(count)] = y(npts);
    }

    // fill the wide gaps with the lowest point inside them
    const double G = nref >= 1501 ? 3.0 : 5.0, m = nref >= 1501 ? 0.5 : 0.8;
    // New points are appended beyond n and sorted in after the pass, so one pass sees just the old
    // neighbours. A gap may be split again in the next pass; a full table adds nothing and ends
    // the loop.
    for (;;) {
        int added = 0;
        const int n = count;
        for (int j = 1; j < n; ++j) {
            if (tth[std::size_t(j + 1)] - tth[std::size_t(j)] < G) continue;
            // The margin m keeps a new point clear of both neighbours, so the pieces become
            // shorter than the gap.
            const int i1 = at(tth[std::size_t(j)] + m - mn), i2 = at(tth[std::size_t(j + 1)] - m - mn);
            double low = 1e11;
            int il = 0;
            for (int i = i1; i <= i2; ++i)
                if (y(i) < low) {
                    low = y(i);
                    il = i;
                }
            if (il > 0 && t(il) > 0.0 && add(t(il), y(il))) ++added;
        }
        if (added == 0) break;
        sortpoints(count, tth, cnt);
    }

    // move every interior point to the lowest count near it
    const double w = std::max(wmax, 0.5);
    for (int j = 2; j <= count - 1; ++j) {
        const double xj = tth[std::size_t(j)];
        // The window stops at the neighbours, the left one already moved, and the search leaves
        // out both window ends. The points thus keep their ascending order, which bkginterp needs.
        const double a = std::min(xj - tth[std::size_t(j - 1)], w), b = std::min(tth[std::size_t(j + 1)] - xj, w);
        const double lo = std::max(xj - a, mn), hi = std::min(xj + b, mx);
        const int i1 = std::min(int((lo - mn) / st) + 1, npts), i2 = std::min(int((hi - mn) / st) + 1, npts);
        if (i1 + 1 >= i2) continue;
        double low = 1e11;
        int il = 0;
        for (int i = i1 + 1; i <= i2 - 1; ++i)
            if (y(i) < low) {
                low = y(i);
                il = i;
            }
        if (il >= 2 && il <= npts - 1) {
            tth[std::size_t(j)] = t(il);
            cnt[std::size_t(j)] = (y(il - 1) + y(il) + y(il + 1)) / 3.0;
        }
    }
}

// Draws straight lines between points in ascending order. Points at 20 and 22 with counts 100 and
// 60 give 90 at 20.5. Outside the points the target keeps the observed counts.
void bkginterp(int count, const std::array<double, kMaxWorkPoints + 1>& tth,
               const std::array<double, kMaxWorkPoints + 1>& cnt)
{
    const double mn = patarrays.tthmin, st = patarrays.step;
    for (int j = 1; j < count; ++j) {
        const double xj = tth[std::size_t(j)], xk = tth[std::size_t(j + 1)];
        const int i1 = clampi(int((xj - mn) / st + 1.0)), i2 = clampi(int((xk - mn) / st + 1.0));
        target(i1) = cnt[std::size_t(j)];
        // Two points at the same angle would divide by zero.
        if (xk <= xj) continue;
        for (int i = i1 + 1; i <= i2; ++i)
            target(i) = cnt[std::size_t(j)] + (t(i) - xj) / (xk - xj) * (cnt[std::size_t(j + 1)] - cnt[std::size_t(j)]);
    }
    if (patarrays.npts >= 1) target(patarrays.npts) = y(patarrays.npts);
}

// Expects the corrected limits in patarrays and leaves tmin and tmax there on each path.
void bkgbranches(double best, double tmin, double tmax)
{
    const int npts = patarrays.npts;
    bkgfit.singular = 0; // the whole term search is one fit: one report at most
    if (bkgmode.code == bkgcode::points) {
        bkgfloor = best;
        bkgmode.polydegree = 0;
        bkgmode.chebdegree = 0;
        listline("");
        listline(" Background modelled by interpolation points ");
        for (int i = 1; i <= npts; ++i) {
            patarrays.bkg[std::size_t(i)] = 0.0;
            patarrays.fixbkg[std::size_t(i)] = target(i);
            if (i <= kMaxPatPoints) {
                obspattern.at(i, 8) = target(i);
                obspattern.at(i, 9) = target(i);
            }
        }
        subbkg();
        // polydegree is 0 here, so all 36 coefficients are cleared.
        for (int j = bkgmode.polydegree + 1; j <= kMaxBkgCoef; ++j) globpars[std::size_t(j)] = 0.0;
        patarrays.tthmin = tmin;
        patarrays.tthmax = tmax;
        return;
    }
    if (bkgmode.code == bkgcode::chebyshev) {
        // Must precede chebsearch, because derivs takes twice the zero off the limits itself.
        patarrays.tthmin = tmin;
        patarrays.tthmax = tmax;
        chebsearch();
    } else {
        polysearch(best);
        patarrays.tthmin = tmin;
        patarrays.tthmax = tmax;
    }
    // The last trial need not be the winner, so the background is computed again from the
    // coefficients kept.
    calcbkg(0);
}

// Mode 0 chooses the points itself; other modes use those in bkgpoints.
void bkgmodel(int mode, int& status)
{
    const int nph = std::max(nphasework.nphase, 1);
    const int maxrefl = std::max(nphasework.maxrefl, 1);
    Array3<int> rihkl;
    Array3<double> rphkl, rsetfc, rsetfc1, rfobs;
    rihkl.allocate(maxrefl, 4, nph);
    rphkl.allocate(maxrefl, 5, nph);
    rsetfc.allocate(maxrefl, 7, nph);
    rsetfc1.allocate(maxrefl, 19, nph);
    rfobs.allocate(maxrefl, 5, nph);
    if (nphasework.nphase > 0) getreflarr(rihkl, rphkl, rsetfc, rsetfc1);
    const double wmax = bkgrefltable(rihkl, rphkl, rsetfc, true);

    bkgwpts.count = 0;
    const double tmin = patarrays.tthmin, tmax = patarrays.tthmax;
    const double zero = globpars[globslot::zero];
    const double cmin = tmin - 2.0 * zero, cmax = tmax - 2.0 * zero;
    if (prelimcopy.npts > 0) patarrays.npts = prelimcopy.npts;
    for (int i = 1; i <= patarrays.npts; ++i) {
        if (prelimcopy.npts > 0) {
            patarrays.tth[std::size_t(i)] = prelimcopy.tth[std::size_t(i)];
            y(i) = prelimcopy.counts[std::size_t(i)];
            patarrays.w[std::size_t(i)] = prelimcopy.weight[std::size_t(i)];
        }
        t(i) = patarrays.tth[std::size_t(i)] - 2.0 * zero;
    }
    // The limits shift along with tthcorr, so index 1 still lies at the lower limit: with a zero
    // of 0.05, 10.0 becomes 9.9 in both.
    patarrays.tthmin = cmin;
    patarrays.tthmax = cmax;
    if (mode == 0) {
        bkgdefpts(bkgwpts.count, bkgwpts.tth, bkgwpts.counts, wmax);
    } else {
        int n = 0;
        std::vector<double> keys;
        std::vector<double> vals;
        for (int j = 1; j <= bkgpoints.count; ++j) {
            const double x = bkgpoints.tth[std::size_t(j)];
            if (x < cmin || x > cmax) continue;
            if (++n > kMaxWorkPoints) engineabort("OVERFLOW in bkgmodel");
            keys.push_back(x);
            vals.push_back(bkgpoints.counts[std::size_t(j)]);
        }
        for (int j = 1; j <= n; ++j) {
            bkgwpts.tth[std::size_t(j)] = keys[std::size_t(j - 1)];
            bkgwpts.counts[std::size_t(j)] = vals[std::size_t(j - 1)];
        }
        bkgwpts.count = n;
        sortpoints(n, bkgwpts.tth, bkgwpts.counts);
        // The list is written back sorted and cut to the working range; points outside it are gone
        // from bkgpoints.
        bkgpoints.count = n;
        for (int j = 1; j <= n; ++j) {
            bkgpoints.tth[std::size_t(j)] = bkgwpts.tth[std::size_t(j)];
            bkgpoints.counts[std::size_t(j)] = bkgwpts.counts[std::size_t(j)];
        }
    }
    const double best = smallestcount();
    bkginterp(bkgwpts.count, bkgwpts.tth, bkgwpts.counts);
    bkgbranches(best, tmin, tmax);

    plotdata(1.0, rihkl, rsetfc, rsetfc1, rfobs);
    // In mode 1 bkgpoints already holds these points, and the automatic-estimate message and plot
    // are skipped.
    if (mode == 1) return;
    bkgpoints.count = bkgwpts.count;
    for (int j = 1; j <= bkgwpts.count; ++j) {
        bkgpoints.tth[std::size_t(j)] = bkgwpts.tth[std::size_t(j)];
        bkgpoints.counts[std::size_t(j)] = bkgwpts.counts[std::size_t(j)];
    }
    door.progress("The background has been automatically estimated ", 0, 0);
    int plotmode = 200, wait = 1;
    door.stage(3, plotmode, wait, 3, status);
    // A status that is already set is not overwritten.
    if (wait == -1 && status == 0) status = 1111;
}
