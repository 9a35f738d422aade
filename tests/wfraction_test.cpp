// Weight fractions with their e.s.d.s, the Brindley-corrected fractions and
// the per-cycle summary block of the listing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/calcpat.hpp"
#include "listcapture.hpp"
#include "engine/brindley.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

namespace {

// Input of one phase, filled by position in the tables below, so the order of the members matters.
// mixture() puts s in the scale, v and zmv in zmvtab, sig in the e.s.d. of the scale, and mu and r
// in phabsorb. mu is per unit of density: 10 at density 3 acts as a coefficient of 30.
struct Phase {
    double s, v, zmv, sig, mu, r;
};

// A mixture of the given phases; the correction off, print level 1, no
// corrected fractions yet and fresh warnings.
void mixture(const std::vector<Phase>& ph)
{
    // Replaces the whole record before nphase is set, so nothing of a previous, larger mixture
    // stays. Phases count from 1 in the engine's tables and from 0 in ph, hence ph[p - 1] in the
    // loop.
    nphasework = NPhaseWork{};
    nphasework.nphase = static_cast<int>(ph.size());
    zmvtab = ZmvTab{};
    phabsorb = PhAbsorb{};
    // Zeroed in place, keeping its size, because the loop below writes into this storage.
    phpars.esd.v.assign(phpars.esd.v.size(), 0.0);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const Phase& x = ph[p - 1];
        phasesets.phrecord[p][phrec::scale] = x.s;
        zmvtab.v[p] = x.v;
        zmvtab.zmv[p] = x.zmv;
        phpars.esd(parslot::scale, p) = x.sig;
        phabsorb.mu[p] = x.mu;
        phabsorb.radius[p] = x.r;
    }
    // Tests that want the correction or print level 0 must set them after calling mixture(), which
    // would undo an earlier setting.
    brindley = 0;
    printlevel = 1;
    // With the corrected fractions at 0 the next cyclesummary() leaves the mixture coefficient at
    // 0, as for a first cycle. A test that needs fractions from an earlier cycle fills brindleyw.w
    // afterwards.
    brindleyw = BrindleyW{};
    brindleytau = {};
    cycmumix = 0;
    wfraction = {};
    phwesd = {};
    // The fraction warnings are given once and then held back; without this reset a mixture that
    // follows a warned one would list none and the counts would fail.
    wfwarnreset();
    rfacs = {};
    // Fixed agreement factors, which kAgreement repeats as listed with three decimals; change both
    // together.
    rfacs[rfac::rp] = 12.345;
    rfacs[rfac::rwp] = 15.5;
    rfacs[rfac::re] = 8.25;
    rfacs[rfac::gof] = 1.879;
    rfacs[rfac::rpnet] = 20.1;
    rfacs[rfac::rwpnet] = 22.25;
    rfacs[rfac::renet] = 11.0;
}

// The listing lines for the factors set in mixture(), blank lines included. They open the expected
// block in each case of SummaryBlocks and are the whole of it for a single phase.
const std::vector<std::string> kAgreement = {
    "",
    "      Rp =  12.345   Rwp =  15.500",
    "      Re =   8.250   GoF =   1.879",
    "      Rp'=  20.100   Rwp'=  22.250",
    "      Re'=  11.000",
    "",
};

// Joins the expected listings. The left side is taken by value, so kAgreement itself is not
// extended.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two phases S (2, 1), ZMV (1000, 3000), sigma(S) (0.02, 0.03).
const std::vector<Phase> kTwo = {{2.0, 100, 1000, 0.02, 0, 0}, {1.0, 100, 3000, 0.03, 0, 0}};

// Two cycle summaries of a mixture whose fractions cannot be had: one
// warning, no NaN listed.
void twosummarieswarnonce()
{
    // One capture spans both calls, so the counts tell a warning given once from one repeated per
    // cycle. The caller must have run mixture() first to make the warnings fresh.
    ListCapture cap;
    cyclesummary();
    cyclesummary();
    EXPECT_EQ(cap.count(">>>>>> WARNING <<<<<<"), 1);
    EXPECT_EQ(cap.count("Weight fractions not"), 1);
    EXPECT_EQ(cap.count("NaN") + cap.count("nan"), 0);
}

} // namespace

// Only scale e.s.d.s of a solution make the fraction e.s.d.s known: the
// values a reopened project loads carry none.
TEST(WeightFractions, EsdsAreKnownOnlyFromScaleEsds)
{
    mixture(kTwo);
    ListCapture cap;
    cyclesummary();
    EXPECT_TRUE(esdsknown);
    // mixture() does not touch esdsknown, which is still true here; the next summary has to turn
    // it off itself on finding the scale e.s.d.s 0.
    mixture({{2.0, 100, 1000, 0, 0, 0}, {1.0, 100, 3000, 0, 0, 0}});
    cyclesummary();
    EXPECT_FALSE(esdsknown);
    EXPECT_EQ(phwesd[1], 0.0);
}

// The total is 2 x 1000 + 1 x 3000 = 5000, giving 0.4 and 0.6. For sigma(w_1) the two terms are
// 1000 x 3000 / 5000^2 x 0.02 = 0.0024 and 2000 x 3000 / 5000^2 x 0.03 = 0.0072, and the root of
// their squares is 0.0075895. Phase 2 has the same e.s.d. because w_2 = 1 - w_1.
TEST(WeightFractions, TwoPhasesByHand)
{
    mixture(kTwo);
    ListCapture cap;
    cyclesummary();
    EXPECT_NEAR(wfraction[1], 0.4, 1e-12);
    EXPECT_NEAR(wfraction[2], 0.6, 1e-12);
    EXPECT_NEAR(phwesd[1], 0.0075895, 5e-8);
    EXPECT_NEAR(phwesd[2], 0.0075895, 5e-8);
    EXPECT_DOUBLE_EQ(szmv[1], 2000);
    EXPECT_DOUBLE_EQ(szmv[2], 3000);
}

TEST(WeightFractions, EsdsMatchFiniteDifferencesAndSumToOne)
{
    // The fixed seed gives the same mixtures in every run, so a failure can be repeated.
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> scale(0.1, 5.0), zmv(200, 20000), sig(0.001, 0.2);
    // Starts at three phases, since two are worked by hand above, and goes up to the largest
    // number the arrays hold.
    for (int n = 3; n <= kMaxPhases; ++n) {
        SCOPED_TRACE(n);
        std::array<double, kMaxPhases + 1> s{}, z{}, sg{}, t{}, w{}, esd{};
        for (int p = 1; p <= n; ++p) {
            s[p] = scale(rng);
            z[p] = zmv(rng);
            sg[p] = sig(rng);
        }
        // Called directly with local arrays, so this test needs neither mixture() nor a listing.
        weightfractions(n, s, z, sg, t, w, esd);
        double sum = 0;
        for (int p = 1; p <= n; ++p) sum += w[p];
        EXPECT_NEAR(sum, 1.0, 1e-9);
        // sigma(w_i)^2 = sum_k (dw_i/dS_k)^2 sigma_k^2 with central differences.
        for (int i = 1; i <= n; ++i) {
            double var = 0;
            for (int k = 1; k <= n; ++k) {
                // The step is relative to the scale, which ranges from 0.1 to 5, so that small and
                // large scales are differentiated equally well.
                const double h = 1e-5 * s[k];
                // The fraction of phase i with scale k alone replaced by sk. The replacement goes
                // into the total for every i and into the numerator too when i is k.
                auto wi = [&](double sk) {
                    double T = 0;
                    for (int p = 1; p <= n; ++p) T += (p == k ? sk : s[p]) * z[p];
                    return (i == k ? sk : s[i]) * z[i] / T;
                };
                const double d = (wi(s[k] + h) - wi(s[k] - h)) / (2 * h);
                // Variances are summed without cross terms: the scales count as uncorrelated.
                var += d * d * sg[k] * sg[k];
            }
            // The tolerance is relative, as the e.s.d.s differ widely from one random mixture to
            // the next.
            EXPECT_NEAR(esd[i], std::sqrt(var), 1e-6 * std::sqrt(var));
        }
    }
}

TEST(WeightFractions, SummaryBlocks)
{
    // 7 phases of equal scale and ZMV: w = 1/7, sigma(w) = 0.01 x
    // sqrt((600/4900)^2 + 6 (100/4900)^2) = 0.00132; tau 1 without absorption.
    const std::vector<Phase> seven(7, Phase{1.0, 10, 100, 0.01, 0, 5});
    // Brindley pair: rho = 1.66 ZMV / V^2 = 1 and 3, mu = 50 and 30,
    // x = mu R / 10000 = 0.05 and 0.03 (mixture coefficient still 0), tau
    // 0.932 and 0.959, W = (2 / 0.932) / (2 / 0.932 + 3 / 0.959) = 0.40687.
    const std::vector<Phase> pair = {{2.0, 1.66, 1.66, 0.02, 50, 10}, {1.0, 1.66, 4.98, 0.03, 10, 10}};
    // The listing sets five phases to a group, so seven make a group of five and one of two. The
    // corrected block is grouped the same way but has no "Phase :" line, which is why its lines
    // are written out apart.
    const std::vector<std::string> sevengroups = {
        "      Phase :     1         2         3         4         5",
        "         %w = 0.14286   0.14286   0.14286   0.14286   0.14286",
        "         esd= 0.00132   0.00132   0.00132   0.00132   0.00132",
        "",
        "      Phase :     6         7",
        "         %w = 0.14286   0.14286",
        "         esd= 0.00132   0.00132",
        "",
    };
    // brin goes into brindley, and expect is the complete listing, blank lines included. A single
    // phase lists no fractions even with the correction on. The corrected e.s.d. of the pair is
    // 0.40687 x 0.59313 x sqrt((0.02 / 2)^2 + (0.03 / 1)^2) = 0.00763, with tau taken as exact.
    struct Case {
        const char* name;
        std::vector<Phase> phases;
        int brin;
        std::vector<std::string> expect;
    } cases[] = {
        {"one phase", {kTwo[0]}, 0, kAgreement},
        {"one phase, Brindley", {{2.0, 1.66, 1.66, 0.02, 50, 10}}, 1, kAgreement},
        {"two phases",
         kTwo,
         0,
         kAgreement + std::vector<std::string>{"      Phase :     1         2",
                                               "         %w = 0.40000   0.60000",
                                               "         esd= 0.00759   0.00759", ""}},
        {"two phases, Brindley",
         pair,
         1,
         kAgreement + std::vector<std::string>{"      Phase :     1         2",
                                               "         %w = 0.40000   0.60000",
                                               "         esd= 0.00759   0.00759",
                                               "",
                                               "",
                                               "    %w after Brindley absorption correction",
                                               "",
                                               "         %w = 0.40687   0.59313",
                                               "         esd= 0.00763   0.00763",
                                               "",
                                               "         tau= 0.93200   0.95900",
                                               ""}},
        {"seven phases", seven, 0, kAgreement + sevengroups},
        {"seven phases, Brindley",
         seven,
         1,
         kAgreement + sevengroups +
             std::vector<std::string>{"",
                                      "    %w after Brindley absorption correction",
                                      "",
                                      "         %w = 0.14286   0.14286   0.14286   0.14286   0.14286",
                                      "         esd= 0.00132   0.00132   0.00132   0.00132   0.00132",
                                      "",
                                      "         tau= 1.00000   1.00000   1.00000   1.00000   1.00000",
                                      "",
                                      "         %w = 0.14286   0.14286",
                                      "         esd= 0.00132   0.00132",
                                      "",
                                      "         tau= 1.00000   1.00000",
                                      ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mixture(c.phases);
        brindley = c.brin;
        {
            // The inner block ends this capture before the quiet one below begins.
            ListCapture cap;
            cyclesummary();
            EXPECT_EQ(cap.lines(), c.expect);
        }
        // Print level 0: the same values, nothing written.
        const auto w = wfraction, e = phwesd, bw = brindleyw.w, be = brindleyesd, tau = brindleytau;
        // Set up afresh, which clears the fractions, their e.s.d.s and tau, and makes the second
        // run a first cycle again; otherwise the carried-over corrected fractions would change the
        // mixture coefficient and with it tau.
        mixture(c.phases);
        brindley = c.brin;
        printlevel = 0;
        ListCapture quiet;
        cyclesummary();
        EXPECT_TRUE(quiet.lines().empty());
        // Compared exactly, since the same arithmetic on the same input must give the same bits.
        EXPECT_EQ(wfraction, w);
        EXPECT_EQ(phwesd, e);
        EXPECT_EQ(brindleyw.w, bw);
        EXPECT_EQ(brindleyesd, be);
        EXPECT_EQ(brindleytau, tau);
    }
    printlevel = 1;
    brindley = 0;
}

// The scale cancels in S ZMV / (S ZMV), so the fraction is 1 whatever the scale, and its e.s.d. is
// 0 although sigma(S) is 0.02.
TEST(WeightFractions, OnePhaseHasNoSpread)
{
    mixture({kTwo[0]});
    ListCapture cap;
    cyclesummary();
    EXPECT_DOUBLE_EQ(wfraction[1], 1.0);
    EXPECT_DOUBLE_EQ(phwesd[1], 0.0);
}

TEST(WeightFractions, NoTotalAndMasslessPhases)
{
    // Every scale 0: fractions and e.s.d.s 0, one warning over two cycles.
    mixture({{0, 100, 1000, 0.02, 10, 5}, {0, 100, 3000, 0.03, 10, 5}});
    brindley = 1;
    twosummarieswarnonce();
    // A quotient 0 / 0 would be NaN, which is not equal to 0.0, so these checks fail on it as
    // well.
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(wfraction[p], 0.0);
        EXPECT_EQ(phwesd[p], 0.0);
        EXPECT_EQ(brindleyw.w[p], 0.0);
        EXPECT_EQ(brindleyesd[p], 0.0);
    }

    // Phase 2 without cell content: fraction 0, one warning naming it, and
    // it does not enter the mixture absorption.
    mixture({{2.0, 1.66, 1.66, 0.02, 50, 10}, {1.0, 0, 0, 0.03, 10, 10}, {1.0, 1.66, 4.98, 0.03, 10, 10}});
    brindley = 1;
    // Stands for the result of an earlier cycle, so that the first call already forms a mixture
    // coefficient. Phase 2 is given 0.3 on purpose: it would show in the result if the phase were
    // not left out.
    brindleyw.w = {0, 0.5, 0.3, 0.2};
    {
        ListCapture cap;
        cyclesummary();
        // The mixture from phases 1 and 3 alone (densities 1 and 3, mu_m 50 and 10).
        EXPECT_NEAR(cycmumix, (0.5 * 50 + 0.2 * 10) / (0.5 / 1 + 0.2 / 3), 1e-9);
        // Comes after the cycmumix check because this call forms the coefficient again, from the
        // fractions the first call left.
        cyclesummary();
        EXPECT_EQ(cap.count(">>>>>> WARNING <<<<<<"), 1);
        EXPECT_EQ(cap.count("Phase # 2 has no cell"), 1);
        EXPECT_EQ(cap.count("nan"), 0);
    }
    EXPECT_EQ(wfraction[2], 0.0);
    EXPECT_EQ(brindleyw.w[2], 0.0);
    // 2 x 1.66 / (2 x 1.66 + 4.98) = 3.32 / 8.3 = 0.4; phase 2 adds nothing to the total.
    EXPECT_NEAR(wfraction[1], 2.0 / 5.0, 1e-12);
    EXPECT_NEAR(wfraction[1] + wfraction[3], 1.0, 1e-12);
    EXPECT_NEAR(brindleyw.w[1] + brindleyw.w[3], 1.0, 1e-12);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_FALSE(std::isnan(wfraction[p]) || std::isnan(phwesd[p]));
        EXPECT_FALSE(std::isnan(brindleyw.w[p]) || std::isnan(brindleyesd[p]));
    }
    brindley = 0;

    // A positive total whose corrected total is not (a negative scale
    // against tau 1 and 0.932): corrected fractions and e.s.d.s 0, the
    // same warning, once.
    mixture({{1.0, 1.66, 1.66, 0.02, 0, 10}, {-0.95, 1.66, 1.66, 0.03, 50, 10}});
    brindley = 1;
    twosummarieswarnonce();
    // The uncorrected total 1 - 0.95 = 0.05 is positive, so this fraction stands at 20. The
    // corrected total 1 / 1 - 0.95 / 0.932 = -0.019 is not, and only the corrected values are
    // cleared.
    EXPECT_NEAR(wfraction[1], 1.0 / 0.05, 1e-9);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(brindleyw.w[p], 0.0);
        EXPECT_EQ(brindleyesd[p], 0.0);
    }
    brindley = 0;
}

TEST(WeightFractions, BrindleyCarriesOverBetweenCycles)
{
    // No corrected fractions at the first call: the mixture coefficient
    // stays 0; the second call takes the fractions the first one left.
    mixture({{2.0, 1.66, 1.66, 0.02, 50, 10}, {1.0, 1.66, 4.98, 0.03, 10, 10}});
    brindley = 1;
    printlevel = 0;
    cyclesummary();
    EXPECT_EQ(cycmumix, 0.0);
    // Copied before the second call, which overwrites them and whose coefficient must follow from
    // these values.
    const double W1 = brindleyw.w[1], W2 = brindleyw.w[2];
    EXPECT_NEAR(W1 + W2, 1.0, 1e-12);
    cyclesummary();
    // With W1 and W2 about 0.40687 and 0.59313 this is (20.34 + 5.93) / (0.4069 + 0.1977), near
    // 43.46.
    EXPECT_NEAR(cycmumix, (W1 * 50 + W2 * 10) / (W1 / 1.0 + W2 / 3.0), 1e-9);
    EXPECT_NEAR(brindleyw.w[1] + brindleyw.w[2], 1.0, 1e-12);
    // tau from mu = 50 and 30 against the new mixture coefficient.
    EXPECT_NEAR(brindleytau[1], brindleytauof((50 - cycmumix) * 10 / 10000), 1e-12);
    // The coefficient of phase 2 is below that of the mixture, so the argument is negative here:
    // (30 - 43.46) x 10 / 10000 = -0.0135.
    EXPECT_NEAR(brindleytau[2], brindleytauof((30 - cycmumix) * 10 / 10000), 1e-12);
    printlevel = 1;
    brindley = 0;
}
