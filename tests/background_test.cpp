// Background models and fit, Chebyshev series, March-Dollase factors.
#include "guiharness.hpp"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/dispatch.hpp"
#include "base/runctl.hpp"
#include "datain/datastep.hpp"
#include "prelim/prelimstep.hpp"
#include "rietveld/rietstep.hpp"
#include "bkghelp.hpp"
#include "runhelp.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsstate.hpp"
#include "platform/recio.hpp"
#include "plot/patplot.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/bkgrebuild.hpp"
#include "engine/chebyshev.hpp"
#include "rietveld/opprocedure.hpp"
#include "prelim/pofactors.hpp"
#include "records/preforient.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"
#include "store/spacegroup.hpp"
#include "listcapture.hpp"

namespace {

using Listing = ListCapture;

int count(const std::string& s, const std::string& what)
{
    int n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

std::map<std::string, std::vector<std::vector<double>>> fixture()
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/chebyshev.txt");
    std::map<std::string, std::vector<std::vector<double>>> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        std::vector<double> v;
        for (double d; ls >> d;) v.push_back(d);
        out[key].push_back(v);
    }
    return out;
}

// A regular grid of n points from tmin with step st; zero shift 0.
void grid(int n, double tmin, double st)
{
    patarrays = PatArrays{};
    patarrays.npts = n;
    patarrays.tthmin = tmin;
    patarrays.step = st;
    patarrays.tthmax = tmin + st * (n - 1);
    globpars = {};
    for (int i = 1; i <= n; ++i) {
        patarrays.tth[i] = tmin + st * (i - 1);
        patarrays.tthcorr[i] = patarrays.tth[i];
        patarrays.ptfactor[i] = 1.0;
        patarrays.w[i] = 1.0;
    }
    KSTOP = 0;
    dampfac = shiftbase;
    epsconv = 0.3;
    chisq = ChiSq{};
}

// Runs the callers' pattern of cycles; returns the cycles run.
int fit(int n)
{
    KSTOP = 0;
    bkgfit.singular = 0;
    int nn = n, k = 1;
    for (; k <= 10; ++k) {
        bkgcycle(k, 10, nn);
        if (nn == 0 || KSTOP > 0) break;
    }
    return k;
}

} // namespace

TEST(Chebev, AgreesWithNumpyUpTo36Terms)
{
    const auto f = fixture();
    ASSERT_FALSE(f.at("val").empty());
    for (const auto& v : f.at("val")) {
        const int m = int(v[0]);
        const double x = v[1];
        std::vector<double> c(v.begin() + 2, v.begin() + 2 + m);
        double scale = 0;
        for (double a : c) scale += std::fabs(a);
        int st = 0;
        EXPECT_NEAR(chebev(-1, 1, c, m, x, st), v[2 + m], 1e-12 * scale) << "m " << m << " x " << x;
        EXPECT_EQ(st, 0);
    }
}

TEST(Chebev, OutsideReportsOncePerStepWithTheWindowOpenOrClosed)
{
    // nothing may wait for a person: standard input is closed
    const int savedstdin = ::dup(0);
    ::close(0);
    for (int open : {0, 1}) {
        SCOPED_TRACE(open);
        const int saved = winmode, savedgraf = grafopen;
        if (open == 1) {
            // The report goes to a message box as well, which closes by
            // itself after the default time-out.
            guiharness::openmain();
            platform::loadscript("wait 300\n");
        }
        winmode = open;
        grafopen = open;
        chebreported = 0;
        Listing lst;
        const std::vector<double> c{2, 1, 1};
        int st = 0;
        chebev(-1, 1, c, 3, 1.5, st);
        EXPECT_EQ(st, -1);
        int st2 = 0;
        chebev(-1, 1, c, 3, -1.01, st2);
        EXPECT_EQ(st2, -1);
        const std::string out = lst.text();
        EXPECT_EQ(count(out, "x not in range"), 1) << out;
        EXPECT_EQ(count(out, "ERROR"), 1) << out;
        if (open == 1) windowhelp::closewindow();
        winmode = saved;
        grafopen = savedgraf;
    }
    ::dup2(savedstdin, 0);
    ::close(savedstdin);
    chebreported = 0;
}

TEST(Calcbkg, KeepsTheFirstNegativeChebyshevStatus)
{
    grid(11, 10.0, 1.0);
    bkgmode.code = bkgcode::chebyshev;
    bkgmode.chebdegree = 2;
    globpars[1] = 2;
    globpars[2] = 1;
    patarrays.tthmax = 15.0; // points 7..11 lie beyond the series' range
    bkgstatus = 0;
    chebreported = 0;
    Listing lst;
    calcbkg(0);
    EXPECT_EQ(bkgstatus, -1);
    EXPECT_EQ(count(lst.text(), "x not in range"), 1);
    bkgstatus = 0;
    chebreported = 0;
}

TEST(Calcbkg, AStepWhoseBackgroundLeftTheSeriesRangeEndsInError)
{
    // the step's own status as it stands at its end, and what the step
    // returns once the background word has been looked at
    struct Case {
        const char* what;
        double tthmax; // 20: every point inside; 15: points 7..11 beyond
        int before, after;
    };
    const Case cases[] = {
        {"inside, step OK", 20.0, 0, 0},
        {"outside, step OK", 15.0, 0, -1},
        {"outside, step already failed", 15.0, -1, -1},
        {"inside, step already failed", 20.0, -1, -1},
    };
    const int savedstdin = ::dup(0);
    ::close(0); // nothing may wait for a person
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bkgstatus = -1; // left over from an earlier step
        chebreported = 1;
        bkgstepstart();
        EXPECT_EQ(bkgstatus, 0);
        EXPECT_EQ(chebreported, 0);
        grid(11, 10.0, 1.0);
        bkgmode.code = bkgcode::chebyshev;
        bkgmode.chebdegree = 2;
        globpars[1] = 2;
        globpars[2] = 1;
        patarrays.tthmax = c.tthmax;
        Listing lst;
        calcbkg(0);
        calcbkg(0);
        EXPECT_EQ(count(lst.text(), "x not in range"), c.tthmax < 20.0 ? 1 : 0);
        int status = c.before;
        bkgstepend(status);
        EXPECT_EQ(status, c.after);
    }
    ::dup2(savedstdin, 0);
    ::close(savedstdin);
    bkgstatus = 0;
    chebreported = 0;
}

namespace {

// How far below its last point the stored 2-theta maximum of the pattern is
// put before the Rietveld step starts (degrees).
float g_lowered = 0.0f;

void loweredrietveld(int& status)
{
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(12, count, first, last, hdrlen, length);
    float tmax = 0.0f;
    bsfget(first + 11, &tmax, 1); // header word 12: the 2-theta maximum
    tmax -= g_lowered;
    bsfput(first + 11, &tmax, 1);
    bsfflush();
    rietroutine(status);
}

} // namespace

TEST(Chebev, ARietveldStepWhoseBackgroundLeftTheSeriesRangeEndsTheRunInError)
{
    // The three-phase example with a Chebyshev background. With its stored
    // range cut 0.1 degree short of the last point, every point beyond the
    // maximum lies outside the series' interval in every background
    // evaluation of the step.
    struct Case {
        float lowered;
        int exitcode;
        const char* lastline;
        int reports;
    };
    const Case cases[] = {{0.0f, 0, "  Vardel ends ok", 0}, {0.1f, 1, "  Vardel ends in error", 1}};
    namespace fs = std::filesystem;
    const fs::path example = fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowered);
        runhelp::Sandbox box;
        for (const auto& e : fs::directory_iterator(example)) fs::copy_file(e.path(), box.work / e.path().filename());
        box.project("cfzc.vdl", {"%nowindow", "%job  Chebyshev background", "%mixture cfzc", "%init", "%data",
                                 "patt cfz.xy", "jump", "filetype 1", "reco 1", "rang 5 150 0.02", "cheb",
                                 "wave 1.540593 1.544427 0.5", "phas corundum.pha", "phas fluorite.pha",
                                 "phas zincite.pha", "para corundum.par", "para fluorite.par", "para zincite.par",
                                 "%prelim", "%rietveld", "%end"});
        g_lowered = c.lowered;
        const runhelp::Outcome o = box.fork(
            [] {
                ::close(0); // nothing may wait for a person
                steptable = Steptable{dataroutine, prelimroutine, loweredrietveld};
                mainprog({"vardel", "cfzc"});
            },
            box.home);
        EXPECT_EQ(o.exitcode, c.exitcode) << o.out;
        const auto lst = box.listing("cfzc.out");
        ASSERT_FALSE(lst.empty());
        EXPECT_EQ(lst.back(), c.lastline);
        int reports = 0, errors = 0;
        for (const auto& l : lst) {
            reports += l.find("Rietveld module: Error in subroutine chebev") != std::string::npos;
            errors += l.find("ERROR") != std::string::npos;
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(errors, c.reports);
    }
}

TEST(Chebcoef, AgreesWithNumpyChebinterpolate)
{
    const auto f = fixture();
    const auto& g = f.at("grid").at(0);
    const auto& tv = f.at("target").at(0);
    const int npts = int(g[3]);
    grid(npts, g[0], g[2]);
    patarrays.tthmax = g[1];
    for (int i = 1; i <= npts; ++i) bkgtarget[std::size_t(i)] = tv[std::size_t(i - 1)];
    for (const auto& c : f.at("coef")) {
        const int n = int(c[0]);
        std::vector<double> coef(std::size_t(n), 0.0);
        chebcoef(-1, 1, coef, n);
        for (int j = 0; j < n; ++j) EXPECT_NEAR(coef[std::size_t(j)], c[std::size_t(j + 1)], 1e-10) << n << " " << j;
    }
}

TEST(Bkgfit, RecoversExactPolynomialAndChebyshevTargets)
{
    // quartic in x = t/reftth - 1
    grid(500, 10.0, 0.14);
    const double truep[5] = {300, -40, 25, -6, 1.5};
    bkgmode.code = bkgcode::polynomial;
    bkgmode.reftth = 30.0;
    bkgmode.polydegree = 5;
    for (int i = 1; i <= 500; ++i) {
        const double x = patarrays.tthcorr[i] / 30.0 - 1.0;
        double v = 0, xk = 1;
        for (double c : truep) {
            v += c * xk;
            xk *= x;
        }
        bkgtarget[std::size_t(i)] = v;
    }
    bkgweights();
    globpars[1] = 250;
    fit(5);
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(globpars[std::size_t(j + 1)], truep[j], 1e-6 * std::fabs(truep[j])) << j;

    // 12-term Chebyshev series over the working range
    grid(500, 10.0, 0.14);
    bkgmode.code = bkgcode::chebyshev;
    bkgmode.chebdegree = 12;
    std::vector<double> truec{600, -40, 25, -12, 8, 5, -3, 2, 1.5, -1, 0.6, 0.4};
    for (int i = 1; i <= 500; ++i) {
        const double y = 2.0 * (patarrays.tthcorr[i] - 10.0) / (patarrays.tthmax - 10.0) - 1.0;
        int st = 0;
        bkgtarget[std::size_t(i)] = chebev(-1, 1, truec, 12, std::clamp(y, -1.0, 1.0), st);
    }
    bkgweights();
    globpars[1] = 500;
    fit(12);
    for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(globpars[std::size_t(j + 1)], truec[std::size_t(j)], 1e-6 * std::fabs(truec[std::size_t(j)])) << j;
}

TEST(Bkgfit, ChebyshevDerivativesUseTheVariableOfTheBackground)
{
    // With a zero shift the series runs over the working limits less twice
    // the zero, as calcbkg evaluates it: a target that is such a series is
    // recovered in a few cycles, the first of which already lands on it.
    grid(500, 10.0, 0.14);
    const double zero = 0.3;
    globpars[globslot::zero] = zero;
    bkgmode.code = bkgcode::chebyshev;
    bkgmode.chebdegree = 12;
    const double lo = 10.0 - 2 * zero, hi = patarrays.tthmax - 2 * zero;
    std::vector<double> truec{600, -40, 25, -12, 8, 5, -3, 2, 1.5, -1, 0.6, 0.4};
    for (int i = 1; i <= 500; ++i) {
        const double y = 2.0 * (patarrays.tth[i] - 2 * zero - lo) / (hi - lo) - 1.0;
        int st = 0;
        bkgtarget[std::size_t(i)] = chebev(-1, 1, truec, 12, std::clamp(y, -1.0, 1.0), st);
    }
    bkgweights();
    globpars[1] = 500;
    dampfac.bkg = 1.0;
    int n = 12;
    KSTOP = 0;
    bkgcycle(1, 10, n);
    for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(globpars[std::size_t(j + 1)], truec[std::size_t(j)], 1e-6 * std::fabs(truec[std::size_t(j)])) << j;
    globpars[globslot::zero] = 0.0;
}

TEST(Bkgfit, NoisyTargetReachesTheWeightedLeastSquaresSolution)
{
    const auto f = fixture();
    const auto& hdr = f.at("lsq").at(0);
    const auto& yv = f.at("lsqy").at(0);
    const auto& want = f.at("lsqc").at(0);
    const int n = int(hdr[1]);
    grid(n, hdr[2], hdr[3] - hdr[2]);
    for (int i = 1; i <= n; ++i) {
        patarrays.tth[i] = patarrays.tthcorr[i] = hdr[std::size_t(i + 1)];
        bkgtarget[std::size_t(i)] = yv[std::size_t(i - 1)];
    }
    bkgmode.code = bkgcode::polynomial;
    bkgmode.reftth = hdr[0];
    bkgmode.polydegree = 5;
    bkgweights();
    globpars[1] = 200;
    dampfac.bkg = 0.9;
    for (int round = 0; round < 4; ++round) fit(5); // several fits, as trials follow each other
    for (int j = 1; j <= 5; ++j) {
        const double esd = phpars.esdc(j, 0);
        ASSERT_GT(esd, 0.0);
        EXPECT_NEAR(globpars[std::size_t(j)], want[std::size_t(j - 1)], 0.1 * esd) << j;
    }
}

TEST(Bkgfit, CycleEdgeCases)
{
    // the acceptance ratio: exactly 1.003 passes
    EXPECT_FALSE(bkgworse(1000.0, 1003.0));
    EXPECT_TRUE(bkgworse(1000.0, 1003.01));
    EXPECT_FALSE(bkgworse(0.0, 0.0));

    auto flat = [] {
        grid(100, 10.0, 0.5);
        bkgmode.code = bkgcode::polynomial;
        bkgmode.reftth = 20.0;
        for (int i = 1; i <= 100; ++i) bkgtarget[std::size_t(i)] = 50.0;
        bkgweights();
        globpars[1] = 40.0;
    };
    // one term: converged after the first accepted cycle; limit 4 becomes 0.9
    flat();
    bkgmode.polydegree = 1;
    int n = 1;
    bkgcycle(1, 10, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(KSTOP, 0);
    EXPECT_DOUBLE_EQ(dampfac.bkg, 0.9);
    // the last cycle does not test convergence
    flat();
    n = 1;
    bkgcycle(10, 10, n);
    EXPECT_EQ(n, 1);
    // shift limit 0: the first cycle leaves the coefficients unchanged
    flat();
    dampfac.bkg = 0.0;
    n = 1;
    bkgcycle(1, 10, n);
    EXPECT_DOUBLE_EQ(globpars[1], 40.0);
}

TEST(Bkgfit, EsdIsMinusOneWhereTheInverseDiagonalIsNotPositive)
{
    // Six points at one 2-theta: the two polynomial terms have proportional
    // derivatives, the scaled normal matrix is singular within rounding and
    // its inverse has non-positive diagonal elements. Their e.s.d.s are
    // -1.0, never the square root of a negative number.
    for (double tt : {20.37, 21.48, 23.7}) {
        SCOPED_TRACE(tt);
        grid(6, 10.0, 1.0);
        patarrays.tthmax = 90.0;
        for (int i = 1; i <= 6; ++i) {
            patarrays.tth[i] = patarrays.tthcorr[i] = tt;
            bkgtarget[std::size_t(i)] = 50.0 + i;
            patarrays.w[i] = 1.0 / 50.0;
        }
        bkgmode.code = bkgcode::polynomial;
        bkgmode.reftth = 20.0;
        bkgmode.polydegree = 2;
        globpars[1] = 40.0;
        calcbkg(1);
        bkgrfac();
        ASSERT_EQ(bkgstep(1, 2), 0);
        int minusone = 0;
        for (int j = 1; j <= 2; ++j) {
            const double e = phpars.esd(j, 0);
            EXPECT_TRUE(e == -1.0 || e > 0.0) << j << " " << e;
            minusone += e == -1.0;
        }
        EXPECT_GE(minusone, 1);
    }
}

TEST(Bkgfit, WeightsAreTheInverseTargetWhereItIsPositive)
{
    const double targets[] = {-3.0, 0.0, 1e-6, 0.0005, 2.0, 400.0};
    const double weights[] = {0.0, 0.0, 1e6, 2000.0, 0.5, 0.0025};
    grid(6, 10.0, 1.0);
    for (int i = 1; i <= 6; ++i) bkgtarget[std::size_t(i)] = targets[i - 1];
    bkgweights();
    for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(patarrays.w[i], weights[i - 1]) << targets[i - 1];
}

TEST(Bkgfit, ZeroWeightsAndZeroTargetsEndWithFiniteCoefficients)
{
    grid(200, 10.0, 0.5);
    bkgmode.code = bkgcode::polynomial;
    bkgmode.reftth = 20.0;
    bkgmode.polydegree = 3;
    for (int i = 1; i <= 200; ++i) bkgtarget[std::size_t(i)] = 0.0; // net counts all taken away
    bkgweights();
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(patarrays.w[i], 0.0);
    globpars[1] = 5.0;
    Listing lst;
    fit(3);
    fit(3);
    bkgrfac();
    EXPECT_EQ(rfacs[rfac::rp], 0.0);
    EXPECT_EQ(rfacs[rfac::rwp], 0.0);
    EXPECT_EQ(chisq.current, 0.0);
    for (int j = 1; j <= 36; ++j) EXPECT_TRUE(std::isfinite(globpars[std::size_t(j)]));
    const std::string out = lst.text();
    EXPECT_EQ(count(out, "cycle rejected"), 2) << out; // one per fit
    EXPECT_EQ(count(out, "WARNING"), 2) << out;
    EXPECT_GT(KSTOP, 0);
}

namespace {

// One phase whose reflections are given; identity symmetry unless ops are set.
void pophase(const std::vector<std::array<int, 3>>& refl, const std::array<double, 7>& recip)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    nphasework.nrefl[1] = int(refl.size());
    phcells.recip[1] = recip;
    symcodes = Symcodes{};
    symcodes.nops = 1;
    symcodes.prot(1, 1, 1) = 1;
    symcodes.prot(1, 2, 1) = 2;
    symcodes.prot(1, 3, 1) = 3;
    phasesets.npoplanes[1] = 1;
    phasesets.poplane[1] = {};
    phasesets.poplane[1][1] = {0, 0, 0, 1};
}

constexpr std::array<double, 7> kCubic{0, 0.2, 0.2, 0.2, 0, 0, 0};

} // namespace

TEST(Pofactors, LimitsAndDerivatives)
{
    const std::vector<std::array<int, 3>> refl{{0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 2, 3}};
    Array3<int> ih;
    Array3<double> s1;
    ih.allocate(4, 4, 1);
    s1.allocate(4, 19, 1);
    for (int i = 1; i <= 4; ++i)
        for (int c = 1; c <= 3; ++c) ih(i, c, 1) = refl[std::size_t(i - 1)][std::size_t(c - 1)];
    pophase(refl, kCubic);

    const double G = 0.8;
    phasesets.po[1][1] = G;
    pofactors(1, ih, s1);
    EXPECT_NEAR(s1(1, 1, 1), std::pow(G, -3.0), 1e-12); // alpha 0
    EXPECT_NEAR(s1(2, 1, 1), std::pow(G, 1.5), 1e-12);  // alpha 90
    EXPECT_DOUBLE_EQ(pofactwork, G);
    // dP/dG against a central difference
    const double h = 1e-5;
    Array3<double> up, dn;
    up.allocate(4, 19, 1);
    dn.allocate(4, 19, 1);
    phasesets.po[1][1] = G + h;
    pofactors(1, ih, up);
    phasesets.po[1][1] = G - h;
    pofactors(1, ih, dn);
    for (int i = 1; i <= 4; ++i) {
        const double d = (up(i, 1, 1) - dn(i, 1, 1)) / (2 * h);
        EXPECT_NEAR(s1(i, 2, 1), d, 1e-6 * std::max(1.0, std::fabs(d))) << i;
    }
    // the angle column: twice dP/dalpha (radians) at the rounded angle
    const double a = std::round(std::acos(3.0 / std::sqrt(14.0)) * 180 / std::numbers::pi) * std::numbers::pi / 180;
    auto P = [&](double al) {
        return std::pow(G * G * std::cos(al) * std::cos(al) + std::sin(al) * std::sin(al) / G, -1.5);
    };
    EXPECT_NEAR(s1(4, 3, 1), 2 * (P(a + 1e-6) - P(a - 1e-6)) / 2e-6, 1e-5);

    // G = 1: factors exactly 1, angle column 0, dP/dG = -1.5 (2 cos^2 - sin^2)
    phasesets.po[1][1] = 1.0;
    pofactors(1, ih, s1);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(s1(i, 1, 1), 1.0);
        EXPECT_EQ(s1(i, 3, 1), 0.0);
    }
    EXPECT_NEAR(s1(1, 2, 1), -3.0, 1e-12);
    EXPECT_NEAR(s1(2, 2, 1), 1.5, 1e-12);

    // a phase without planes leaves setfc1 alone
    phasesets.npoplanes[1] = 0;
    s1(1, 1, 1) = 7.0;
    pofactors(1, ih, s1);
    EXPECT_EQ(s1(1, 1, 1), 7.0);
}

TEST(Pofactors, HexagonalOperatorThroughTheCompactRotation)
{
    // a* = b*, gamma* = 60 degrees; operator h' = -h - k, k' = h, l' = l
    const std::vector<std::array<int, 3>> refl{{1, 0, 0}};
    Array3<int> ih;
    Array3<double> s1;
    ih.allocate(1, 4, 1);
    s1.allocate(1, 19, 1);
    ih(1, 1, 1) = 1;
    pophase(refl, {0, 0.3, 0.3, 0.2, 0, 0, 0.5});
    symcodes.nops = 2;
    symcodes.prot(2, 1, 1) = -1;
    symcodes.prot(2, 1, 2) = 2;
    symcodes.prot(2, 2, 1) = -1;
    symcodes.prot(2, 3, 1) = 3;
    phasesets.poplane[1][1] = {0, 1, 0, 0};
    const double G = 1.3;
    phasesets.po[1][1] = G;
    pofactors(1, ih, s1);
    // images (1 0 0) at 0 degrees and (-1 1 0) at 120 degrees from (1 0 0)
    const double p120 = std::pow(G * G * 0.25 + 0.75 / G, -1.5);
    EXPECT_NEAR(s1(1, 1, 1), (std::pow(G, -3.0) + p120) / 2, 1e-12);
}

TEST(Pofactors, TheFunctionIsNormalisedOverTheHemisphere)
{
    // One reflection (h 0 l) of a cubic cell at each whole degree 0..90 from
    // the plane (0 0 1); Simpson's rule over the factors gives the integral
    // of P(alpha) sin(alpha) from 0 to pi/2, which is 1 for every G.
    std::vector<std::array<int, 3>> refl;
    for (int d = 0; d <= 90; ++d) {
        const double a = d * std::numbers::pi / 180;
        std::array<int, 3> best{1, 0, 0};
        double err = 1e9;
        for (int l = 0; l <= 200 && err > 0.2; ++l) {
            const int h = d == 90 ? 1 : int(std::lround(l * std::tan(a)));
            if (h == 0 && l == 0) continue;
            const double e = std::fabs(std::atan2(double(h), double(l)) * 180 / std::numbers::pi - d);
            if (e < err) {
                err = e;
                best = {h, 0, l};
            }
        }
        ASSERT_LT(err, 0.2) << d;
        refl.push_back(best);
    }
    const int n = int(refl.size());
    Array3<int> ih;
    Array3<double> s1;
    ih.allocate(n, 4, 1);
    s1.allocate(n, 19, 1);
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 3; ++c) ih(i, c, 1) = refl[std::size_t(i - 1)][std::size_t(c - 1)];
    pophase(refl, kCubic);
    for (double G : {0.3, 0.4, 0.6, 0.8, 1.0, 1.25, 1.6, 2.0, 2.5, 3.0}) {
        phasesets.po[1][1] = G;
        pofactors(1, ih, s1);
        double sum = 0;
        for (int d = 0; d <= 90; ++d) {
            const double w = d == 0 || d == 90 ? 1.0 : d % 2 ? 4.0 : 2.0;
            sum += w * s1(d + 1, 1, 1) * std::sin(d * std::numbers::pi / 180);
        }
        EXPECT_NEAR(sum * (std::numbers::pi / 180) / 3, 1.0, 1e-4) << G;
    }
}

TEST(Mdfit, RecoversTheCoefficient)
{
    auto table = [](double G) {
        std::vector<double> y(9);
        for (int j = 1; j <= 9; ++j) {
            const double a = 10.0 * j * std::numbers::pi / 180;
            y[std::size_t(j - 1)] =
                std::pow(G * G * std::cos(a) * std::cos(a) + std::sin(a) * std::sin(a) / G, -1.5);
        }
        return y;
    };
    double G = 0;
    mdfit(std::vector<double>(9, 1.0), 9, G);
    EXPECT_EQ(G, 1.0);
    for (double g : {0.6, 0.8, 1.25, 1.6, 2.0}) {
        mdfit(table(g), 9, G);
        EXPECT_NEAR(G, g, 0.01) << g;
    }
    for (double g : {0.3, 0.4}) {
        mdfit(table(g), 9, G);
        EXPECT_TRUE(std::isfinite(G)) << g;
        EXPECT_GT(G, 0.0) << g;
    }
}

TEST(Reducehkl, CommonFactors)
{
    const std::array<int, 3> cases[][2] = {
        {{6, 4, 2}, {3, 2, 1}}, {{0, 0, 4}, {0, 0, 1}}, {{1, 1, 0}, {1, 1, 0}},
        {{-4, 2, 0}, {-2, 1, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{12, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        std::array<int, 3> out{};
        reducehkl(c[0], out);
        EXPECT_EQ(out, c[1]) << c[0][0] << c[0][1] << c[0][2];
    }
}

namespace {

// n rows of phase 1 in reftable with hkl (h, 0, 0) cycling through reduced
// directions, all usable.
void porows(const std::vector<std::array<int, 3>>& hkl)
{
    reftable.rows = int(hkl.size());
    for (int r = 1; r <= reftable.rows; ++r) {
        for (int c = 1; c <= 3; ++c) reftable(r, c) = hkl[std::size_t(r - 1)][std::size_t(c - 1)];
        reftable(r, 4) = 1;
        reftable(r, 6) = 2;
        reftable(r, 7) = 100;
        reftable(r, 9) = 50 + r;
        reftable(r, 10) = 50;
        reftable(r, 11) = 1.5;
    }
    nphasework.nrefl[1] = reftable.rows;
}

} // namespace

TEST(Polisting, CandidatesAndListing)
{
    pophase({}, kCubic);
    phasesets.poplane[1] = {};
    phasesets.npoplanes[1] = 0;
    // ten rows with distinct directions: N/2 + 1 = 6 candidates
    std::vector<std::array<int, 3>> ten{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                        {0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {1, 2, 0}, {2, 1, 1}};
    porows(ten);
    {
        Listing lst;
        polisting(1);
        EXPECT_EQ(pocands.count, 6);
        for (int k = 2; k <= pocands.count; ++k) EXPECT_LE(pocands.g[std::size_t(k - 1)], pocands.g[std::size_t(k)]);
        const std::string out = lst.text();
        EXPECT_NE(out.find("***   Preferred Orientation section   ***"), std::string::npos);
        EXPECT_NE(out.find("                                 Phase #    1"), std::string::npos);
        EXPECT_NE(out.find("                            |     Plane    |   G   |"), std::string::npos);
        EXPECT_NE(out.find("                          1)"), std::string::npos) << out;
    }
    // twenty: fifteen wanted (fewer when directions repeat)
    std::vector<std::array<int, 3>> twenty;
    for (int h = 1; h <= 4; ++h)
        for (int k = 0; k <= 4; ++k) twenty.push_back({h, k, 7});
    porows(twenty);
    {
        Listing lst;
        polisting(1);
        EXPECT_EQ(pocands.count, 15);
    }
    // (2 0 0) and (4 0 0): one candidate with the first's indices
    porows({{2, 0, 0}, {4, 0, 0}});
    {
        Listing lst;
        polisting(1);
        ASSERT_EQ(pocands.count, 1);
        EXPECT_EQ(pocands.hkl[1], (std::array<int, 3>{2, 0, 0}));
    }
    // three planes: the heading only
    phasesets.poplane[1][1] = {0, 1, 0, 0};
    phasesets.poplane[1][2] = {0, 0, 1, 0};
    phasesets.poplane[1][3] = {0, 0, 0, 1};
    pocands.count = 0;
    {
        Listing lst;
        polisting(1);
        const std::string out = lst.text();
        EXPECT_EQ(pocands.count, 0);
        EXPECT_EQ(out.find("Phase #"), std::string::npos);
        EXPECT_NE(out.find("Preferred Orientation section"), std::string::npos);
    }
    phasesets.poplane[1] = {};
}

TEST(Polisting, SectionWithItsTableFrame)
{
    // (2 0 0) and (4 0 0), observed twice and 1.8 times as strong as
    // calculated: one candidate, its nine-bin table printed above print
    // level 10, then the frame and the candidate line.
    pophase({}, kCubic);
    phasesets.poplane[1] = {};
    phasesets.npoplanes[1] = 0;
    porows({{2, 0, 0}, {4, 0, 0}});
    reftable(1, 9) = 100.0;
    reftable(2, 9) = 90.0;
    // the phase's own symmetry, which the search selects: the identity
    phsymm.ph[1] = PhSymm::Slot{};
    phsymm.ph[1].nops = 1;
    for (int r = 0; r < 3; ++r) phsymm.ph[1].packedrot[0][r][0] = r + 1;
    const int savedprint = printlevel;
    printlevel = 11;
    Listing lst;
    polisting(1);
    printlevel = savedprint;
    ASSERT_EQ(pocands.count, 1);
    EXPECT_LT(pocands.g[1], 1.0); // stronger along the plane normal
    std::vector<std::string> lines;
    {
        std::istringstream in(lst.text());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    char gtext[16];
    std::snprintf(gtext, sizeof gtext, "%9.4f", pocands.g[1]);
    std::string ratios = "  2  0  0    1.900", weights = "        4";
    for (int b = 2; b <= 9; ++b) {
        ratios += "    1.000";
        weights += "        0";
    }
    const std::vector<std::string> expected = {
        "",
        "",
        "1" + std::string(78, '+'),
        "",
        "",
        std::string(19, ' ') + "***   Preferred Orientation section   ***",
        "",
        " " + ratios,
        " " + std::string(9, ' ') + weights,
        std::string(33, ' ') + "Phase #    1",
        "",
        std::string(27, ' ') + " |--------------|-------|",
        std::string(27, ' ') + " |     Plane    |   G   |",
        std::string(27, ' ') + " |--------------|-------|",
        "",
        std::string(26, ' ') + " 1)   2   0   0" + gtext,
    };
    EXPECT_EQ(lines, expected);
}

TEST(Opprocedure, WindowClosedChangesNothing)
{
    const int saved = winmode;
    winmode = 0;
    int strategy = 1, stage = 1, answer = 7, status = 0;
    Array2<double> dg;
    Array3<int> ih;
    Array3<double> a, b, c, d;
    opprocedure(strategy, stage, answer, dg, ih, a, b, c, d, status);
    EXPECT_EQ(strategy, 1);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, 7);
    askrefinepo(answer);
    EXPECT_EQ(answer, 7);
    answer = 0;
    askrepeatpo(answer);
    EXPECT_EQ(answer, 0);
    winmode = saved;
}

namespace {

const std::vector<double> kPeaks = {15, 22, 31, 38, 47, 55, 63, 71, 80, 86};

double truebkg(double t) { return 220.0 - 1.1 * (t - 10.0) + 0.012 * (t - 40.0) * (t - 40.0) - 1e-4 * std::pow(t - 50, 3); }

// A noise-free pattern 10..90 degrees over a known background with
// well separated Gaussian peaks (FWHM 0.2 degrees); no phase in the work
// area, so the points come from the gaps of the pattern itself.
void peakpattern(int model)
{
    grid(4001, 10.0, 0.02);
    for (int i = 1; i <= 4001; ++i) {
        const double t = patarrays.tth[i];
        double y = truebkg(t);
        for (double p : kPeaks) y += 2000.0 * std::exp(-4 * std::log(2.0) * std::pow((t - p) / 0.2, 2));
        patarrays.y[i] = y;
    }
    prelimcopy.npts = 4001;
    for (int i = 1; i <= 4001; ++i) {
        prelimcopy.tth[std::size_t(i)] = patarrays.tth[i];
        prelimcopy.counts[std::size_t(i)] = patarrays.y[i];
        prelimcopy.weight[std::size_t(i)] = 1.0;
    }
    nphasework = NPhaseWork{};
    reftable.rows = 0;
    wavecount.count = 0;
    datasettings.stdphase = -1;
    bkgmode = Bkgmode{};
    bkgmode.code = model;
    bkgpoints.count = 0;
}

} // namespace

TEST(Bkgmodel, ReflectionTableLimits)
{
    struct Case {
        int n;
        double scale;
        int rows;
    };
    const Case cases[] = {{450, 1.001, 450}, {501, 1.02, 0}, {501, 1.03, 501}, {1501, 1.05, 0}, {1501, 1.06, 1501}};
    for (const Case& c : cases) {
        nphasework = NPhaseWork{};
        nphasework.nphase = 1;
        nphasework.nrefl[1] = c.n;
        wavecount.count = 0;
        Array3<int> ih;
        Array3<double> ph, sf;
        ih.allocate(c.n, 4, 1);
        ph.allocate(c.n, 5, 1);
        sf.allocate(c.n, 7, 1);
        for (int i = 1; i <= c.n; ++i) {
            sf(i, 7, 1) = c.scale;
            sf(i, 2, 1) = 100.0 - 0.01 * i;
        }
        phasesets.phrecord[1][phrec::w] = 0.04;
        const double wmax = bkgrefltable(ih, ph, sf, true);
        EXPECT_EQ(reftable.rows, c.rows) << c.n << " " << c.scale;
        EXPECT_DOUBLE_EQ(wmax, 0.2);
        EXPECT_EQ(ph(1, 5, 1), 3.0);
        if (c.rows > 1) {
            EXPECT_LT(reftable(1, 12), reftable(2, 12)); // sorted by 2-theta
        }
    }
    nphasework = NPhaseWork{};
}

TEST(Bkgmodel, ModelsFollowTheBackgroundOfAPeakPattern)
{
    for (int model : {bkgcode::polynomial, bkgcode::chebyshev, bkgcode::polypoints}) {
        SCOPED_TRACE(model);
        peakpattern(model);
        int status = 0;
        Listing lst;
        bkgmodel(0, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(bkgmode.code, model == bkgcode::polypoints ? bkgcode::polynomial : model);
        EXPECT_DOUBLE_EQ(patarrays.tthmin, 10.0);
        EXPECT_DOUBLE_EQ(patarrays.tthmax, 90.0);
        EXPECT_EQ(bkgpoints.count, bkgwpts.count);
        if (model == bkgcode::chebyshev) {
            EXPECT_EQ(bkgmode.chebdegree % 2, 0);
            EXPECT_GE(bkgmode.chebdegree, 18);
            EXPECT_LE(bkgmode.chebdegree, 36);
            EXPECT_EQ(bkgmode.polydegree, 0);
        } else {
            EXPECT_GE(bkgmode.polydegree, 4);
            EXPECT_LE(bkgmode.polydegree, 6);
        }
        for (int j = 1; j <= 36; ++j) EXPECT_TRUE(std::isfinite(globpars[std::size_t(j)]));
        ASSERT_NO_FATAL_FAILURE(bkghelp::nearthetruth(truebkg, kPeaks, 1.0, patarrays.npts, 2900));
    }
}

TEST(Bkgmodel, TwentyDegreeSegmentsDecideTheDegreeSearch)
{
    // A target 100 counts above its floor over the first 40 degrees and at
    // the floor after them. Over 50 degrees the remainder of 10 is not a
    // segment: two segments of about the same mean, an even background, 3
    // trials of 4 to 6 coefficients. Over 51 degrees the flat third segment
    // makes it uneven: 6 trials of 4 to 9 coefficients.
    struct Case {
        double range;
        bool step;
        int trials;
    };
    const Case cases[] = {{50.0, true, 3}, {51.0, true, 6}, {51.0, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const int n = int(std::lround(c.range / 0.05)) + 1;
        grid(n, 10.0, 0.05);
        for (int i = 1; i <= n; ++i)
            bkgtarget[std::size_t(i)] = 20.0 + (c.step && patarrays.tth[i] < 50.0 ? 100.0 : 90.0 * !c.step);
        datasettings.stdphase = -1;
        bkgmode = Bkgmode{};
        bkgmode.code = bkgcode::polynomial;
        bkgmode.reftth = 40.0;
        bkgfit.rtrial = {};
        Listing lst;
        bkgbranches(20.0, patarrays.tthmin, patarrays.tthmax);
        int trials = 0;
        for (double r : bkgfit.rtrial) trials += r != 0.0;
        EXPECT_EQ(trials, c.trials);
        EXPECT_GE(bkgmode.polydegree, 4);
        EXPECT_LE(bkgmode.polydegree, c.trials + 3);
    }
    bkgfit.rtrial = {};
}

TEST(Bkgmodel, InterpolationPointsAndUserPoints)
{
    peakpattern(bkgcode::points);
    globpars[5] = 3.0;
    int status = 0;
    Listing lst;
    bkgmodel(0, status);
    EXPECT_NE(lst.text().find(" Background modelled by interpolation points"), std::string::npos);
    EXPECT_EQ(bkgmode.polydegree, 0);
    EXPECT_EQ(globpars[5], 0.0);
    EXPECT_DOUBLE_EQ(patarrays.tthmin, 10.0);
    // the fixed background is the target and has been subtracted
    EXPECT_DOUBLE_EQ(patarrays.fixbkg[2000], bkgtarget[2000]);
    EXPECT_NEAR(patarrays.y[2000], std::max(prelimcopy.counts[2000] - bkgtarget[2000], 0.0), 1e-9);

    // user points: one at cmax stays, one beyond is dropped, order by 2-theta
    peakpattern(bkgcode::polynomial);
    globpars[globslot::zero] = 0.05;
    const double cmin = 10.0 - 0.1, cmax = 90.0 - 0.1;
    bkgpoints.count = 4;
    bkgpoints.tth = {};
    const double pts[] = {50.0, cmax, cmin + 5, cmax + 0.001};
    for (int j = 1; j <= 4; ++j) {
        bkgpoints.tth[std::size_t(j)] = pts[j - 1];
        bkgpoints.counts[std::size_t(j)] = truebkg(pts[j - 1]);
    }
    status = 5;
    bkgmodel(1, status);
    EXPECT_EQ(status, 5);
    ASSERT_EQ(bkgpoints.count, 3);
    EXPECT_DOUBLE_EQ(bkgpoints.tth[1], cmin + 5);
    EXPECT_DOUBLE_EQ(bkgpoints.tth[3], cmax);
    globpars[globslot::zero] = 0.0;
}

TEST(Bkgmodel, MoreThanAThousandUserPointsInsideTheRangeEndTheRun)
{
    // The user may hold up to 5000 points; the working set holds 1000.
    // Points outside the range do not count.
    struct Case {
        int inside, outside;
        int exitcode;
        std::vector<std::string> listing;
    };
    const Case cases[] = {
        {1000, 400, 0, {"kept 1000"}},
        {1001, 0, 1, {" OVERFLOW in bkgmodel", "", "", " Vardel ends in error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        runhelp::Sandbox box;
        const runhelp::Outcome o = box.fork(
            [&] {
                recio::openunit(6, "pts.lst", recio::Status::unknown, recio::Form::formatted);
                peakpattern(bkgcode::polynomial);
                int n = 0;
                for (int j = 1; j <= c.inside; ++j) bkgpoints.tth[std::size_t(++n)] = 10.0 + 0.075 * j;
                for (int j = 1; j <= c.outside; ++j) bkgpoints.tth[std::size_t(++n)] = 90.5 + 0.01 * j;
                for (int j = 1; j <= n; ++j) bkgpoints.counts[std::size_t(j)] = truebkg(bkgpoints.tth[std::size_t(j)]);
                bkgpoints.count = n;
                int status = 0;
                bkgmodel(1, status);
                recio::closeunit(6);
                std::ofstream("pts.lst") << "kept " << bkgpoints.count << "\n";
                _exit(0);
            },
            box.home);
        EXPECT_EQ(o.exitcode, c.exitcode);
        EXPECT_EQ(box.listing("pts.lst"), c.listing);
    }
}

TEST(Bkgmodel, StandardPhaseSetsTheTrialRange)
{
    struct Case {
        double weight;
        int lo, hi;
    };
    for (const Case c : {Case{40.0, 6, 9}, Case{40.1, 8, 11}}) {
        peakpattern(bkgcode::polynomial);
        datasettings.stdphase = 1;
        datasettings.stdweight = c.weight;
        bkgfit.rtrial = {};
        int status = 0;
        Listing lst;
        bkgmodel(0, status);
        EXPECT_GE(bkgmode.polydegree, c.lo) << c.weight;
        EXPECT_LE(bkgmode.polydegree, c.hi) << c.weight;
        int trials = 0;
        for (double r : bkgfit.rtrial) trials += r != 0.0;
        EXPECT_EQ(trials, 4);
        bkgfit.rtrial = {};
    }
    datasettings.stdphase = -1;
}

TEST(Bkgmodel, NoPositiveCountsKeepsTheStartValueWithAWarning)
{
    for (int model : {bkgcode::polynomial, bkgcode::points, bkgcode::chebyshev}) {
        SCOPED_TRACE(model);
        peakpattern(model);
        for (int i = 1; i <= 4001; ++i) prelimcopy.counts[std::size_t(i)] = i % 2 ? 0.0 : 0.001;
        bkgmode.reftth = 33.0;
        bkgfloor = 5.0;
        int status = 0;
        Listing lst;
        bkgmodel(0, status);
        const std::string out = lst.text();
        EXPECT_EQ(count(out, "No positive counts"), 1) << out;
        if (model != bkgcode::chebyshev) {
            EXPECT_DOUBLE_EQ(bkgfloor, 999999.9);
        }
        // (subbkg of the interpolation-point model sets its own reference)
        if (model != bkgcode::points) {
            EXPECT_DOUBLE_EQ(bkgmode.reftth, 33.0);
        }
        for (int j = 1; j <= 36; ++j) EXPECT_TRUE(std::isfinite(globpars[std::size_t(j)]));
        for (int i = 1; i <= 4001; ++i) ASSERT_TRUE(std::isfinite(patarrays.bkg[i]));
    }
}

TEST(Bkgmodel, DefaultPointsStopAtTheCapacity)
{
    grid(5001, 0.0, 0.2);
    for (int i = 1; i <= 5001; ++i) patarrays.y[i] = 100.0;
    reftable.rows = 1200;
    for (int r = 1; r <= 1200; ++r) reftable(r, 12) = 0.5 + 0.8 * r;
    int n = 0;
    bkgdefpts(n, bkgwpts.tth, bkgwpts.counts, 0.1);
    EXPECT_EQ(n, 1000);
    reftable.rows = 0;
}

namespace {

// A fourth-degree background (positive over 10..90 degrees).
double quarticbkg(double t)
{
    const double u = (t - 50.0) / 40.0;
    return 200.0 + 40.0 * u - 30.0 * u * u + 10.0 * u * u * u + 20.0 * u * u * u * u;
}

// The Rietveld step's arrays of one phase whose reflections are the peaks
// of kPeaks (window scale 1.0, v = 0.2 degrees).
struct OnePhase {
    Array3<int> ihkl;
    Array3<double> phkl, setfc, setfc1, fobs;
    OnePhase()
    {
        const int n = int(std::size(kPeaks));
        ihkl.allocate(n, 4, 1);
        phkl.allocate(n, 5, 1);
        setfc.allocate(n, 7, 1);
        setfc1.allocate(n, 19, 1);
        fobs.allocate(n, 5, 1);
        nphasework = NPhaseWork{};
        nphasework.nphase = 1;
        nphasework.maxrefl = n;
        nphasework.nrefl[1] = n;
        for (int i = 1; i <= n; ++i) {
            ihkl(i, 1, 1) = i;
            ihkl(i, 4, 1) = 2;
            phkl(i, 5, 1) = 3.0;
            setfc(i, 2, 1) = kPeaks[i - 1];
            setfc(i, 7, 1) = 1.0;
            setfc1(i, 1, 1) = 1.0;
        }
        phasesets.phrecord[1][phrec::w] = 0.04;
    }
};

} // namespace

TEST(Bkgrebuild, ModelsFollowAFourthDegreeBackgroundUnderOnePhase)
{
    // Noise-free Gaussian peaks (FWHM 0.2 degrees) at the phase's
    // reflections over a known background: away from the reflections by
    // more than 5 FWHM the modelled background is within 5 % of the truth.
    for (int model : {bkgcode::polynomial, bkgcode::chebyshev}) {
        SCOPED_TRACE(model);
        peakpattern(model);
        for (int i = 1; i <= 4001; ++i) {
            const double t = patarrays.tth[i];
            double y = quarticbkg(t);
            for (double p : kPeaks) y += 2000.0 * std::exp(-4 * std::log(2.0) * std::pow((t - p) / 0.2, 2));
            patarrays.y[i] = y;
        }
        OnePhase ph;
        bkgfloor = 1.0;
        Listing lst;
        bkgrietveld(ph.ihkl, ph.setfc, ph.setfc1, ph.fobs, ph.phkl);
        EXPECT_EQ(reftable.rows, int(std::size(kPeaks)));
        EXPECT_EQ(bkgmode.code, model);
        ASSERT_NO_FATAL_FAILURE(bkghelp::nearthetruth(quarticbkg, kPeaks, 1.0, patarrays.npts, 2900));
    }
    nphasework = NPhaseWork{};
}

TEST(Bkgrebuild, NetCountsThatAreZeroOverLongStretches)
{
    // Model 4 after the fixed background was taken away: the counts are 0
    // wherever the fixed background exceeded them, here everywhere but at
    // the peaks. Neither re-estimate nor rebuild may put NaN into the
    // coefficients or the background, and they warn at most once.
    enum Routine { rebuild, estimate };
    for (Routine r : {rebuild, estimate}) {
        SCOPED_TRACE(r == rebuild ? "bkgrietveld" : "bkgestimate");
        peakpattern(bkgcode::polypoints);
        for (int i = 1; i <= 4001; ++i) {
            patarrays.y[i] = std::max(0.0, patarrays.y[i] - truebkg(patarrays.tth[i]) - 50.0);
            bkgtarget[std::size_t(i)] = patarrays.y[i];
        }
        bkgmode.reftth = 40.0;
        bkgmode.polydegree = 4;
        bkgmode.nbkgterms = 4;
        bkgfloor = 1.0;
        OnePhase ph;
        Listing lst;
        for (int i = 1; i <= 4001; ++i) patarrays.fixbkg[i] = 7.0;
        plotbkg = Plotbkg{};
        if (r == rebuild) bkgrietveld(ph.ihkl, ph.setfc, ph.setfc1, ph.fobs, ph.phkl);
        else bkgestimate();
        // the plot's background curves show the new background, the drawn
        // one with the fixed background of model 4 on top
        const bool fixed = bkgmode.code == bkgcode::polypoints;
        for (int i = 1; i <= 4001; i += 40) {
            ASSERT_EQ(plotbkg.col[2][std::size_t(i)], patarrays.bkg[i]) << i;
            ASSERT_EQ(plotbkg.col[1][std::size_t(i)], patarrays.bkg[i] + (fixed ? 7.0 : 0.0)) << i;
        }
        const std::string out = lst.text();
        EXPECT_LE(count(out, "WARNING"), 1) << out;
        EXPECT_EQ(bkgmode.code, r == rebuild ? bkgcode::polynomial : bkgcode::polypoints);
        for (int j = 1; j <= 36; ++j) ASSERT_TRUE(std::isfinite(globpars[std::size_t(j)])) << j;
        for (int i = 1; i <= 4001; ++i) ASSERT_TRUE(std::isfinite(patarrays.bkg[i])) << i;
    }
    nphasework = NPhaseWork{};
}

TEST(Bkgrebuild, EstimateAndRietveldRebuild)
{
    // model 2: no fit, nothing changes
    peakpattern(bkgcode::points);
    globpars[1] = 12.0;
    bkgestimate();
    EXPECT_EQ(globpars[1], 12.0);

    // the Rietveld step starts from the refined b1, the preliminary from bkgfloor
    for (int riet : {0, 1}) {
        peakpattern(bkgcode::polynomial);
        for (int i = 1; i <= 4001; ++i) bkgtarget[std::size_t(i)] = truebkg(patarrays.tth[i]);
        bkgmode.reftth = 40.0;
        bkgmode.nbkgterms = 1;
        bkgfloor = 150.0;
        globpars[1] = 170.0;
        steprun.rietveld = riet;
        steprun.prelim = 1 - riet;
        dampfac.bkg = 0.0; // first cycle keeps the start value
        Listing lst;
        bkgestimate();
        EXPECT_EQ(globpars[1], riet ? 170.0 : 150.0) << riet;
    }
    steprun = Steprun{};

    // bkgfloor 0.0005: the lowest raw count and its corrected 2-theta
    peakpattern(bkgcode::polynomial);
    patarrays.y[1234] = 3.0;
    bkgfloor = 0.0005;
    bkgmode.nbkgterms = 2;
    {
        Listing lst;
        bkgestimate();
    }
    EXPECT_DOUBLE_EQ(bkgfloor, 3.0);
    EXPECT_DOUBLE_EQ(bkgmode.reftth, patarrays.tthcorr[1234]);

    // model 4: the polynomial equations, the model word stays 4
    peakpattern(bkgcode::polypoints);
    for (int i = 1; i <= 4001; ++i) {
        bkgtarget[std::size_t(i)] = i % 3 ? 0.0 : 5.0; // net counts, zero over long stretches
        patarrays.y[i] = bkgtarget[std::size_t(i)];
    }
    bkgmode.reftth = 40.0;
    bkgmode.polydegree = 3;
    bkgmode.nbkgterms = 3;
    {
        Listing lst;
        bkgestimate();
        EXPECT_LE(count(lst.text(), "WARNING"), 1);
    }
    EXPECT_EQ(bkgmode.code, bkgcode::polypoints);
    for (int j = 1; j <= 36; ++j) EXPECT_TRUE(std::isfinite(globpars[std::size_t(j)]));

    // the Rietveld rebuild with Chebyshev: even count 18..36, user points kept
    peakpattern(bkgcode::chebyshev);
    bkgpoints.count = 2;
    Array3<int> ih;
    Array3<double> a, b, c, d;
    {
        Listing lst;
        bkgrietveld(ih, a, b, c, d);
    }
    EXPECT_EQ(bkgpoints.count, 2);
    EXPECT_EQ(bkgmode.chebdegree % 2, 0);
    EXPECT_GE(bkgmode.chebdegree, 18);
    EXPECT_LE(bkgmode.chebdegree, 36);
    EXPECT_DOUBLE_EQ(patarrays.tthmax, 90.0);
}
