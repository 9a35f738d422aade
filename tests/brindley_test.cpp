// Brindley's table and classes, the mean absorption of the mixture and the
// classification block of the Rietveld step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "listcapture.hpp"
#include "engine/brindley.hpp"
#include "records/params.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

namespace {

// Gauss-Legendre nodes and weights on [-1, 1].
void gauleg(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 1;
        for (int it = 0; it < 100; ++it) {
            double p1 = 1, p2 = 0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2 * j - 1) * z * p2 - (j - 1) * p3) / j;
            }
            dp = n * (z * p1 - p2) / (z * z - 1);
            const double z1 = z;
            z = z1 - p1 / dp;
            if (std::fabs(z - z1) < 1e-15) break;
        }
        x[i] = z;
        w[i] = 2 / ((1 - z * z) * dp * dp);
    }
}

// tau(x) = (1/V) integral over a sphere of radius R of exp(-x L / R), with L
// the path of the incident ray to the volume element plus that of the
// diffracted ray out of the sphere, the two rays 90 degrees apart (incident
// along z, diffracted along x), R = 1: Gauss-Legendre in r and cos(polar
// angle), the trapezoidal rule in the azimuth.
double sphere_tau(double xarg)
{
    std::vector<double> r, wr, mu, wm;
    gauleg(32, r, wr);
    gauleg(32, mu, wm);
    const int nphi = 64;
    double sum = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const double R = (r[i] + 1) / 2, wR = wr[i] / 2 * R * R;
        for (std::size_t j = 0; j < mu.size(); ++j) {
            const double sn = std::sqrt(1 - mu[j] * mu[j]);
            for (int k = 0; k < nphi; ++k) {
                const double phi = 2 * M_PI * k / nphi;
                const double X = R * sn * std::cos(phi), Z = R * mu[j], r2 = R * R;
                const double L = Z + std::sqrt(Z * Z + 1 - r2) - X + std::sqrt(X * X + 1 - r2);
                sum += wR * wm[j] * (2 * M_PI / nphi) * std::exp(-xarg * L);
            }
        }
    }
    return 3 / (4 * M_PI) * sum;
}

// Two phases of densities 1 and 3 g/cm^3 (V = 1.66, ZMV = 1.66 and 4.98).
void twophases(double mu1, double r1, double mu2, double r2)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 2;
    zmvtab = ZmvTab{};
    zmvtab.v[1] = zmvtab.v[2] = 1.66;
    zmvtab.zmv[1] = 1.66;
    zmvtab.zmv[2] = 4.98;
    phabsorb = PhAbsorb{};
    phabsorb.mu[1] = mu1;
    phabsorb.radius[1] = r1;
    phabsorb.mu[2] = mu2;
    phabsorb.radius[2] = r2;
    phasesets.phrecord[1][phrec::scale] = 2.0;
    phasesets.phrecord[2][phrec::scale] = 1.0;
    wfraction = {0, 0.5, 0.5};
    phasefiles = Phasefiles{};
    phasefiles.count = 2;
    phasefiles.name[1] = "/data/phases/corundum.vdp";
    phasefiles.name[2] = "fluorite";
    mumix = 0;
    brindley = 0;
    wfwarnreset();
}

} // namespace

TEST(Brindley, TableInterpolation)
{
    const struct {
        double x, tau;
    } cases[] = {{0.25, 0.691}, {-0.05, 1.074}, {0.0, 1.0}, {0.6, 0.468}, {-0.6, 2.068},
                 {0.5, 0.468}, {-0.5, 2.068},  {0.005, 0.993}, {-0.15, 1.2555}};
    for (const auto& c : cases) EXPECT_NEAR(brindleytauof(c.x), c.tau, 1e-9) << c.x;
}

TEST(Brindley, Classes)
{
    const struct {
        double mud;
        int cls;
    } cases[] = {
        {0.0, brindleyclass::fine},
        {std::nextafter(0.01, 0.0), brindleyclass::fine},
        {0.01, brindleyclass::medium},
        {0.1, brindleyclass::medium},
        {std::nextafter(0.1, 1.0), brindleyclass::coarse},
        {1.0, brindleyclass::coarse},
        {std::nextafter(1.0, 2.0), brindleyclass::verycoarse},
        {1.5, brindleyclass::verycoarse},
    };
    for (const auto& c : cases) EXPECT_EQ(brindleyclassof(c.mud), c.cls) << c.mud;
}

// The table against the sphere average. Entries up to |x| = 0.2 agree within
// 2 %; the entries beyond are recorded: -0.3 (about 6 %), +-0.4 (4 to 5 %) and
// +-0.5 (7 to 8 %) deviate by more, +0.3 by just under 2 %.
TEST(Brindley, TableAgainstSphereAverage)
{
    const std::set<double> deviating = {-0.5, -0.4, -0.3, 0.4, 0.5};
    std::set<double> found;
    const BrindleyTable& t = brindleytable;
    for (int col = 0; col < 2; ++col) {
        for (int i = 1; i < 15; ++i) {
            const double x = col == 0 ? t.xpos[i] : t.xneg[i];
            const double tab = col == 0 ? t.taupos[i] : t.tauneg[i];
            const double dev = std::fabs(tab / sphere_tau(x) - 1);
            if (std::fabs(x) <= 0.2 + 1e-9)
                EXPECT_LT(dev, 0.02) << "x = " << x;
            else if (dev > 0.02)
                found.insert(x);
        }
    }
    EXPECT_EQ(found, deviating);
}

// tau is an average of exponentials in x, hence convex: the slope between
// neighbouring entries 0, 0.1, ..., 0.5 of a column never decreases. The
// negative column breaks this on both sides of -0.3 (at -0.4 and -0.2).
TEST(Brindley, TableConvexity)
{
    const BrindleyTable& t = brindleytable;
    const int coarse[] = {0, 10, 11, 12, 13, 14}; // x = 0, 0.1 .. 0.5
    std::set<double> breaks;
    for (int col = 0; col < 2; ++col) {
        const auto& xs = col == 0 ? t.xpos : t.xneg;
        const auto& ts = col == 0 ? t.taupos : t.tauneg;
        // slopes d tau / dx in increasing x
        std::vector<double> xv, tv;
        for (int i : coarse) {
            xv.push_back(xs[i]);
            tv.push_back(ts[i]);
        }
        if (col == 1) {
            std::reverse(xv.begin(), xv.end());
            std::reverse(tv.begin(), tv.end());
        }
        for (std::size_t i = 1; i + 1 < xv.size(); ++i) {
            const double left = (tv[i] - tv[i - 1]) / (xv[i] - xv[i - 1]);
            const double right = (tv[i + 1] - tv[i]) / (xv[i + 1] - xv[i]);
            if (right < left) breaks.insert(std::round(xv[i] * 10) / 10);
        }
    }
    EXPECT_EQ(breaks, (std::set<double>{-0.4, -0.2}));
}

TEST(Brindley, MeanAbsorptionVeryCoarsePhase)
{
    // Phase 1: mu = 50 /cm, R = 10 um: mu*D = 0.1, medium. Phase 2: mu =
    // 3 x 250 = 750 /cm, R = 10 um: mu*D = 1.5, very coarse, tau 1.
    for (int print : {1, 0, 2}) {
        SCOPED_TRACE(print);
        twophases(50, 10, 250, 10);
        ListCapture cap;
        meanabsorb(print);
        const auto lines = cap.lines();
        if (print == 1) {
            EXPECT_EQ(cap.count(" *** Very Coarse Powder: appreciable absorption *** mu*D :   1.500"), 1);
            EXPECT_EQ(cap.count(" *** Brindley Theory cannot be applied ***"), 1);
            EXPECT_EQ(cap.count("     from 10.00 to 0.67 ***"), 1);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // mu_mix = (0.5 x 50 + 0.5 x 250) / (0.5 / 1 + 0.5 / 3) = 225.
        EXPECT_NEAR(mumix, 225.0, 1e-9);
        // x = (50 - 225) x 10 / 10000 = -0.175: tau = 1.159 + 0.75 x (1.352 - 1.159).
        EXPECT_NEAR(brindleytau[1], 1.159 + 0.75 * (1.352 - 1.159), 1e-9);
        EXPECT_EQ(brindleytau[2], 1.0);
        const double t1 = 2.0 * 1.66 / brindleytau[1], t2 = 1.0 * 4.98;
        EXPECT_NEAR(brindleyw.w[1], t1 / (t1 + t2), 1e-12);
        EXPECT_NEAR(brindleyw.w[2], t2 / (t1 + t2), 1e-12);
    }
}

TEST(Brindley, MixtureCoefficientKeptWithoutFractions)
{
    twophases(50, 10, 10, 10);
    wfraction = {};
    mumix = 17.5;
    meanabsorb(0);
    EXPECT_EQ(mumix, 17.5);
    // x = (50 - 17.5) x 10 / 10000 = 0.0325 and (30 - 17.5) x 10 / 10000 = 0.0125.
    EXPECT_NEAR(brindleytau[1], brindleytauof(0.0325), 1e-12);
    EXPECT_NEAR(brindleytau[2], brindleytauof(0.0125), 1e-12);
    EXPECT_NEAR(brindleyw.w[1] + brindleyw.w[2], 1.0, 1e-12);
}

namespace {

// The classification of twophases(25, 10, 50, 10): mu*D = 2 x 25 x 10 /
// 10000 = 0.05 (medium) and 2 x 150 x 10 / 10000 = 0.3 (coarse, R' = 1000 /
// 300 = 3.33).
const std::vector<std::string> kClassified = {
    "",
    "  Phase #  1 - corundum",
    " *** Medium Powder: appreciable absorption *** mu*D :   0.050",
    " *** Brindley Theory may be applied ***",
    "",
    "  Phase #  2 - fluorite",
    " *** Coarse Powder: appreciable absorption *** mu*D : 0.30",
    " *** Brindley Theory may be carefully applied ***",
    " *** Particle Radius may be suitable reduced",
    "     from 10.00 to 3.33 ***",
};

} // namespace

TEST(Brindley, ClassificationBlock)
{
    twophases(25, 10, 50, 10);
    ListCapture cap;
    meanabsorb(1);
    EXPECT_EQ(cap.lines(), kClassified);
}

TEST(Brindley, RietveldStepBlock)
{
    // The same two phases framed by the Rietveld step; the correction
    // stands only when every phase has a radius.
    const std::string rule = " " + std::string(58, '-');
    std::vector<std::string> block = {"", rule, "        *** Brindley Classification  ***"};
    block.insert(block.end(), kClassified.begin(), kClassified.end());
    block.insert(block.end(), {"", rule});
    const struct {
        const char* what;
        double r1, r2;
        bool requested;
        int flag;     // brindley after the check
        bool warning; // the missing-radius warning
    } cases[] = {
        {"radii without brin", 10, 10, false, 1, false},
        {"radii with brin", 10, 10, true, 1, false},
        {"one radius missing", 10, 0, false, 0, true},
        {"brin without radii", 0, 0, true, 0, true},
        {"neither", 0, 0, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        twophases(25, c.r1, 50, c.r2);
        brindley = c.requested ? 1 : 0;
        ListCapture cap;
        rietbrindley(c.requested);
        EXPECT_EQ(brindley, c.flag);
        const auto lines = cap.lines();
        if (c.flag == 1) {
            EXPECT_EQ(lines, block);
        } else {
            EXPECT_EQ(cap.count("Brindley Classification"), 0);
            EXPECT_EQ(cap.count(">>>>>> WARNING <<<<<<"), c.warning ? 1 : 0);
            EXPECT_EQ(cap.count("Brindley correction!"), c.warning ? 1 : 0);
        }
    }
    brindley = 0;
}
