// Calculated pattern, weights, background and agreement values on a
// six-point pattern; starting values; the Chebyshev series.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listcapture.hpp"
#include "app/workflow.hpp"
#include "engine/calcpat.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/steep.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "engine/chebyshev.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

namespace {

// The summary hook is a plain function pointer that carries no data of its own, so the count has
// to live at file scope. startlisting sets it back to zero before each run.
int summaries = 0;
void countsummary() { ++summaries; }

// Six points at 10..15 degrees, counts 1, 0.5, 4, 9, 16, 25; a constant
// polynomial background b1 = 1; one phase of scale 2 whose profile gives
// yc = 0, 0, 2, 8, 14, 22.
void sixpoints()
{
    // Everything a case may have changed is reset here, so each case can start from this call and
    // then override single settings. With background 1 the differences y - background - yc are 0,
    // -0.5, 1, 0, 1 and 2. The numbers in sig go into w and serve as weights where sigma is 1; the
    // raw weights of 0.5 are what scheme 0 uses.
    patarrays = PatArrays{};
    patarrays.npts = 6;
    patarrays.tthmin = 10;
    patarrays.tthmax = 15;
    patarrays.step = 1;
    const double y[] = {1, 0.5, 4, 9, 16, 25};
    const double prof[] = {0, 0, 1, 4, 7, 11};
    const double sig[] = {0.5, 2, 0.25, 0.1, 0.05, 0.04};
    for (int i = 1; i <= 6; ++i) {
        patarrays.tth[i] = 9 + i;
        patarrays.y[i] = y[i - 1];
        patarrays.w[i] = sig[i - 1];
        phprofile(i, 1) = prof[i - 1];
        rawweights[i] = 0.5;
    }
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    phaseon = {};
    phaseon[1] = 1;
    phasesets.phrecord[1][phrec::scale] = 2.0;
    globpars = {};
    globpars[1] = 1.0;
    bkgmode = Bkgmode{};
    bkgmode.reftth = 12.0;
    bkgmode.polydegree = 1;
    datasettings.sigma = 0;
    weightscheme = 2;
}

// Raw counts 3, 1, 6, 12, 20, 30 over a fixed background 2, 2, 2, 3, 4, 5.
void fixedpoints(int mode)
{
    // The raw counts and the fixed background must be in place before subbkg runs. The net counts
    // are 1, -1, 4, 9, 16 and 25, so the second point goes negative.
    sixpoints();
    const double raw[] = {3, 1, 6, 12, 20, 30};
    const double fix[] = {2, 2, 2, 3, 4, 5};
    for (int i = 1; i <= 6; ++i) {
        patarrays.y[i] = raw[i - 1];
        patarrays.fixbkg[i] = fix[i - 1];
    }
    subbkg();
    bkgmode.code = mode;
    bkgmode.reftth = 12.0;
    // With b1 = 0 the fixed points are the whole background. Mode 4 keeps b1 = 1 on top of them,
    // which lowers each difference by 1: 1, -1, 2, 1, 2, 3 becomes 0, -2, 1, 0, 1, 2.
    if (mode == bkgcode::points) globpars[1] = 0.0;
}

// Mode 1 selects sixpoints and the other modes go to fixedpoints. The values are percentages
// except for the two GoF fields and chi2.
struct RfCase {
    int mode, scheme, sigma;
    double rp, rwp, re, gof, rpn, rwpn, ren, gofn, chi2;
};

// Rp, Rwp, Re, GoF, then the net-count values Rp', Rwp', Re', GoF', and
// chi-square, for rfactors with P = 1.
const RfCase rfcases[] = {
    {1, 1, 0, 8.108108108, 7.989014669, 7.145591949, 1.118033989, 9.090909091, 8.455166967, 7.56253124, 1.118033989, 6.25},
    {1, 2, 0, 8.108108108, 9.354143467, 30.42903097, 0.307408523, 9.090909091, 10.0842691, 32.80412985, 0.307408523, 0.4725},
    {1, 3, 0, 8.108108108, 42.2848722, 91.28709292, 0.4632075669, 9.090909091, 50.82447487, 109.7228942, 0.4632075669, 1.07280625},
    {1, 2, 1, 8.108108108, 13.73335749, 31.34195704, 0.438178046, 9.090909091, 14.86588292, 33.9265809, 0.438178046, 0.96},
    {2, 0, 0, 13.88888889, 11.58568893, 8.192319205, 1.414213562, 18.51851852, 14.28571429, 10.10152545, 1.414213562, 10},
    {2, 0, 1, 13.88888889, 22.00645476, 24.12617203, 0.9121403401, 18.51851852, 28.1761092, 30.89010316, 0.9121403401, 4.16},
    {2, 1, 0, 13.88888889, 11.58568893, 5.792844464, 2, 18.51851852, 14.28571429, 7.142857143, 2, 20},
    {2, 1, 1, 13.88888889, 22.00645476, 24.12617203, 0.9121403401, 18.51851852, 28.1761092, 30.89010316, 0.9121403401, 4.16},
    {2, 2, 0, 13.88888889, 14.93334172, 26.53724462, 0.5627314339, 18.51851852, 19.104018, 33.94873086, 0.5627314339, 1.583333333},
    {2, 2, 1, 13.88888889, 14.93334172, 26.53724462, 0.5627314339, 18.51851852, 19.104018, 33.94873086, 0.5627314339, 1.583333333},
    {2, 3, 0, 13.88888889, 45.62832941, 91.28709292, 0.4998333055, 18.51851852, 60.15106897, 120.3422587, 0.4998333055, 1.249166667},
    {2, 3, 1, 13.88888889, 45.62832941, 91.28709292, 0.4998333055, 18.51851852, 60.15106897, 120.3422587, 0.4998333055, 1.249166667},
    {4, 0, 0, 8.333333333, 8.192319205, 8.192319205, 1, 12.5, 10.67217018, 10.67217018, 1, 5},
    {4, 0, 1, 8.333333333, 31.38257675, 24.12617203, 1.300769003, 12.5, 40.75263654, 31.32964918, 1.300769003, 8.46},
    {4, 1, 0, 8.333333333, 8.192319205, 5.792844464, 1.414213562, 12.5, 10.67217018, 7.546363906, 1.414213562, 10},
    {4, 1, 1, 8.333333333, 31.38257675, 24.12617203, 1.300769003, 12.5, 40.75263654, 31.32964918, 1.300769003, 8.46},
    {4, 2, 0, 8.333333333, 7.021094975, 26.53724462, 0.2645751311, 12.5, 9.688948675, 36.6207838, 0.2645751311, 0.35},
    {4, 2, 1, 8.333333333, 7.021094975, 26.53724462, 0.2645751311, 12.5, 9.688948675, 36.6207838, 0.2645751311, 0.35},
    {4, 3, 0, 8.333333333, 82.00327455, 91.28709292, 0.8983008652, 12.5, 82.71671946, 92.08130891, 0.8983008652, 4.034722222},
    {4, 3, 1, 8.333333333, 82.00327455, 91.28709292, 0.8983008652, 12.5, 82.71671946, 92.08130891, 0.8983008652, 4.034722222},
};

} // namespace

// First row by hand: the absolute differences sum to 4.5 and the counts to 55.5, so Rp = 8.108;
// net of the background the counts sum to 49.5, so Rp' = 9.091. With unit weights chi-square is
// 0.25 + 1 + 1 + 4 = 6.25, and GoF = sqrt(6.25 / (6 - 1)) = 1.118. In the second row the weights
// are 1/y, but zero for counts up to 1, and chi-square is 1/4 + 1/16 + 4/25 = 0.4725.
TEST(Rfactors, HandComputedTableOfWeightsSchemesAndBackgroundModes)
{
    Array2<double> dg;
    dg.allocate(6, 3);
    for (const RfCase& c : rfcases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " scheme " + std::to_string(c.scheme) + " sigma " +
                     std::to_string(c.sigma));
        if (c.mode == 1)
            sixpoints();
        else
            fixedpoints(c.mode);
        // Scheme and sigma are set after the fixture, because sixpoints puts both back to its own
        // defaults.
        weightscheme = c.scheme;
        datasettings.sigma = c.sigma;
        // The weights and the background have to exist before rfactors forms its sums.
        calcweights();
        clearcalc(dg);
        calcbkg(0);
        rfactors(1, 0);
        // The largest table values have seven decimals, so their rounding alone can reach 5e-8.
        const double tol = 1e-7;
        EXPECT_NEAR(rfacs[rfac::rp], c.rp, tol);
        EXPECT_NEAR(rfacs[rfac::rwp], c.rwp, tol);
        EXPECT_NEAR(rfacs[rfac::re], c.re, tol);
        EXPECT_NEAR(rfacs[rfac::gof], c.gof, tol);
        EXPECT_NEAR(rfacs[rfac::rpnet], c.rpn, tol);
        EXPECT_NEAR(rfacs[rfac::rwpnet], c.rwpn, tol);
        EXPECT_NEAR(rfacs[rfac::renet], c.ren, tol);
        EXPECT_NEAR(rfacs[rfac::gofnet], c.gofn, tol);
        EXPECT_NEAR(chisq.current, c.chi2, tol);
    }
}

TEST(Rfactors, UnitWeightsGiveTheUnweightedFormulas)
{
    sixpoints();
    weightscheme = 1;
    Array2<double> dg;
    dg.allocate(6, 3);
    calcweights();
    clearcalc(dg);
    calcbkg(0);
    rfactors(1, 0);
    // Sums the squares again from the arrays, independently of the table: sd2 is 6.25 and sy2 is
    // 979.25, which gives 7.989 percent.
    double sd2 = 0, sy2 = 0;
    for (int i = 1; i <= 6; ++i) {
        const double diff = patarrays.y[i] - patarrays.bkg[i] - patarrays.yc[i];
        sd2 += diff * diff;
        sy2 += patarrays.y[i] * patarrays.y[i];
    }
    EXPECT_NEAR(rfacs[rfac::rwp], 100 * std::sqrt(sd2 / sy2), 1e-12);
    EXPECT_NEAR(rfacs[rfac::gof], rfacs[rfac::rwp] / rfacs[rfac::re], 1e-12);
}

TEST(Rfactors, NoWeightsAndNoFreePointsGiveZerosNotNaN)
{
    sixpoints();
    // The counts are 0.25, 0.5, 0.75, 1, 1, 1. Scheme 2 gives counts up to 1 no weight, so every
    // weighted sum is zero.
    for (int i = 1; i <= 6; ++i) patarrays.y[i] = 0.25 * i > 1 ? 1.0 : 0.25 * i; // all at most 1 count
    weightscheme = 2;
    Array2<double> dg;
    dg.allocate(6, 3);
    calcweights();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(patarrays.w[i], 0.0);
    clearcalc(dg);
    calcbkg(0);
    globpars[1] = 0.0; // no background either: the sum of net counts is the sum of counts
    // Six parameters on six points leave no degrees of freedom, so GoF would divide by zero
    // without a guard, as would the weighted values with their empty sums.
    rfactors(6, 0);
    for (int k = 1; k <= 14; ++k) EXPECT_TRUE(std::isfinite(rfacs[std::size_t(k)])) << "rfacs " << k;
    EXPECT_EQ(rfacs[rfac::rwp], 0.0);
    EXPECT_EQ(rfacs[rfac::re], 0.0);
    EXPECT_EQ(rfacs[rfac::gof], 0.0);
    EXPECT_EQ(rfacs[rfac::rwpnet], 0.0);
    EXPECT_EQ(rfacs[rfac::renet], 0.0);
    EXPECT_EQ(rfacs[rfac::gofnet], 0.0);
    EXPECT_EQ(chisq.current, 0.0);

    // an empty pattern: every sum is zero
    patarrays.npts = 0;
    rfactors(0, 0);
    for (int k = 1; k <= 14; ++k) EXPECT_EQ(rfacs[std::size_t(k)], 0.0) << "rfacs " << k;
}

// Scheme 0 must leave the raw weights at the 0.5 of the fixture. Scheme 3 takes the inverse square
// of the raw count: 3 gives 1/9 and 30 gives 1/900, where the net counts 1 and 25 would give 1 and
// 1/625.
TEST(Calcweights, RawCountWeightsOfSchemeZeroStayAsTheyWere)
{
    fixedpoints(bkgcode::points);
    weightscheme = 0;
    calcweights();
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(rawweights[i], 0.5);
        EXPECT_EQ(patarrays.ptfactor[i], 1.0);
    }
    // scheme 3 also gives the main weight the raw-count weight
    weightscheme = 3;
    calcweights();
    EXPECT_DOUBLE_EQ(patarrays.w[1], 1.0 / 9.0);
    EXPECT_DOUBLE_EQ(rawweights[6], 1.0 / 900.0);
}

// The polynomial variable is x = (tth - 2 zero) / reftth - 1. For 30 degrees and reference 20 it
// is 0.5; for 20.1 degrees with zero 0.05 the corrected angle is 20, so x = 0. In the case close
// to the reference x is 5e-8, and the b2 term would add 1e-7, far above the tolerance, so the
// match shows that the higher terms are dropped there.
TEST(Calcbkg, PolynomialEdgeCases)
{
    struct Case {
        const char* what;
        int nterms;
        double b1, b2, b3, reftth, zero, tth, factor, expected;
    };
    const Case cases[] = {
        {"one coefficient is constant", 1, 7, 100, 100, 20, 0, 35, 1, 7},
        {"at the reference angle only b1", 3, 7, 2, 3, 20, 0, 20, 1, 7},
        {"zero shift moves the reference point", 3, 7, 2, 3, 20, 0.05, 20.1, 1, 7},
        {"within 1e-7 of the reference only b1", 3, 7, 2, 3, 20, 0, 20 * (1 + 5e-8), 1, 7},
        {"x = 0.5, three terms", 3, 7, 2, 4, 20, 0, 30, 1, 7 + 2 * 0.5 + 4 * 0.25},
        {"times the point factor", 2, 7, 2, 0, 20, 0, 30, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sixpoints();
        patarrays.npts = 1;
        patarrays.tth[1] = c.tth;
        patarrays.ptfactor[1] = c.factor;
        bkgmode.polydegree = c.nterms;
        globpars[1] = c.b1;
        globpars[2] = c.b2;
        globpars[3] = c.b3;
        globpars[globslot::zero] = c.zero;
        bkgmode.reftth = c.reftth;
        calcbkg(0);
        EXPECT_NEAR(patarrays.bkg[1], c.expected, 1e-12);
        EXPECT_NEAR(patarrays.tthcorr[1], c.tth - 2 * c.zero, 1e-12);
    }
}

TEST(Calcbkg, ModeTwoIsZeroAndChebyshevEndPointsRaiseNoError)
{
    sixpoints();
    bkgmode.code = bkgcode::points;
    calcbkg(0);
    // The fixture still holds b1 = 1, so the zeros show that this mode ignores the polynomial
    // coefficients.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(patarrays.bkg[i], 0.0);

    // Chebyshev over the working range with a zero shift that does not
    // fall on the grid: the first and last points sit on -1 and +1.
    sixpoints();
    patarrays.tthmin = 10.1;
    patarrays.tthmax = 10.7;
    for (int i = 1; i <= 6; ++i) patarrays.tth[i] = 10.1 + 0.12 * (i - 1);
    // Sets the end exactly, as 10.1 + 0.12 x 5 may round to a value beside tthmax and miss the end
    // point.
    patarrays.tth[6] = 10.7;
    globpars[globslot::zero] = 0.0137;
    bkgmode.code = bkgcode::chebyshev;
    bkgmode.chebdegree = 3;
    globpars[1] = 2;
    globpars[2] = 0.5;
    globpars[3] = 1;
    ListCapture lst;
    calcbkg(0);
    const auto lines = lst.lines();
    // No line from chebev may appear: rounding of the shifted angles must not push an end point
    // outside the range.
    for (const auto& l : lines) EXPECT_EQ(l.find("chebev"), std::string::npos) << l;
    // T0/2 x 2 + 0.5 T1 + T2: at t = -1: 1 - 0.5 + 1; at t = +1: 1 + 0.5 + 1
    EXPECT_NEAR(patarrays.bkg[1], 1.5, 1e-9);
    EXPECT_NEAR(patarrays.bkg[6], 2.5, 1e-9);
    // A tolerance of zero demands that the zero shift leaves the stored limits exactly as they
    // were.
    EXPECT_NEAR(patarrays.tthmin, 10.1, 0);
    EXPECT_NEAR(patarrays.tthmax, 10.7, 0);
}

// The range [a, b] is mapped to y in [-1, 1] and the sum is c1/2 + c2 T1 + c3 T2. For (2, 0, 1) at
// 5, y = 0 and T2 = -1, so the sum is 1 + 0 - 1 = 0. At x = 15, y = 2 lies outside: the value 1 +
// 2 = 3 still comes back, with status -1 and a message in the listing.
TEST(Chebev, EdgeCases)
{
    struct Case {
        const char* what;
        double a, b;
        std::vector<double> c;
        double x, expected;
        bool outside;
    };
    const Case cases[] = {
        {"(2, 0, 1) on [0, 10] at 5", 0, 10, {2, 0, 1}, 5, 0, false},
        {"one coefficient gives c1/2", 0, 10, {3}, 7.3, 1.5, false},
        {"x = a gives y = -1", 0, 10, {2, 1, 1}, 0, 1 - 1 + 1, false},
        {"x = b gives y = 1", 0, 10, {2, 1, 1}, 10, 1 + 1 + 1, false},
        {"outside still evaluated", 0, 10, {2, 1}, 15, 1 + 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that a report made earlier cannot influence whether this one is
        // listed.
        chebreported = 0;
        ListCapture lst;
        int status = 0;
        const double v = chebev(c.a, c.b, c.c, int(c.c.size()), c.x, status);
        EXPECT_NEAR(v, c.expected, 1e-12);
        EXPECT_EQ(status, c.outside ? -1 : 0);
        std::string all;
        for (const auto& l : lst.lines()) all += l + "\n";
        EXPECT_EQ(all.find("x not in range") != std::string::npos, c.outside) << all;
    }
}

TEST(Calcpattern, PhaseWithoutRedoKeepsItsStoredProfile)
{
    sixpoints();
    nphasework.nphase = 2;
    phaseon[2] = 1;
    phasesets.phrecord[2][phrec::scale] = 3.0;
    phasesets.profiletype[1] = profiletype::gaussian;
    phasesets.profiletype[2] = profiletype::gaussian;
    // Phase 2 starts from a visible profile. With its scale of 3 it would add 3 to every point if
    // it were not recomputed.
    for (int i = 1; i <= 6; ++i) phprofile(i, 2) = 1.0;
    nphasework.nrefl[1] = 0;
    nphasework.nrefl[2] = 0;
    profredo = {};
    profredo[2] = 1; // phase 2 has no reflections: recomputing clears it
    weightscheme = 1;
    Array2<double> dg;
    dg.allocate(6, 3);
    int spare = 0;
    // The test does not call calcweights or calcbkg itself; the Rwp below equals the first row of
    // the table, so calcpattern has to bring weights, background and agreement values up to date.
    calcpattern(dg, ihkl, phkl, setfc, setfc1, spare);
    const double prof[] = {0, 0, 1, 4, 7, 11};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(phprofile(i, 1), prof[i - 1]);
        EXPECT_EQ(phprofile(i, 2), 0.0);
        EXPECT_EQ(patarrays.yc[i], 2.0 * prof[i - 1]);
    }
    // The redo flag is still set after the call, so a caller that wants the profile kept next time
    // has to clear it.
    EXPECT_EQ(profredo[2], 1);
    EXPECT_NEAR(rfacs[rfac::rwp], 7.989014669, 1e-7);
}

namespace {

// Runs startvalues with its summaries counted; gives the listing lines.
std::vector<std::string> startlisting()
{
    // The hook is installed just for this run and taken out before returning, so that later tests
    // do not add to the count. The capture starts before startvalues, so its first heading is
    // included.
    summaries = 0;
    cyclesummaryhook = countsummary;
    Array2<double> dg;
    dg.allocate(6, 3);
    int spare = 0;
    ListCapture lst;
    startvalues(dg, ihkl, phkl, setfc, setfc1, spare);
    cyclesummaryhook = nullptr;
    return lst.lines();
}

} // namespace

TEST(Startvalues, NonPositiveSumKeepsScalesAndOnePhaseGivesOneSummary)
{
    sixpoints();
    phasesets.profiletype[1] = profiletype::pseudovoigt;
    nphasework.nrefl[1] = 0; // the profile is zero: the scale stays
    phasesets.phrecord[1][phrec::scale] = 2.5;
    // These two start from values other than the ones expected afterwards, so the checks below
    // prove that startvalues sets printlevel to 1 and brindley to 0.
    printlevel = 7;
    brindley = 1;
    runflags.restart = 0;
    const auto lines = startlisting();
    // A zero profile offers nothing to scale against, so the scale must survive unchanged and also
    // be copied to trialscale.
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 2.5);
    EXPECT_EQ(trialscale[1], 2.5);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(printlevel, 1);
    EXPECT_EQ(brindley, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "      STARTING VALUES");
}

TEST(Startvalues, TwoPhasesRunTheSearchAndGiveTwoSummaries)
{
    sixpoints();
    nphasework.nphase = 2;
    phaseon[2] = 1;
    for (int p = 1; p <= 2; ++p) {
        phasesets.profiletype[p] = profiletype::lorentzian;
        // Without reflections both profiles are zero, so the search runs with nothing to fit and
        // must still finish.
        nphasework.nrefl[p] = 0;
        phasesets.phrecord[p][phrec::scale] = 1.0;
        zmvtab.zmv[p] = 100.0 * p;
        wfraction[p] = 0.5;
    }
    const auto lines = startlisting();
    // One summary belongs to the starting values and a second follows the search, which a single
    // phase does not get.
    EXPECT_EQ(summaries, 2);
    const std::vector<std::string> expected = {"      STARTING VALUES", "", "", "      Values after STEEP procedure"};
    EXPECT_EQ(lines, expected);
    // The fractions must come out as they were set, although the two zmv values differ.
    EXPECT_EQ(wfraction[1], 0.5);
    EXPECT_EQ(wfraction[2], 0.5);
}
