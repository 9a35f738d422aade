// STEEP search of the weight fractions on noise-free synthetic phases, and
// the fixed-background subtraction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/calcpat.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/steep.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

// With four phases the last peak is centred on point 64, which leaves 16 points or 6.4 standard
// deviations to the end, so no peak is cut off noticeably.
constexpr int kPoints = 80;
constexpr double kTotal = 5000.0; // overall scale of the observed pattern

// n phases, each a Gaussian peak of unit area at its own place; the unscaled
// profile of phase p is ZMV(p) times that peak, so equal fractions give
// equal areas per ZMV. The observed pattern holds the true fractions; the
// starting scales are those of the starting fractions at the exact overall
// scale, as the starting values leave them.
void synthetic(const std::vector<double>& truth, const std::vector<double>& start)
{
    // The searches work on global storage, so each call rebuilds what an earlier case left behind.
    // The whole structures are replaced first and the counts set afterwards; the other order would
    // wipe npts and nphase again.
    const int n = int(truth.size());
    patarrays = PatArrays{};
    patarrays.npts = kPoints;
    nphasework = NPhaseWork{};
    nphasework.nphase = n;
    phaseon = {};
    globpars = {};
    bkgmode = Bkgmode{};
    weightscheme = 1;
    for (int p = 1; p <= n; ++p) {
        phaseon[p] = 1;
        zmvtab.zmv[p] = 150.0 + 70.0 * p;
        wfraction[p] = start[std::size_t(p - 1)];
        // Scale times ZMV is the overall scale times the fraction. For phase 1 at 0.5, ZMV is 220
        // and the scale 5000 x 0.5 / 220 = 11.36; phase 2 has ZMV 290 and 8.62. Their products
        // with ZMV add up to 5000 again.
        phasesets.phrecord[p][phrec::scale] = kTotal * wfraction[p] / zmvtab.zmv[p];
    }
    for (int i = 1; i <= kPoints; ++i) {
        patarrays.tth[i] = 10 + 0.1 * i;
        patarrays.w[i] = 1.0;
        double y = 0;
        for (int p = 1; p <= n; ++p) {
            // Peaks sit at points 10, 28, 46 and 64 with a standard deviation of 2.5 points.
            // Neighbours are 7.2 deviations apart and hardly overlap, so each fraction can be
            // found from its own peak.
            const double x = (i - (10.0 + 18.0 * (p - 1))) / 2.5;
            const double g = std::exp(-0.5 * x * x) / (2.5 * std::sqrt(2 * M_PI));
            phprofile(i, p) = zmvtab.zmv[p] * g;
            y += kTotal * truth[std::size_t(p - 1)] * g;
        }
        patarrays.y[i] = y;
        patarrays.bkg[i] = 0;
    }
    Array2<double> dg;
    dg.allocate(kPoints, 3);
    clearcalc(dg);
    // Comes last because it needs the finished pattern and the starting scales; the tests read the
    // starting Rwp from rfacs right after this function.
    rfactors(n, 0);
}

double fractionsum(int n)
{
    double s = 0;
    for (int p = 1; p <= n; ++p) s += wfraction[p];
    return s;
}

} // namespace

TEST(Steep, SearchesFindTheTrueFractions)
{
    struct Case {
        const char* what;
        std::vector<double> truth, start;
        // The searches take no arguments: they start from wfraction and the phase records and
        // leave their result there.
        void (*search)();
    };
    const Case cases[] = {
        {"two phases, steep1 raises the first by 20 steps", {0.6, 0.4}, {0.5, 0.5}, steep1},
        {"two phases, steep1 raises the second", {0.4, 0.6}, {0.5, 0.5}, steep1},
        {"three phases, steep2 raises a pair", {0.35, 0.35, 0.3}, {0.3, 0.3, 0.4}, steep2},
        {"four phases, steep3 raises a triple", {0.3, 0.3, 0.3, 0.1}, {0.25, 0.25, 0.25, 0.25}, steep3},
        {"three phases, lowering one phase", {0.2, 0.4, 0.4}, {0.3, 0.35, 0.35}, steep1},
        {"a phase at 0 drops out of the giving", {0.6, 0.4, 0.0}, {0.5, 0.5, 0.0}, steep1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.truth.size());
        synthetic(c.truth, c.start);
        const double before = fractionsum(n);
        const double rwp0 = rfacs[rfac::rwp];
        // Makes sure there is something to gain. In the first case both fractions are off by 0.1,
        // so Rwp starts at 100 x sqrt(0.1² + 0.1²) / sqrt(0.6² + 0.4²), about 19.6.
        EXPECT_GT(rwp0, 5.0);
        c.search();
        for (int p = 1; p <= n; ++p) {
            EXPECT_NEAR(wfraction[p], c.truth[std::size_t(p - 1)], 1e-9) << "phase " << p;
            // The scales must follow the fractions found, since the pattern is calculated from the
            // scales; a search that updated wfraction alone would leave the two out of step.
            EXPECT_NEAR(phasesets.phrecord[p][phrec::scale], kTotal * c.truth[std::size_t(p - 1)] / zmvtab.zmv[p],
                        1e-6)
                << "phase " << p;
        }
        // A search only moves weight between phases: what one gains the others give, so the sum
        // stays as it was at the start.
        EXPECT_NEAR(fractionsum(n), before, 1e-12);
        EXPECT_LT(rfacs[rfac::rwp], 1e-6);
        EXPECT_LT(rfacs[rfac::rp], 1e-6);
    }
}

TEST(Steep, ThreePhasesNeedThePairSearchAfterTheSingleOne)
{
    // 0.2 to move from phase 3 to phases 1 and 2: the single search lowers
    // phase 3 by at most 0.1, the pair search then goes on from there.
    synthetic({0.4, 0.4, 0.2}, {0.3, 0.3, 0.4});
    // Phase 3 goes from 0.4 to 0.3 and the 0.1 is shared equally, which brings phases 1 and 2 from
    // 0.3 to 0.35.
    steep1();
    EXPECT_NEAR(wfraction[1], 0.35, 1e-9);
    EXPECT_NEAR(wfraction[2], 0.35, 1e-9);
    EXPECT_NEAR(wfraction[3], 0.3, 1e-9);
    // The fractions are still off by 0.05, 0.05 and 0.1, an Rwp of about 20. Without this check
    // the pair search might have nothing left to do.
    EXPECT_GT(rfacs[rfac::rwp], 1.0);
    steep2();
    EXPECT_NEAR(wfraction[1], 0.4, 1e-9);
    EXPECT_NEAR(wfraction[2], 0.4, 1e-9);
    EXPECT_NEAR(wfraction[3], 0.2, 1e-9);
    EXPECT_LT(rfacs[rfac::rwp], 1e-6);
    EXPECT_NEAR(fractionsum(3), 1.0, 1e-12);
}

TEST(Steep, NoGainLeavesFractionsAndScales)
{
    struct Case {
        const char* what;
        std::vector<double> truth, start;
    };
    const Case cases[] = {
        {"already at the true fractions", {0.5, 0.5}, {0.5, 0.5}},
        {"a phase at 1 cannot be raised", {1.0, 0.0}, {1.0, 0.0}},
        {"gains of at most 0.3 per cent do not count", {0.501, 0.499}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the third case the fractions are off by 0.001 each, so Rwp starts at about 0.2 and
        // even a perfect fit could gain no more than that.
        synthetic(c.truth, c.start);
        const double s1 = phasesets.phrecord[1][phrec::scale];
        const double s2 = phasesets.phrecord[2][phrec::scale];
        steep1();
        // The fractions are compared exactly, so rejected trial steps must leave no rounding
        // behind. The scales may differ in the last few bits.
        EXPECT_EQ(wfraction[1], c.start[0]);
        EXPECT_EQ(wfraction[2], c.start[1]);
        EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::scale], s1);
        EXPECT_DOUBLE_EQ(phasesets.phrecord[2][phrec::scale], s2);
        // the start is evaluated once more and the global values take it
        double rp = 0, rwp = 0;
        steeptrial(rp, rwp);
        EXPECT_DOUBLE_EQ(rfacs[rfac::rwp], rwp);
    }
}

TEST(Steeptrial, ScalesFollowFractionsThroughZmv)
{
    synthetic({0.6, 0.4}, {0.5, 0.5});
    // Only the fractions change here; the phase records keep the scales for 0.5 and 0.5. The trial
    // must therefore take the overall scale from the records: 11.36 x 220 + 8.62 x 290 = 5000. The
    // trial scales become 5000 x 0.7 / 220 = 15.91 and 5000 x 0.3 / 290 = 5.17.
    wfraction[1] = 0.7;
    wfraction[2] = 0.3;
    double rp = 0, rwp = 0;
    steeptrial(rp, rwp);
    // T = sum Scale x ZMV = kTotal
    EXPECT_NEAR(trialscale[1], kTotal * 0.7 / zmvtab.zmv[1], 1e-9);
    EXPECT_NEAR(trialscale[2], kTotal * 0.3 / zmvtab.zmv[2], 1e-9);
    // the scales themselves are not changed by a trial
    EXPECT_NEAR(phasesets.phrecord[1][phrec::scale], kTotal * 0.5 / zmvtab.zmv[1], 1e-9);
    // The agreement values are worked out again from the calculated pattern the trial leaves in
    // yc. The plain sums suffice because each weight is 1 and the background 0. With both
    // fractions off by 0.1, Rp is about 20 and Rwp about 19.6.
    double sy = 0, sd = 0, sd2 = 0, sy2 = 0;
    for (int i = 1; i <= kPoints; ++i) {
        const double d = patarrays.y[i] - patarrays.yc[i];
        sy += patarrays.y[i];
        sd += std::fabs(d);
        sd2 += d * d;
        sy2 += patarrays.y[i] * patarrays.y[i];
    }
    EXPECT_NEAR(rp, 100 * sd / sy, 1e-9);
    EXPECT_NEAR(rwp, 100 * std::sqrt(sd2 / sy2), 1e-9);
    EXPECT_NEAR(rfacs[rfac::sumwd2], sd2, 1e-6);
    EXPECT_NEAR(rfacs[rfac::sumy], sy, 1e-9);
}

namespace {

// Loads a short pattern with points at 20.5, 21.0 and so on in steps of 0.5. Both vectors need the
// same length, as fixed is indexed by the number of counts.
void fivepoints(std::vector<double> counts, std::vector<double> fixed, double zero)
{
    patarrays = PatArrays{};
    patarrays.npts = int(counts.size());
    globpars = {};
    globpars[globslot::zero] = zero;
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.tth[i] = 20.0 + 0.5 * i;
        patarrays.y[i] = counts[std::size_t(i - 1)];
        patarrays.fixbkg[i] = fixed[std::size_t(i - 1)];
    }
}

} // namespace

TEST(Fixedbkg, SubtractAndRestore)
{
    struct Case {
        const char* what;
        std::vector<double> counts, fixed;
        double zero;
        std::vector<double> net;
        // The reference is the 2-theta of the lowest positive count less twice the zero value. In
        // the first case the net 0.3 at point 2 gives 21.0 - 0.02; after the restore the raw 0.3
        // at point 4 gives 22.0 - 0.02.
        double refsub, refrestore; // reference 2-theta after subbkg, after restorebkg
    };
    const Case cases[] = {
        {"smallest positive net count sets the reference", {10.1, 7.3, 9.7, 0.3, 12.9}, {3.0, 7.0, 2.0, 1.0, 4.0}, 0.01,
         {7.1, 7.3 - 7.0, 7.7, 0.0, 8.9}, 21.0 - 0.02, 22.0 - 0.02},
        {"first on ties", {5, 6, 5, 6, 9}, {1, 2, 1, 2, 1}, 0, {4, 4, 4, 4, 8}, 20.5, 20.5},
        {"no positive net keeps the reference", {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, 0, {0, 0, 0, 0, 0}, -7.0, 20.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fivepoints(c.counts, c.fixed, c.zero);
        // A value no point can produce, since the points run from 20.5 to 22.5. The last case
        // expects it back because its net counts are all 0.
        bkgmode.reftth = -7.0;
        subbkg();
        for (int i = 1; i <= 5; ++i) {
            EXPECT_NEAR(patarrays.y[i], c.net[std::size_t(i - 1)], 1e-12);
            EXPECT_EQ(rawcounts[i], c.counts[std::size_t(i - 1)]);
        }
        EXPECT_NEAR(bkgmode.reftth, c.refsub, 1e-12);
        restorebkg();
        for (int i = 1; i <= 5; ++i) {
            // bit for bit
            const double want = c.counts[std::size_t(i - 1)];
            // Adding the background back would not do: point 4 of the first case is 0.3 - 1.0,
            // held at 0, and would return as 1.0 instead of 0.3.
            EXPECT_EQ(std::memcmp(&patarrays.y[i], &want, sizeof want), 0);
        }
        EXPECT_NEAR(bkgmode.reftth, c.refrestore, 1e-12);
    }
}

TEST(Fixedbkg, SubtractingTwiceKeepsTheOnceSubtractedCounts)
{
    fivepoints({10, 20, 30, 40, 50}, {1, 2, 3, 4, 5}, 0);
    subbkg();
    // The second call saves the counts it finds, so rawcounts then holds 9 for the first point and
    // the measured 10 is gone from it.
    subbkg();
    const double once[] = {9, 18, 27, 36, 45};
    const double twice[] = {8, 16, 24, 32, 40};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(rawcounts[i], once[i - 1]);
        EXPECT_EQ(patarrays.y[i], twice[i - 1]);
    }
}
