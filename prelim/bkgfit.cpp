// Background least squares: one cycle (bkgcycle), the normal equations
// (bkgstep) and the R factors of the fit (bkgrfac). See bkgmodel.hpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsstate.hpp"
#include "engine/lu.hpp"
#include "prelim/bkgmodel.hpp"
#include "records/params.hpp"

namespace {

// Fits the coefficients b1..bn in globpars so that the model background follows the target counts
// in bkgtarget. A cycle evaluates the model with calcbkg, sums the misfit in bkgrfac, solves for
// shifts in bkgstep and tries them; a singular or worse result puts the saved coefficients back.
// The functions hand results on through shared areas: patarrays.bkg and w, rfacs, chisq and column
// 0 of the phpars tables. KSTOP above 0, or a term count set to 0, tells the calling loop to stop.
// The weights must match the target before the first cycle, which is the job of bkgweights.
constexpr int kLd = kMaxBkgCoef; // leading dimension of the matrices

// Saves all 36 slots whatever the term count, so restorecoefs can undo a cycle without knowing how
// many terms it fitted.
void savecoefs()
{
    for (int j = 1; j <= kMaxBkgCoef; ++j) {
        phpars.prev(j, 0) = globpars[std::size_t(j)];
        phpars.prevesd(j, 0) = phpars.esdc(j, 0);
    }
}

void restorecoefs()
{
    for (int j = 1; j <= kMaxBkgCoef; ++j) {
        globpars[std::size_t(j)] = phpars.prev(j, 0);
        phpars.esdc(j, 0) = phpars.prevesd(j, 0);
    }
}

// Derivatives of the background at point i by the coefficients 1..n.
void derivs(int i, int n, double* D)
{
    for (int j = 0; j < n; ++j) D[j] = 0.0;
    if (bkgmode.code == bkgcode::chebyshev) {
        // the variable of calcbkg: the working limits less twice the zero
        const double zero = globpars[globslot::zero];
        // tthcorr already has the zero taken off, so the limits in patarrays must be the
        // uncorrected ones here; y then runs from -1 to 1.
        const double lo = patarrays.tthmin - 2.0 * zero, hi = patarrays.tthmax - 2.0 * zero;
        const double y = 2.0 * (patarrays.tthcorr[i] - lo) / (hi - lo) - 1.0;
        // The constant enters by half because chebcoef scales its sums by 2/n. The other terms
        // follow T(k+1) = 2yT(k) - T(k-1): y = 0.5 gives 0.5, 0.5, -0.5, -1.
        D[0] = 0.5;
        const int m = std::min(n, bkgmode.chebdegree);
        double tkm1 = 1.0, tk = y;
        for (int k = 1; k <= m - 1; ++k) {
            D[k] = tk;
            const double t = 2.0 * y * tk - tkm1;
            tkm1 = tk;
            tk = t;
        }
    } else {
        D[0] = 1.0;
        const double x = patarrays.tthcorr[i] / bkgmode.reftth - 1.0;
        // At the reference angle the powers of x vanish, leaving the constant alone.
        if (std::fabs(x) <= 1e-7) return;
        const int m = std::min(n, bkgmode.polydegree);
        double xk = 1.0;
        for (int k = 1; k <= m - 1; ++k) {
            xk *= x;
            D[k] = xk;
        }
    }
}

} // namespace

void bkgrfac()
{
    double so = 0, sd = 0, swo2 = 0, swd2 = 0;
    for (int i = 1; i <= patarrays.npts; ++i) {
        const double o = bkgtarget[std::size_t(i)], e = patarrays.bkg[std::size_t(i)];
        const double w = patarrays.w[std::size_t(i)];
        so += o;
        sd += std::fabs(o - e);
        swo2 += w * o * o;
        swd2 += w * (o - e) * (o - e);
    }
    rfacs[rfac::sumy] = so;
    rfacs[rfac::sumd] = sd;
    rfacs[rfac::sumwy2] = swo2;
    rfacs[rfac::sumwd2] = swd2;
    // One point with target 100, model 90 and weight 0.01 gives 10 for both factors: 10/100, and
    // the root of 1/100. chisq.current stays the plain weighted sum; bkgstep divides it by the
    // degrees of freedom.
    if (so > 0.0 && swo2 > 0.0) {
        rfacs[rfac::rp] = 100.0 * sd / so;
        rfacs[rfac::rwp] = 100.0 * std::sqrt(swd2 / swo2);
        chisq.current = swd2;
    } else {
        // nothing to compare with: zero targets or no weight anywhere
        rfacs[rfac::rp] = 0.0;
        rfacs[rfac::rwp] = 0.0;
        chisq.current = 0.0;
    }
}

// Returns 0 with shifts, damped new values and esds in phpars, or -1 if the system cannot be
// solved. globpars stays untouched until bkgcycle copies the new values.
int bkgstep(int, int nterms)
{
    const int n = nterms;
    for (int j = 1; j <= n; ++j) phpars.esd(j, 0) = 0.0;
    if (n < 1 || n > kMaxBkgCoef || bkgmode.code == bkgcode::points) return -1;
    std::vector<double> A(std::size_t(kLd * kLd), 0.0), B(std::size_t(kLd), 0.0);
    double D[kMaxBkgCoef];
    for (int i = 1; i <= patarrays.npts; ++i) {
        const double w = patarrays.w[std::size_t(i)];
        if (w == 0.0) continue;
        const double d = bkgtarget[std::size_t(i)] - patarrays.bkg[std::size_t(i)];
        derivs(i, n, D);
        // upper triangle, column by column: A(j, k) for j <= k
        for (int k = 0; k < n; ++k) {
            const double wk = w * D[k];
            if (wk == 0.0) continue;
            B[std::size_t(k)] += d * wk;
            double* col = &A[std::size_t(k * kLd)];
            for (int j = 0; j <= k; ++j) col[j] += D[j] * wk;
        }
    }
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < k; ++j) A[std::size_t(k + j * kLd)] = A[std::size_t(j + k * kLd)];
    std::vector<double> diag(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        diag[std::size_t(j)] = A[std::size_t(j + j * kLd)];
        // The negated test also rejects a NaN.
        if (!(diag[std::size_t(j)] > 0.0)) return -1; // a term without weight
    }
    std::vector<double> As(std::size_t(kLd * kLd), 0.0), Bs(std::size_t(kLd), 0.0);
    for (int k = 0; k < n; ++k) {
        // Gives the matrix a unit diagonal, so terms of very different size stay comparable in the
        // LU step. The division by sqrt(diag) in the shift and the esd undoes it.
        for (int j = 0; j < n; ++j)
            As[std::size_t(j + k * kLd)] =
                A[std::size_t(j + k * kLd)] / std::sqrt(diag[std::size_t(j)] * diag[std::size_t(k)]);
        Bs[std::size_t(k)] = B[std::size_t(k)] / std::sqrt(diag[std::size_t(k)]);
    }
    std::vector<int> indx(std::size_t(kLd), 0);
    double sign = 1.0;
    int flag = 0;
    ludecomp(As.data(), n, kLd, indx.data(), sign, flag);
    if (flag < 0) return -1;
    lusolve(As.data(), n, kLd, indx.data(), Bs.data());
    const int free = patarrays.npts - n;
    const double var = free > 0 ? chisq.current / free : 0.0;
    std::vector<double> e(static_cast<std::size_t>(kLd));
    for (int j = 0; j < n; ++j) {
        // diagonal element j of the inverse of the scaled matrix
        std::fill(e.begin(), e.end(), 0.0);
        e[std::size_t(j)] = 1.0;
        lusolve(As.data(), n, kLd, indx.data(), e.data());
        const double inv = e[std::size_t(j)];
        const double shift = Bs[std::size_t(j)] / std::sqrt(diag[std::size_t(j)]);
        phpars.shift(j + 1, 0) = shift;
        phpars.newval(j + 1, 0) = dampfac.bkg * shift + globpars[std::size_t(j + 1)];
        phpars.esd(j + 1, 0) = inv > 0.0 ? std::sqrt(var * inv / diag[std::size_t(j)]) : -1.0;
    }
    return 0;
}

void bkgcycle(int cycle, int maxcycle, int& nterms)
{
    // interpolation points alone: the background is fixed, nothing to fit
    if (bkgmode.code == bkgcode::points) {
        // A zero count ends the loop in runtrial.
        nterms = 0;
        return;
    }
    calcbkg(cycle);
    savecoefs();
    bkgrfac();
    if (KSTOP == 1) return;
    chisq.previous = chisq.current;
    const int n = nterms;
    if (n > 0 && bkgstep(cycle, n) < 0) {
        restorecoefs();
        ++KSTOP;
        if (bkgfit.singular == 0) {
            bkgfit.singular = 1;
            msgreport(0, "Background fit: singular normal matrix, cycle rejected", 2);
        }
        return;
    }
    for (int j = 1; j <= n; ++j) {
        globpars[std::size_t(j)] = phpars.newval(j, 0);
        phpars.esdc(j, 0) = phpars.esd(j, 0);
    }
    calcbkg(cycle);
    bkgrfac();
    // After a rejected step the background and R factors are computed again, since they still
    // belong to the discarded coefficients.
    if (bkgworse(chisq.previous, chisq.current)) {
        restorecoefs();
        calcbkg(cycle);
        bkgrfac();
        ++KSTOP;
        return;
    }
    KSTOP = 0;
    dampfac.bkg = 0.9;
    if (cycle < maxcycle) {
        int passed = 0;
        for (int j = 1; j <= n; ++j)
            if (std::fabs(phpars.shift(j, 0)) <= epsconv * phpars.esd(j, 0)) ++passed;
        // One term may still be moving; with n = 1 the test therefore holds at once.
        if (passed >= n - 1) nterms = 0;
    }
}

// From 1000, a rise to 1003 passes and 1004 is worse. After a perfect fit (previous 0) any
// positive sum is worse.
bool bkgworse(double previous, double current)
{
    // the ratio, not new > 1.003 x old, so that exactly 1.003 passes
    return previous > 0.0 ? current / previous > 1.003 : current > 0.0;
}

// A target of 400 gets weight 0.0025; zero or negative targets get 0 and drop out of the normal
// equations.
void bkgweights()
{
    for (int i = 1; i <= patarrays.npts; ++i) {
        const double t = bkgtarget[std::size_t(i)];
        patarrays.w[std::size_t(i)] = t > 0.0 ? 1.0 / t : 0.0;
    }
}
