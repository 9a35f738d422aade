// Calculated pattern, background, weights and agreement values (see
// calcpat.hpp).
#include "engine/calcpat.hpp"

#include <cmath>
#include <span>

#include "base/listing.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/profiles.hpp"
#include "engine/steep.hpp"
#include "records/background.hpp"
#include "engine/chebyshev.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "records/runwords.hpp"
#include "engine/summary.hpp"

namespace {

// Builds the calculated pattern on the measured grid and compares it with the observations.
// calcweights, calcbkg and the profile routines fill the shared arrays, and rfactors then adds
// scale times profile to yc and forms the agreement values. Because rfactors adds, yc has to be
// cleared before each call, and calcweights must precede calcbkg, which multiplies the polynomial
// by ptfactor. calcpattern renews only the flagged phases, while startvalues computes all profiles
// and first brings the scales to the level of the data.
bool fixedmode()
{
    return bkgmode.code == bkgcode::points || bkgmode.code == bkgcode::polypoints;
}

double phasescale(int p) { return phasesets.phrecord[p][phrec::scale]; }

// yc := 0, derglob := 0, corrected 2-theta from the current zero.
void resetcalc(Array2<double>& derglob)
{
    const double zero = globpars[globslot::zero];
    // derglob may have fewer rows than the pattern has points, so the clearing stops at the
    // smaller count.
    const int rows = std::min(patarrays.npts, derglob.n1);
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.yc[i] = 0.0;
        patarrays.tthcorr[i] = patarrays.tth[i] - 2.0 * zero;
    }
    for (int c = 1; c <= derglob.n2; ++c)
        for (int i = 1; i <= rows; ++i) derglob(i, c) = 0.0;
}

} // namespace

void calcweights()
{
    const int n = patarrays.npts;
    const bool sig = datasettings.sigma == 1;
    // With sigma 1 the weights already in w are kept here. Otherwise y = 400 gets 1 under scheme
    // 1, 0.0025 under scheme 2 and 0.00000625 under scheme 3; counts too small for the division
    // get weight 0.
    for (int i = 1; i <= n; ++i) {
        patarrays.ptfactor[i] = 1.0;
        const double y = patarrays.y[i];
        double& w = patarrays.w[i];
        if (!sig) {
            switch (weightscheme) {
            case 1: w = 1.0; break;
            case 2: w = y > 1.0 ? 1.0 / y : 0.0; break;
            case 3: w = y > 0.0 ? 1.0 / (y * y) : 0.0; break;
            default: break;
            }
        }
        // Only backgrounds given by points need the second set of weights, which rfactors pairs
        // with rawcounts.
        if (!fixedmode()) continue;
        const double r = rawcounts[i];
        double& rw = rawweights[i];
        if (sig)
            rw = w;
        else if (weightscheme == 1)
            rw = 1.0;
        if (weightscheme == 2) rw = r > 1.0 ? 1.0 / r : 0.0;
        if (weightscheme == 3) {
            rw = r > 0.0 ? 1.0 / (r * r) : 0.0;
            w = rw;
        }
    }
}

void calcbkg(int)
{
    const double zero = globpars[globslot::zero];
    const int n = patarrays.npts;
    for (int i = 1; i <= n; ++i) {
        patarrays.tthcorr[i] = patarrays.tth[i] - 2.0 * zero;
        patarrays.bkg[i] = 0.0;
    }
    if (bkgmode.code == bkgcode::polynomial || bkgmode.code == bkgcode::polypoints) {
        const int nc = bkgmode.polydegree;
        for (int i = 1; i <= n; ++i) {
            // x is the relative distance from reftth, where the background equals globpars[1].
            // With reftth = 50 and a corrected angle of 60, x = 0.2, and three coefficients give
            // g1 + 0.2 g2 + 0.04 g3.
            const double x = patarrays.tthcorr[i] / bkgmode.reftth - 1.0;
            double b = globpars[1];
            if (std::fabs(x) > 1e-7) {
                double xj = 1.0;
                for (int j = 1; j <= nc - 1; ++j) {
                    xj *= x;
                    b += globpars[j + 1] * xj;
                }
            }
            patarrays.bkg[i] = b * patarrays.ptfactor[i];
        }
    } else if (bkgmode.code == bkgcode::chebyshev) {
        const int m = bkgmode.chebdegree;
        std::array<double, kMaxBkgCoef> coef{};
        for (int j = 1; j <= m && j <= kMaxBkgCoef; ++j) coef[j - 1] = globpars[j];
        // Both limits carry the same zero shift as tthcorr, so it cancels in t. For a range of 10
        // to 110 the angle 35 maps to -0.5 and 60 to 0.
        const double lo = patarrays.tthmin - 2.0 * zero;
        const double hi = patarrays.tthmax - 2.0 * zero;
        for (int i = 1; i <= n; ++i) {
            double t = 2.0 * (patarrays.tthcorr[i] - lo) / (hi - lo) - 1.0;
            // The end points fall outside [-1, 1] by rounding only.
            if (t < -1.0 && t > -1.0 - 1e-9) t = -1.0;
            if (t > 1.0 && t < 1.0 + 1e-9) t = 1.0;
            int st = 0;
            patarrays.bkg[i] = chebev(-1.0, 1.0, std::span<const double>(coef.data(), std::size_t(m)), m, t, st);
            // Keeps the first failure of the step; bkgstepstart must clear it before the next one.
            if (st < 0 && bkgstatus == 0) bkgstatus = st;
        }
    }
}

void bkgstepstart()
{
    bkgstatus = 0;
    chebreported = 0;
}

void bkgstepend(int& status)
{
    // Status is written only on failure, so an error set earlier by the caller survives.
    if (bkgstatus < 0) status = -1;
}

void clearcalc(Array2<double>& derglob) { resetcalc(derglob); }

// P is the number of refined parameters and lowers the degrees of freedom. Phases switched off add
// nothing to yc.
void rfactors(int P, int)
{
    for (int k : {rfac::sumy, rfac::sumd, rfac::sumnet, rfac::sumwy2, rfac::sumwd2, rfac::sumwnet2})
        rfacs[k] = 0.0;
    const int n = patarrays.npts;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (phaseon[p] == 0) continue;
        const double s = phasescale(p);
        for (int i = 1; i <= n; ++i) patarrays.yc[i] += s * phprofile(i, p);
    }
    const bool fixed = fixedmode();
    double Y = 0, D = 0, T = 0, W1 = 0, W2 = 0, W3 = 0;
    for (int i = 1; i <= n; ++i) {
        // With a background by points the comparison uses the raw counts and their weights, and
        // the stored fixbkg is subtracted along with the computed part.
        const double y = fixed ? rawcounts[i] : patarrays.y[i];
        const double b = fixed ? patarrays.bkg[i] + patarrays.fixbkg[i] : patarrays.bkg[i];
        const double w = fixed ? rawweights[i] : patarrays.w[i];
        const double net = y - b;
        const double diff = net - patarrays.yc[i];
        Y += y;
        D += std::fabs(diff);
        T += net;
        W1 += w * y * y;
        W2 += w * diff * diff;
        W3 += w * net * net;
    }
    rfacs[rfac::sumy] = Y;
    rfacs[rfac::sumd] = D;
    rfacs[rfac::sumnet] = T;
    rfacs[rfac::sumwy2] = W1;
    rfacs[rfac::sumwd2] = W2;
    rfacs[rfac::sumwnet2] = W3;
    // A value whose denominator vanishes is reported as 0.
    const double free = double(n - P);
    rfacs[rfac::rp] = Y != 0.0 ? 100.0 * D / Y : 0.0;
    rfacs[rfac::rwp] = W1 > 0.0 ? 100.0 * std::sqrt(W2 / W1) : 0.0;
    rfacs[rfac::rpnet] = T != 0.0 ? 100.0 * D / T : 0.0;
    rfacs[rfac::rwpnet] = W3 > 0.0 ? 100.0 * std::sqrt(W2 / W3) : 0.0;
    rfacs[rfac::re] = W1 > 0.0 && free > 0.0 ? 100.0 * std::sqrt(free / W1) : 0.0;
    rfacs[rfac::renet] = W3 > 0.0 && free > 0.0 ? 100.0 * std::sqrt(free / W3) : 0.0;
    // The ratio equals sqrt(W2 / free): W2 = 200 with 50 degrees of freedom gives 2. Without
    // degrees of freedom re is 0, and so is this value.
    rfacs[rfac::gof] = rfacs[rfac::re] > 0.0 ? rfacs[rfac::rwp] / rfacs[rfac::re] : 0.0;
    rfacs[rfac::gofnet] = rfacs[rfac::renet] > 0.0 ? rfacs[rfac::rwpnet] / rfacs[rfac::renet] : 0.0;
    chisq.current = W2;
}

void profilebytype(int p, Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                   const Array3<double>& setfc, const Array3<double>& setfc1)
{
    profshape(phasesets.profiletype[p], p, derglob, ihkl, phkl, setfc, setfc1);
}

void calcpattern(Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                 const Array3<double>& setfc, const Array3<double>& setfc1, int&)
{
    calcweights();
    calczmv();
    resetcalc(derglob);
    calcbkg(0);
    // A phase that is not flagged still enters the pattern through its stored profile; the scale
    // is applied later, in rfactors.
    for (int p = 1; p <= nphasework.nphase; ++p)
        if (profredo[p] != 0) profilebytype(p, derglob, ihkl, phkl, setfc, setfc1);
    rfactors(0, 0);
}

void startvalues(Array2<double>& derglob, const Array3<int>& ihkl, Array3<double>& phkl,
                 const Array3<double>& setfc, const Array3<double>& setfc1, int&)
{
    const int n = patarrays.npts;
    const int nph = nphasework.nphase;
    wfwarnreset(); // a refinement reports each weight-fraction warning once
    calcweights();
    resetcalc(derglob);
    calcbkg(0);
    calczmv();

    for (int p = 1; p <= kMaxPhases; ++p)
        for (int i = 1; i <= phprofile.n1; ++i) phprofile(i, p) = 0.0;
    for (int p = 1; p <= nph; ++p) profilebytype(p, derglob, ihkl, phkl, setfc, setfc1);

    double A = 0.0, B = 0.0;
    for (int i = 1; i <= n; ++i) {
        double yc = 0.0;
        for (int p = 1; p <= nph; ++p) yc += phasescale(p) * phprofile(i, p);
        patarrays.yc[i] = yc;
        A += patarrays.y[i] - patarrays.bkg[i];
        B += yc;
    }
    // L matches the summed calculated intensity to the summed net observation: A = 5000 and B =
    // 2000 give 2.5, so a scale of 0.4 becomes 1. All phases share the factor, which keeps their
    // ratios; restart 2 keeps the scales as they are.
    double L = B > 0.0 ? A / B : 1.0;
    if (runflags.restart == 2) L = 1.0;
    for (int p = 1; p <= nph; ++p) {
        phasesets.phrecord[p][phrec::scale] *= L;
        trialscale[p] = phasescale(p);
    }

    // yc still holds the sum made with the old scales; without this reset rfactors would add the
    // new pattern on top.
    resetcalc(derglob);
    rfactors(nph, 0);

    printlevel = 1;
    brindley = 0;
    listline("      STARTING VALUES ");
    cyclesummary();

    // The stages build up with the number of phases: two run steep1 alone, three add steep2, and
    // four or more add steep3. A single phase has been scaled by L already.
    if (nph >= 2) {
        steep1();
        if (nph >= 3) steep2();
        if (nph >= 4) steep3();
        listline("");
        listline("");
        listline("      Values after STEEP procedure ");
        cyclesummary();
    }
}
