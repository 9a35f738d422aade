// Least-squares cycle: normal equations, solution, e.s.d.s, correlation
// file, convergence test, shift checks and the acceptance of a cycle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cmdfile.hpp"
#include "base/messages.hpp"
#include "records/phasenames.hpp"
#include "dialogs/restrictdlg.hpp"
#include "guiharness.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "datain/phtables.hpp"
#include "engine/lssolve.hpp"
#include "engine/lsstate.hpp"
#include "engine/normal.hpp"
#include "engine/shiftcheck.hpp"
#include "records/workarrays.hpp"
#include "listcapture.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"
#include "stophelp.hpp"

namespace {

// The engine keeps its state in globals that all tests of this binary share, so a test starts here
// to avoid inheriting flags, parameters or damping from the one before. State not listed here
// survives a reset, for example nphasework, anisoflags, phasefiles, jobfiles and lssol, and a test
// that changes it has to set or clear it itself.
void resetall()
{
    // The refinement flags are cleared element by element inside their container, whereas the
    // other stores are replaced by freshly constructed ones.
    for (auto& v : refflags.flags) v = 0;
    globflags = GlobFlags{};
    lsgroups = LsGroups{};
    phasesets = PhaseSets{};
    phpars = PhPars{};
    phatoms = PhAtoms{};
    phatomcount = {};
    sitecount = {};
    sitepartner = {};
    globpars = {};
    workstorereset();
    bkgmode = Bkgmode{};
    // The start values the tests rely on: damping at its base, no stop request, ten cycle slots
    // and a convergence limit of 0.3. With tightmode 100 acceptfactor gives 1.003, which the
    // acceptance test needs. lsfixeddamping 0 means no fixed damping is imposed, so a test that
    // wants an exact step sets it after this call.
    dampfac = shiftbase;
    KSTOP = 0;
    tightmode = 100;
    printlevel = 0;
    epsconv = 0.3;
    ncycslots = 10;
    lsfixeddamping = 0;
    blockmarks = BlockMarks{};
    phaseon = {};
    wfraction = {};
}

// The linear model of tests/fixtures/linear_ls.txt.
struct Linear {
    // n is the number of pattern points. The vectors hold the expected results in the order of the
    // matrix rows: four background coefficients, then the scales of phases 1 and 2. They count
    // from 0, while the engine's rows count from 1.
    int n = 0;
    std::vector<double> sol, esd;
    std::vector<std::vector<double>> corr;
};

// Reads the fixture in its fixed order: a heading line, the point count and reference angle, one
// line per point (2-theta, observed value, weight, profiles of both phases), then six solutions,
// six e.s.d.s and a 6 by 6 correlation matrix. It leaves the globals ready for a cycle with six
// refined parameters and returns the expected results. There is no check that the fixture could be
// opened.
Linear loadlinear()
{
    Linear L;
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/linear_ls.txt");
    std::string line;
    std::getline(in, line);
    double ref = 0;
    in >> L.n >> ref;
    // The reset has to come before the pattern and the phase settings are filled in, because it
    // wipes the flags, groups and phase records set further down. A caller must likewise make its
    // own changes after loadlinear.
    resetall();
    patarrays.npts = L.n;
    nphasework.nphase = 2;
    for (int i = 1; i <= L.n; ++i) {
        double p1 = 0, p2 = 0;
        in >> patarrays.tth[i] >> patarrays.y[i] >> patarrays.w[i] >> p1 >> p2;
        // The corrected angle equals the raw one and the point factor is 1, so no zero shift or
        // intensity correction enters and the model stays linear in its six parameters.
        patarrays.tthcorr[i] = patarrays.tth[i];
        patarrays.ptfactor[i] = 1.0;
        phprofile(i, 1) = p1;
        phprofile(i, 2) = p2;
    }
    patarrays.tthmin = patarrays.tth[1];
    patarrays.tthmax = patarrays.tth[L.n];
    L.sol.resize(6);
    L.esd.resize(6);
    L.corr.assign(6, std::vector<double>(6));
    for (auto& v : L.sol) in >> v;
    for (auto& v : L.esd) in >> v;
    for (auto& r : L.corr)
        for (auto& v : r) in >> v;
    // A polynomial background of four terms in X = 2theta / ref - 1. The acceptance test rebuilds
    // the same polynomial by hand, so the two have to agree.
    bkgmode.code = 1;
    bkgmode.polydegree = 4;
    bkgmode.nbkgterms = 4;
    bkgmode.reftth = ref;
    allocreflarrays(1, 2, L.n);
    allocderivs(L.n, 8, 1, 1, 2);
    // Both phases start from scale 1 (record slot 8) and have the scale flag set for all ten cycle
    // slots, so the parameter count is the same whichever cycle number a test passes.
    for (int p = 1; p <= 2; ++p) {
        phaseon[p] = 1;
        lsgroups.profile[p] = 1;
        lsgroups.total[p] = 1;
        phasesets.profiletype[p] = 2;
        phasesets.phrecord[p][8] = 1.0;
        for (int k = 1; k <= 10; ++k) refflags(k, parslot::scale, p) = 1;
    }
    for (int k = 1; k <= 10; ++k) globflags(k, globgroup::bkg) = 1;
    return L;
}

// With a fixed damping of 1 the full step is taken, and for a linear model one full step lands on
// the least-squares solution. A second cycle is still needed, as the e.s.d.s depend on chi-square
// and that must be the value at the solution, not at the starting point.
TEST(LsCycle, LinearModelEqualsWeightedLeastSquares)
{
    Linear L = loadlinear();
    lsfixeddamping = 1;
    // Four background coefficients plus two scales; the 6 passed to lscycle has to match this
    // count.
    ASSERT_EQ(countlsp(1), 6);
    lscycle(5, 1, 1, 6); // reaches the solution of the linear model
    lscycle(5, 1, 1, 6); // e.s.d.s with the chi-square at the solution
    const double got[6] = {globpars[1], globpars[2], globpars[3], globpars[4], phasesets.phrecord[1][8],
                           phasesets.phrecord[2][8]};
    // The tolerance is relative for values above 1 and absolute below, so a solution near zero
    // does not demand an impossible precision. The e.s.d.s further down are compared relatively
    // throughout.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], L.sol[i], 1e-9 * std::max(1.0, std::fabs(L.sol[i]))) << i;
    const double esd[6] = {phpars.esd.gl(1), phpars.esd.gl(2), phpars.esd.gl(3), phpars.esd.gl(4),
                           phpars.esd(parslot::scale, 1), phpars.esd(parslot::scale, 2)};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(esd[i], L.esd[i], 1e-9 * L.esd[i]) << i;
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_NEAR(lscorr(i, j), L.corr[std::size_t(i - 1)][std::size_t(j - 1)], 1e-9);
    EXPECT_EQ(KSTOP, 0);
}

// Edge cases of the rows of the normal matrix.
TEST(LsCycle, NormalMatrixRows)
{
    Linear L = loadlinear();
    (void)L;
    // Abs1 refined without zero: its row follows the background rows.
    globflags(1, globgroup::abs1) = 1;
    // Four background rows, Abs1 and two scales make 7. Rows count from 1, so Abs1 sits in row 5
    // and row 6 is the first that belongs to a phase, with p = 1; global rows carry p = 0.
    EXPECT_EQ(lsnumber(1), 7);
    EXPECT_EQ(normaleq.rows[5].place, globslot::abs1);
    EXPECT_EQ(normaleq.rows[6].p, 1);
    globflags(1, globgroup::abs1) = 0;

    // Interpolation-point background: no rows.
    bkgmode.code = 2;
    // With background code 2 and no terms, the two scales are all that is left to refine, although
    // the background flag is still set.
    bkgmode.nbkgterms = 0;
    EXPECT_EQ(lsnumber(1), 2);
    bkgmode.code = 1;
    bkgmode.nbkgterms = 4;

    // X = 0: 1, 0, 0, 0 and zb = -2 c1 / 2theta_ref.
    globflags(1, globgroup::zero) = 1;
    // globpars[2] is the coefficient c1 of X. At X = 0 the derivatives by the four coefficients
    // are 1, X, X^2, X^3 = 1, 0, 0, 0, and in the derivative by the zero shift the c1 term alone
    // survives, since the higher ones keep a factor X.
    globpars[2] = 7.0;
    ASSERT_EQ(lsnumber(1), 7);
    // Placing point 1 exactly on the reference angle makes X exactly 0, which is why the first
    // four elements can be compared without a tolerance.
    patarrays.tthcorr[1] = bkgmode.reftth;
    std::vector<double> row(7);
    lsderrow(1, row.data());
    EXPECT_EQ(row[0], 1.0);
    EXPECT_EQ(row[1], 0.0);
    EXPECT_EQ(row[2], 0.0);
    EXPECT_EQ(row[3], 0.0);
    // The zero row follows the four background rows. It adds the background's part, -2 * 7 /
    // 2theta_ref, to the derivative derglob holds for the reflections.
    EXPECT_DOUBLE_EQ(row[4], -2 * 7.0 / bkgmode.reftth + derglob(1, 1));
    globflags(1, globgroup::zero) = 0;

    // A point of weight 0 changes nothing.
    const int n = lsnumber(1);
    // lsnumber has just rebuilt the rows without the zero shift, so n is 6 again. The sums are
    // cleared first, so that anything nonzero found afterwards can only have come from this one
    // point: its difference of 5 must vanish through the weight of 0.
    normaleq.mat.assign(normaleq.mat.size(), 0.0);
    normaleq.rhs.assign(normaleq.rhs.size(), 0.0);
    lsderrow(2, row.data());
    const double w0 = 0.0, d5 = 5.0;
    lsaccumulate(n, 1, row.data(), std::size_t(n), 1, &w0, &d5);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(normaleq.rhs[i], 0.0);
        for (int j = 1; j <= n; ++j) EXPECT_EQ(normaleq(i, j), 0.0);
    }

    // A shared site gives one set of rows; the merged atom none; the Occ row
    // is own minus partner, x is the sum.
    phatomcount[1] = 2;
    lsgroups.atoms[1] = 1;
    // Atoms 1 and 2 sit on one site. The count of 2 at atom 1 marks the owner, sitepartner names
    // the other atom, and the count of 0 at atom 2 marks it as merged, so it brings no rows of its
    // own.
    sitecount[1][1] = 2;
    sitepartner[1][1] = 2;
    sitecount[1][2] = 0;
    // The derivative store is allocated again for two atoms before derx and derocc are written for
    // atom 2; loadlinear asked for one.
    allocderivs(L.n, 8, 1, 2, 2);
    // Flags go on for five places of each atom, 51 to 55 and 56 to 60. Just the first five turn
    // into rows, hence 4 background + 2 scales + 5 = 11.
    for (int place = 51; place <= 60; ++place) refflags(1, place, 1) = 1;
    ASSERT_EQ(lsnumber(1), 4 + 2 + 5);
    derx(3, 1, 1) = 2.0;
    derx(3, 2, 1) = 0.5;
    derocc(3, 1, 1) = 2.0;
    derocc(3, 2, 1) = 0.5;
    // Counting from 0, elements 0 to 3 are the background, 4 is the scale of phase 1, 5 to 9 are
    // the shared atom and 10 is the scale of phase 2. So x is at 5 with 2.0 + 0.5, and Occ at 9
    // with 2.0 - 0.5.
    std::vector<double> r2(11);
    lsderrow(3, r2.data());
    EXPECT_DOUBLE_EQ(r2[5], 2.5);  // x: own + partner
    EXPECT_DOUBLE_EQ(r2[9], 1.5);  // Occ: own - partner
}

// Solution edge cases: correlation bands, convergence rules.
TEST(LsCycle, ConvergenceRules)
{
    struct Case {
        const char* what;
        double eps;
        std::vector<double> shift, esd;
        std::vector<int> bkg;
        bool converged;
    };
    // Shifts are judged against eps times the e.s.d. With three parameters a single shift of 0.5
    // e.s.d. is tolerated at eps 0.3, but with two parameters a shift of 10 is not. An e.s.d. of
    // -1 takes a background row out of the test even with a shift of 5, whereas on a phase row it
    // prevents convergence even with a shift of 0.
    const std::vector<Case> cases = {
        {"eps 0 with zero shifts", 0.0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, true},
        {"eps 0 with a tiny shift", 0.0, {0, 1e-12, 0}, {1, 1, 1}, {0, 0, 0}, false},
        {"n 2, one converged", 0.3, {0.0, 10}, {1, 1}, {0, 0}, false},
        {"n 3, one off, sums small", 0.3, {0.0, 0.0, 0.5}, {1, 1, 1}, {0, 0, 0}, true},
        {"background e.s.d. -1", 0.3, {5.0, 0.0}, {-1, 1}, {1, 0}, true},
        {"other e.s.d. -1", 0.3, {0.0, 0.0}, {-1, 1}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        resetall();
        epsconv = c.eps;
        const int n = int(c.shift.size());
        normaleq.n = n;
        int bkgplace = 0;
        for (int i = 0; i < n; ++i) {
            // Background rows get p = 0 and places counted from 1; the others belong to phase 1 at
            // place 7 + i. In the case of the background e.s.d. of -1 the rows are therefore {0,
            // 1} and {1, 8}.
            LsRow r = c.bkg[std::size_t(i)] ? LsRow{0, ++bkgplace} : LsRow{1, 7 + i};
            normaleq.rows[std::size_t(i + 1)] = r;
            phpars.shift(r.place, r.p) = c.shift[std::size_t(i)];
            phpars.esdc(r.place, r.p) = c.esd[std::size_t(i)];
            if (r.p) refflags(3, r.place, 1) = 1;
        }
        // The test is run for cycle 1 with a flag set for cycle 2. Convergence has to clear that
        // later flag, and a failed test has to leave it on, so the return value and the side
        // effect are checked together.
        globflags(2, globgroup::bkg) = 1;
        EXPECT_EQ(convtest(1, n), c.converged) << c.what;
        EXPECT_EQ(globflags(2, globgroup::bkg), c.converged ? 0 : 1) << c.what;
    }
}

TEST(LsCycle, DampingAndAcceptance)
{
    resetall();
    struct Case {
        double ratio;
        int m;
    };
    // The ratios lie closely on both sides of the two steps, near 1.01 and 1.15: 1.0099 still
    // gives 9 and 1.0101 gives 2, 1.149 gives 2 and 1.1501 gives 1. An unchanged chi-square gives
    // 9, and the fall to 0.9 gives 10.
    for (const Case& c : std::vector<Case>{{1.0, 9}, {1.0099, 9}, {1.0101, 2}, {1.149, 2}, {1.1501, 1}, {3.0, 1}, {0.9, 10}})
        EXPECT_EQ(dampmultiplier(c.ratio, 1.0), c.m) << c.ratio;
    // A multiplier of 9 turns into a general factor of 0.9 while atoms get 0.5 and the cell 1.0.
    // With multiplier 1 the cell factor drops to 0.5.
    setdamping(9);
    EXPECT_DOUBLE_EQ(dampfac.general, 0.9);
    EXPECT_DOUBLE_EQ(dampfac.atoms, 0.5);
    EXPECT_DOUBLE_EQ(dampfac.cell, 1.0);
    setdamping(1);
    EXPECT_DOUBLE_EQ(dampfac.cell, 0.5);
    // The allowed rise of chi-square is 0.3 % with the tightmode 100 left by resetall and 0.1 %
    // with tightmode 1. A single phase with intmodel 1 outside the preliminary steps gets no
    // allowance at all.
    EXPECT_DOUBLE_EQ(acceptfactor(), 1.003);
    tightmode = 1;
    EXPECT_DOUBLE_EQ(acceptfactor(), 1.001);
    nphasework.nphase = 1;
    phasesets.intmodel[1] = 1;
    steprun.prelim = 0;
    EXPECT_DOUBLE_EQ(acceptfactor(), 1.0);
}

// A rise of chi-square by 0.29 % is accepted, by 0.31 % rejected with the
// values and e.s.d.s back bit for bit. Only the scale of phase 1 is refined,
// from s0 - delta with a damping D > 2 that overshoots the exact step.
TEST(LsCycle, AcceptanceOfAChiSquareRise)
{
    // Each pass loads the fixture anew, so the fixed damping and the displaced scale of the
    // accepted case do not carry over into the rejected one.
    for (double rise : {1.0029, 1.0031}) {
        Linear L = loadlinear();
        for (int k = 1; k <= 10; ++k) {
            // Background and phase 2 are taken out of the refinement and held at their solution
            // values. That leaves chi-square as a parabola in one variable, the scale of phase 1,
            // whose rise can be set exactly.
            globflags(k, globgroup::bkg) = 0;
            refflags(k, parslot::scale, 2) = 0;
        }
        lsgroups.profile[2] = 0;
        lsgroups.total[2] = 0;
        for (int b = 1; b <= 4; ++b) globpars[b] = L.sol[std::size_t(b - 1)];
        phasesets.phrecord[2][8] = L.sol[5];
        calcbkg(0);
        // exact optimum of the single scale
        double a = 0, g = 0;
        // The one-parameter normal equation done by hand: r is what remains of the observation
        // after the background and phase 2, a is the sum of w p1^2 and g the sum of w p1 r, so the
        // minimum lies at s0 = g / a. a is also the curvature that fixes the size of the rise
        // below.
        for (int i = 1; i <= patarrays.npts; ++i) {
            double bk = 0;
            const double x = patarrays.tth[i] / bkgmode.reftth - 1;
            for (int b = 0; b < 4; ++b) bk += globpars[b + 1] * std::pow(x, b);
            const double r = patarrays.y[i] - bk - L.sol[5] * phprofile(i, 2);
            a += patarrays.w[i] * phprofile(i, 1) * phprofile(i, 1);
            g += patarrays.w[i] * phprofile(i, 1) * r;
        }
        const double s0 = g / a;
        phasesets.phrecord[1][8] = s0;
        // At the optimum the shift is zero to rounding, so this cycle serves to obtain the minimum
        // chi-square, whatever damping is in force.
        lscycle(5, 1, 1, 1);
        const double best = chisq.current;
        // Chi-square at s is best + a (s - s0)^2, so a start at s0 - delta gives 1.1 best. A
        // damping D ends at s0 + (D - 1) delta with best (1 + 0.1 (D - 1)^2), and setting this to
        // 1.1 rise best yields D. For rise 1.0029 that is 1 + sqrt(1.0319), about 2.0158; for
        // 1.0031 it is about 2.0169.
        const double delta = std::sqrt(0.1 * best / a);
        const double D = 1 + std::sqrt((1.1 * rise - 1) / 0.1);
        phasesets.phrecord[1][8] = s0 - delta;
        // A marker value with an exact binary form. A rejected cycle must restore it bit for bit,
        // so it can be compared with EXPECT_EQ.
        phpars.esdc(parslot::scale, 1) = 0.125;
        const double before = phasesets.phrecord[1][8];
        lsfixeddamping = D;
        lscycle(5, 1, 1, 1);
        // The two rises enclose the factor 1.003 of acceptfactor. An accepted cycle keeps the
        // overshot scale and lets refinement go on; a rejected one sets KSTOP.
        if (rise < 1.003) {
            EXPECT_EQ(KSTOP, 0) << rise;
            EXPECT_NEAR(phasesets.phrecord[1][8], s0 - delta + D * delta, 1e-9) << rise;
        } else {
            EXPECT_EQ(KSTOP, 1) << rise;
            EXPECT_EQ(phasesets.phrecord[1][8], before) << rise;
            EXPECT_EQ(phpars.esdc(parslot::scale, 1), 0.125) << rise;
        }
    }
}

// A zero diagonal is a singular system: the message, the dump of the
// system (a "bmat" line per row with the right-hand side, an "amat" line
// per element), the end line and exit status 1.
TEST(LsCycleDeath, ZeroDiagonalEndsInError)
{
    // The threadsafe style runs the test binary again for the death statement, so all that the
    // engine changes stays in the child process. What the parent can examine is the exit status
    // and the listing file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path lst =
        std::filesystem::temp_directory_path() / "vardel_lscycle_singular.lst";
    EXPECT_EXIT(
        asmain([&] {
            // Unit 6 is sent to a file because the listing has to outlive the child; the parent
            // reads it back after the exit.
            recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
            Linear L = loadlinear();
            (void)L;
            for (int i = 1; i <= patarrays.npts; ++i) phprofile(i, 2) = 0;
            lscycle(5, 1, 1, 6);
        }),
        ::testing::ExitedWithCode(1), "");
    std::ifstream in(lst);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(lst);
    // Scale 2 has no derivative: row and column 6 of the system are 0.
    const int n = 6;
    // The least the listing can hold: 6 bmat lines, 36 amat lines and 3 more for the message and
    // the end line, 45 in all.
    ASSERT_GE(lines.size(), std::size_t(n + n * n + 3));
    const auto box = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("Singular least squares matrix") != std::string::npos; });
    ASSERT_NE(box, lines.end());
    // Elements start at -1, so one that was never dumped cannot pass for the zeros expected in row
    // and column 6.
    std::vector<std::vector<double>> M(n + 1, std::vector<double>(n + 1, -1));
    int bmat = 0, amat = 0;
    for (auto it = box; it != lines.end(); ++it) {
        std::istringstream row(*it);
        std::string word;
        row >> word;
        if (word == "bmat") {
            int i = 0;
            double scaled = 0, rhs = 0;
            ASSERT_TRUE(row >> i >> scaled >> rhs) << *it;
            // The counter grows as the lines are read, so a row that is missing, repeated or out
            // of order fails at once.
            EXPECT_EQ(i, ++bmat);
            EXPECT_EQ(amat, 0) << "the right-hand side comes first";
            if (i == n) {
                EXPECT_EQ(rhs, 0.0);
            }
        } else if (word == "amat") {
            int i = 0, j = 0;
            double scaled = 0, m = 0;
            ASSERT_TRUE(row >> i >> j >> scaled >> m) << *it;
            // Elements must come row by row: for i = 2 and j = 3 the expected running number is (2
            // - 1) * 6 + 3 = 9.
            EXPECT_EQ((i - 1) * n + j, ++amat) << *it;
            M[std::size_t(i)][std::size_t(j)] = m;
        }
    }
    EXPECT_EQ(bmat, n);
    EXPECT_EQ(amat, n * n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(M[std::size_t(i)][std::size_t(j)], M[std::size_t(j)][std::size_t(i)]);
            if (i == n || j == n) {
                EXPECT_EQ(M[std::size_t(i)][std::size_t(j)], 0.0);
            }
        }
    EXPECT_GT(M[1][1], 0.0);
    EXPECT_EQ(lines.back(), " Vardel ends in error");
}

// Correlation file: banner, bands of 14, diagonal 100, symmetric.
TEST(LsCycle, CorrelationFileBands)
{
    namespace fs = std::filesystem;
    // The process number in the directory name keeps test processes that run at the same time from
    // sharing, or deleting, each other's fort.99.
    const fs::path dir = fs::temp_directory_path() / ("vardel-lscor-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    jobfiles[1] = (dir / "mix.bin").string();
    Linear L = loadlinear();
    (void)L;
    // The print level has to be raised after loadlinear, whose reset puts it back to 0. Clearing
    // corropen makes the solver open the file in this directory, even if an earlier test left the
    // flag set.
    printlevel = 2;
    lssol.corropen = false;
    lscycle(5, 1, 1, 6);
    // The unit is closed before the file is read, so that buffered lines are on disk.
    recio::closeunit(kCorrUnit);
    std::ifstream in(dir / "fort.99");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    EXPECT_NE(text.find(" CORRELATION MATRIX"), std::string::npos);
    EXPECT_NE(text.find("   VARDEL   : Rietveld Routine"), std::string::npos);
    EXPECT_NE(text.find("  100"), std::string::npos);
    // The file shows percentages, 100 on the diagonal, whereas lscorr returns fractions, so the
    // same diagonal is 1.0 here.
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_DOUBLE_EQ(lscorr(i, j), lscorr(j, i));
    EXPECT_DOUBLE_EQ(lscorr(3, 3), 1.0);
    fs::remove_all(dir);
}

// Bands of the correlation text: 14 columns per band, as many bands as the
// refined parameters need. An identity system of n rows of phase 1 is solved
// directly; every band starts with a heading line of names indented by eight
// blanks.
TEST(LsCycle, CorrelationBandCount)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vardel-lsbands-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    jobfiles[1] = (dir / "bands.bin").string();
    // The band count is n / 14 rounded up: 14 fills one band, 15 opens a second, and 702 = 50 * 14
    // + 2 needs 51.
    for (const auto& [n, bands] : std::vector<std::pair<int, int>>{{14, 1}, {15, 2}, {702, 51}}) {
        resetall();
        printlevel = 2;
        // Ten points more than parameters leave 10 degrees of freedom. With chi-square 1 and a
        // unit matrix, whose inverse has 1 on its diagonal, each e.s.d. is sqrt(1 / 10), about
        // 0.316, for all three sizes.
        patarrays.npts = n + 10;
        chisq.current = 1.0;
        normaleq.n = n;
        for (int i = 1; i <= n; ++i) {
            normaleq.rows[std::size_t(i)] = LsRow{1, i};
            normaleq.rhs[std::size_t(i)] = 0;
            for (int j = 1; j <= n; ++j) normaleq(i, j) = i == j ? 1.0 : 0.0;
        }
        lssol.corropen = false;
        lssolve(1, n);
        recio::closeunit(kCorrUnit);
        std::ifstream in(dir / "fort.99");
        std::string line;
        int heads = 0;
        bool matrix = false;
        while (std::getline(in, line)) {
            if (line.starts_with(" CORRELATION MATRIX")) matrix = true;
            // Heading lines are counted once the matrix title has been seen, so indented banner
            // lines do not count. The length test drops lines that consist of the indentation
            // alone.
            if (matrix && line.size() > 8 && line.starts_with("        ")) ++heads;
        }
        EXPECT_EQ(heads, bands) << n;
        EXPECT_DOUBLE_EQ(lscorr(n, n), 1.0) << n;
        EXPECT_DOUBLE_EQ(phpars.esd(n, 1), std::sqrt(1.0 / 10)) << n;
    }
    fs::remove_all(dir);
}

// The correlation file is unit 99's own, "fort.99" beside the structure
// file, so a phase named like the mixture keeps its "<name>.cor". A
// fort.99 that an earlier run wrote is replaced; any other file of that
// name is left as it is, with one warning, and the cycles go on.
TEST(LsCycle, CorrelationFileReplacesOnlyItsOwn)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vardel-lsown-" + std::to_string(::getpid()));
    // The start of a file as the program writes it: a banner line of 1 and plus signs, then the
    // title and the matrix heading. The last case has the same text behind a line of notes, so it
    // is the beginning of the file that decides ownership, not the heading appearing somewhere.
    const std::string earlier = "1" + std::string(78, '+') + "\n\n banner\n\n title\n +\n\n CORRELATION MATRIX \n old\n";
    struct Case {
        const char* what;
        std::string before; // "" : no fort.99
        bool written;
    };
    const Case cases[] = {
        {"no file", "", true},
        {"an earlier run's matrix", earlier, true},
        {"the user's notes", "my notes on the mixture\n", false},
        {"a matrix heading further down", "notes\n" + earlier, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        jobfiles[1] = (dir / "mix.bin").string();
        // The file of a phase named like the mixture. It must come through each case unchanged,
        // whether or not the matrix is written.
        std::ofstream(dir / "mix.cor") << "phase corrections\n";
        if (!c.before.empty()) std::ofstream(dir / "fort.99") << c.before;
        resetall();
        printlevel = 2;
        patarrays.npts = 12;
        chisq.current = 1.0;
        normaleq.n = 2;
        for (int i = 1; i <= 2; ++i) {
            normaleq.rows[std::size_t(i)] = LsRow{1, i};
            normaleq.rhs[std::size_t(i)] = 0;
            for (int j = 1; j <= 2; ++j) normaleq(i, j) = i == j ? 1.0 : 0.0;
        }
        // corrlost has to be cleared together with corropen; otherwise a case in which the file
        // was refused would influence the next one.
        lssol.corropen = lssol.corrlost = false;
        // The lambda below captures nothing, so its counter is static. A static is initialised
        // once, hence the separate assignment that starts each case from 0.
        static int warnings;
        warnings = 0;
        msgdivert = [](std::string_view text, int severity) {
            warnings += severity == 2 && text.find("the correlation matrix is not written") != text.npos;
        };
        // Two solutions stand for two cycles: the second must not repeat the warning, so a refused
        // file still gives a count of exactly 1.
        lssolve(1, 2);
        lssolve(1, 2);
        // The diversion is removed before the checks, so later messages, also those of other
        // tests, take their normal way again.
        msgdivert = nullptr;
        recio::closeunit(kCorrUnit);
        std::ifstream in(dir / "fort.99");
        const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(after.find("Cycle #") != std::string::npos, c.written) << c.what;
        if (c.written) EXPECT_EQ(after.find(" old"), std::string::npos) << c.what;
        else EXPECT_EQ(after, c.before) << c.what;
        EXPECT_EQ(warnings, c.written ? 0 : 1) << c.what;
        std::ifstream cor(dir / "mix.cor");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cor), std::istreambuf_iterator<char>()),
                  "phase corrections\n")
            << c.what;
    }
    lssol.corropen = lssol.corrlost = false;
    fs::remove_all(dir);
}

// A phase of nrefl reflections at 2-theta 20 + 0.1 i, every reflection's
// window factor below 1.1, for the shift checks.
void checkphase(int nrefl, int type, double wf)
{
    // After the reset the phase gets ranges that the cases push against: FWHM 0.01 to 1.0 and
    // mixing 0.6 to 20. Callers have to change values and flags afterwards, since this call wipes
    // them.
    resetall();
    nphasework.nphase = 1;
    nphasework.nrefl[1] = nrefl;
    nphasework.maxrefl = nrefl;
    allocreflarrays(nrefl, 1, 10);
    for (int i = 1; i <= nrefl; ++i) {
        setfc(i, 2, 1) = 20 + 0.1 * i;
        setfc(i, 3, 1) = 0.01;
        setfc(i, 7, 1) = 1.05;
    }
    phasesets.profiletype[1] = type;
    phasesets.fwhmmin[1] = 0.01;
    phasesets.fwhmmax[1] = 1.0;
    phasesets.mixmin[1] = 0.6;
    phasesets.mixmax[1] = 20;
    wfraction[1] = wf;
    for (int place = 1; place <= parslot::nphase; ++place) {
        phpars.prev(place, 1) = 0.0;
        phpars.newval(place, 1) = 0.0;
    }
    // A w of 0.01 with u and v at 0 gives an FWHM of sqrt(0.01) = 0.1 for every reflection, well
    // inside the range, so a case fails through what it changes itself.
    phpars.prev(parslot::w, 1) = phpars.newval(parslot::w, 1) = 0.01;
    for (int k = 1; k <= 10; ++k)
        for (int place = parslot::asym; place <= parslot::scale; ++place) refflags(k, place, 1) = 1;
}

TEST(ShiftChecks, WidthAndShapeTolerance)
{
    struct Case {
        const char* what;
        int nrefl, type;
        double wf;
        int bad;        // reflections out of range
        bool fwhm;      // width check (else shape check)
        int result;
    };
    // The number of reflections allowed out of range depends on the phase. With 150 reflections
    // one bad width or two bad Pearson VII shapes pass; with 99 none does. A weight fraction of
    // exactly 0.1 already counts as minor and loses the tolerance.
    const std::vector<Case> cases = {
        {"150 refl, one wide tolerated", 150, 2, 0.5, 1, true, 0},
        {"150 refl, two wide fail", 150, 2, 0.5, 2, true, 1},
        {"99 refl, none tolerated", 99, 2, 0.5, 1, true, 1},
        {"minor at exactly 0.1", 150, 2, 0.1, 1, true, 1},
        {"pVII shape: two tolerated", 150, 1, 0.5, 2, false, 0},
        {"pVII shape: three fail", 150, 1, 0.5, 3, false, 1},
    };
    for (const Case& c : cases) {
        checkphase(c.nrefl, c.type, c.wf);
        int res = 0;
        if (c.fwhm) {
            // w gives FWHM 0.1 everywhere; the first `bad` reflections lie beyond the maximum
            phpars.newval(parslot::w, 1) = 0.01;
            // At 179.9 degrees tan^2(theta) is about 1.3e6, so u = 1e-4 adds about 131 to w and
            // the FWHM becomes about 11.5, far over 0.5. The other reflections stay below 35.1
            // degrees, where the same u adds at most about 1e-5 and the width remains 0.1.
            for (int i = 1; i <= c.bad; ++i) setfc(i, 2, 1) = 179.9;
            phpars.newval(parslot::u, 1) = 0.0;
            phasesets.fwhmmax[1] = 0.5;
            // u tan^2 is 0, so make the bad ones bad through v/cos for type 2: use u
            phpars.newval(parslot::u, 1) = 1e-4;
            fwhmcheck(1, 1, res);
        } else {
            phpars.newval(parslot::m0, 1) = 2.0;
            // x is 2-theta in radians. At 0.5 degrees it is 0.0087, so m = 2 + 0.2 / 0.0087, about
            // 25, exceeds 20. At 20.1 degrees x is 0.351 and m about 2.57, which is allowed.
            for (int i = 1; i <= c.bad; ++i) setfc(i, 2, 1) = 0.5; // tiny x: m0 + m1/x large
            phpars.newval(parslot::m1, 1) = 0.2;
            mixpviicheck(1, 1, res);
        }
        EXPECT_EQ(res != 0, c.result != 0) << c.what;
        if (res != 0) {
            EXPECT_EQ(refflags(1, c.fwhm ? parslot::w : parslot::m0, 1), 0) << c.what;
        }
    }
}

// An FWHM maximum typed in the restrictions dialog just below the phase's
// width (0.1 everywhere) makes the width check refuse the width shift that
// it accepted with the old maximum.
TEST(ShiftChecks, WidthMaximumFromTheRestrictionsDialog)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "maximum 0.09 typed" : "maximum 1.0");
        checkphase(99, 2, 0.5);
        phasefiles.count = 1;
        phasefiles.name[1] = "quartz.pha";
        guiharness::openmain();
        // Control 10 is the field of the FWHM maximum. The cursor goes to its end and 20
        // backspaces empty it, so that the typed 0.09 replaces the old text and is not appended to
        // it. Control 19 closes the dialog in both variants and comes back as the status.
        std::string script = "ctl 10\nkey <End>\n";
        for (int i = 0; i < 20; ++i) script += "key <BS>\n";
        platform::loadscript(typed ? script + "key \"0.09\"\nctl 19\n" : "ctl 19\n");
        int status = 0;
        restrictdlg(90, 50, status);
        EXPECT_EQ(status, 19);
        EXPECT_EQ(phasesets.fwhmmax[1], typed ? 0.09 : 1.0);
        int res = 0;
        fwhmcheck(1, 1, res);
        EXPECT_EQ(res != 0, typed);
        EXPECT_EQ(refflags(1, parslot::w, 1), typed ? 0 : 1);
        windowhelp::closewindow();
    }
    // resetall does not touch the phase file list, so the name entered here is removed by hand.
    phasefiles = Phasefiles{};
}

// The limits are not treated alike: a pseudo-Voigt eta equal to 1 is still valid, while a Pearson
// VII m equal to mixmax is already refused. The later blocks check what a refusal does to values,
// flags and block marks.
TEST(ShiftChecks, ShapeLimitsAndValues)
{
    // pseudo-Voigt eta = 1 exactly passes
    checkphase(10, 4, 0.5);
    phpars.newval(parslot::m0, 1) = 1.0;
    int res = 0;
    mixpvcheck(1, 1, res);
    EXPECT_EQ(res, 0);
    // Pearson VII m equal to the maximum fails
    checkphase(10, 1, 0.5);
    phpars.newval(parslot::m0, 1) = 20.0;
    mixpviicheck(1, 1, res);
    EXPECT_EQ(res, 1);
    EXPECT_EQ(blockmarks.shape[1], 1);

    // a width failure while only w, v, u are refined blocks the cell too
    checkphase(10, 2, 0.5);
    // The flags from asymmetry to m2 are cleared and the first cell place is switched on, which
    // leaves a width failure with the cell as its remaining partner among the refined places.
    lsgroups.profile[1] = 1;
    for (int k = 1; k <= 10; ++k) {
        for (int place = parslot::asym; place <= parslot::m2; ++place) refflags(k, place, 1) = 0;
        refflags(k, 1, 1) = 1;
    }
    phcells.cell[1] = {0, 5, 5, 5, 90, 90, 90};
    // Previous and new cell edge are equal, so the cell check has no shift to object to. A block
    // on the cell can then come from the width failure alone, where w = 100 gives an FWHM of 10
    // against a maximum of 1.
    phpars.prev(1, 1) = phpars.newval(1, 1) = 5;
    phfamily[1] = 6;
    phpars.newval(parslot::w, 1) = 100.0;
    shiftchecks(1);
    EXPECT_EQ(blockmarks.width[1], 1);
    EXPECT_EQ(blockmarks.cell[1], 1);
    EXPECT_EQ(refflags(1, 1, 1), 0);

    // B outside (0, 15] and a negative Scale go back and are blocked
    checkphase(10, 2, 0.5);
    phatomcount[1] = 3;
    // The three B values go to places 54, 59 and 64, that is 50 + 5 (a - 1) + 4. The lower limit 0
    // is excluded and returns to the previous 1.0, the upper limit 15 is included and stays
    // refined, and 15.5 returns to 1.0 and is blocked.
    const double Bs[3] = {0.0, 15.0, 15.5};
    for (int a = 1; a <= 3; ++a) {
        phpars.prev(50 + 5 * (a - 1) + 4, 1) = 1.0;
        phpars.newval(50 + 5 * (a - 1) + 4, 1) = Bs[a - 1];
        refflags(1, 50 + 5 * (a - 1) + 4, 1) = 1;
    }
    bcheck(1);
    EXPECT_EQ(phpars.newval(54, 1), 1.0);
    EXPECT_EQ(phpars.newval(59, 1), 15.0);
    EXPECT_EQ(phpars.newval(64, 1), 1.0);
    EXPECT_EQ(refflags(1, 59, 1), 1);
    EXPECT_EQ(refflags(1, 64, 1), 0);
    phpars.prev(parslot::scale, 1) = 2.0;
    phpars.newval(parslot::scale, 1) = -0.1;
    scalecheck(1, 1);
    EXPECT_EQ(phpars.newval(parslot::scale, 1), 2.0);
    EXPECT_EQ(refflags(1, parslot::scale, 1), 0);

    // a shared occupancy moves the opposite way
    checkphase(10, 2, 0.5);
    phatomcount[1] = 2;
    sitecount[1][1] = 2;
    sitepartner[1][1] = 2;
    // The occupancy of the owner rises by 0.1, from 0.6 to 0.7, so its partner at place 60 has to
    // fall from 0.4 to 0.3, which keeps the sum on the site at 1.
    phpars.prev(55, 1) = 0.6;
    phpars.prev(60, 1) = 0.4;
    phpars.newval(55, 1) = 0.7;
    refflags(1, 55, 1) = 1;
    occcheck(1, 1);
    EXPECT_NEAR(phpars.newval(60, 1), 0.3, 1e-15);
}

// A phase for the anisotropic scans: checkphase's reflections with
// s2 = 1/16 (d^2 = 4) and a* = b* = c* = 0.5, so that a reflection 1 0 0,
// 0 1 0 or 0 0 1 turns a tensor into its 11, 22 or 33 component exactly.
// Every reflection is 1 0 0 unless listed in `odd` (reflection, h k l);
// the 36 anisotropic places are refined, their previous values 0.5 and
// e.s.d.s 0.25 (the previous e.s.d.s 0.125).
void anisophase(int nrefl, int type, double wf, int family, const std::vector<std::array<int, 4>>& odd)
{
    checkphase(nrefl, type, wf);
    phcells.recip[1] = {0, 0.5, 0.5, 0.5, 0, 0, 0};
    phfamily[1] = family;
    // A shape value inside 0.6 to 20 for the isotropic m0, which is used when the M0 switch is
    // off. Without it the m0 of 0 left by checkphase would fail each such case.
    phpars.newval(parslot::m0, 1) = 2.0;
    for (int i = 1; i <= nrefl; ++i) {
        setfc(i, 3, 1) = 1.0 / 16;
        ihkl(i, 1, 1) = 1;
        ihkl(i, 2, 1) = ihkl(i, 3, 1) = 0;
    }
    for (const auto& o : odd)
        for (int k = 1; k <= 3; ++k) ihkl(o[0], k, 1) = o[std::size_t(k)];
    for (int place = parslot::aniso; place < parslot::aniso + 36; ++place) {
        phpars.prev(place, 1) = 0.5;
        phpars.esd(place, 1) = 0.25;
        phpars.prevesd(place, 1) = 0.125;
        for (int k = 1; k <= 10; ++k) refflags(k, place, 1) = 1;
    }
    // The switches are not part of resetall, so those of the preceding case are cleared here. A
    // test sets its own after this call.
    anisoflags.sw[1].fill(0);
}

// Each case gives good values to the source that should be read and impossible ones to a source
// that should not, or the reverse. The outcome, blocked or not, thus shows whether the tensor or
// the isotropic parameter was used.
TEST(ShiftChecks, AnisotropicScans)
{
    // Places: w tensor 15-20, v 21-26, u 27-32, b0 33-38, b1 39-44, b2 45-50
    // (components 11 22 33 12 13 23); isotropic w 11, v 12, u 13, m0 8,
    // m1 9, m2 10. 2-theta 20.1 .. degrees: tan(theta) about 0.18, x about
    // 0.35 rad. W = T11 for a reflection 1 0 0.
    struct Case {
        const char* what;
        bool beta;                                  // anibetacheck, else anifwhmcheck
        std::vector<int> sw;                        // switches on
        std::vector<std::pair<int, double>> values; // new values by place
        int family = 1;
        std::vector<std::array<int, 4>> odd = {};
        int nrefl = 10;
        double wf = 0.5;
        bool blocked = false;
        std::vector<std::pair<int, double>> after = {}; // tied values of a passing check
    };
    // In the tie cases the reflections 0 1 0 and 0 0 1 would meet T22 = -1 or T33 = -1 and fail;
    // they pass because the components are tied to T11 before the scan. The width limit is on H2
    // itself: 1.01e-5 passes although its root, about 0.003, is below fwhmmin.
    const std::vector<Case> cases = {
        {"W from its tensor, the isotropic w unread", false, {anisosw::w}, {{15, 0.01}, {parslot::w, -1}}},
        {"the isotropic w when W is off", false, {anisosw::v}, {{15, 0.01}, {parslot::w, -1}}, 1, {}, 10, 0.5, true},
        {"V from its own tensor", false, {anisosw::v}, {{15, 1}, {21, -1}}, 1, {}, 10, 0.5, true},
        {"U from its own tensor", false, {anisosw::u}, {{21, 1}, {27, -1}}, 1, {}, 10, 0.5, true},
        {"the isotropic u when U is off", false, {anisosw::w}, {{15, 0.01}, {parslot::u, -1}}, 1, {}, 10, 0.5, true},
        {"H2 = 1e-5 fails", false, {anisosw::w}, {{15, 1e-5}}, 1, {}, 10, 0.5, true},
        {"H2 just above 1e-5 passes", false, {anisosw::w}, {{15, 1.01e-5}}},
        {"cubic: T22, T33 follow T11, T13, T23 follow T12", false, {anisosw::w, anisosw::u},
         {{15, 0.01}, {16, -1}, {17, -1}, {18, 0.002}, {19, 0.7}, {20, 0.9}, {21, 0.004}, {22, -1}, {27, 0.003}, {28, -1},
          {29, -1}},
         6, {{2, 0, 1, 0}, {3, 0, 0, 1}}, 10, 0.5, false,
         {{16, 0.01}, {17, 0.01}, {19, 0.002}, {20, 0.002}, {22, 0.004}, {23, 0.004}, {28, 0.003}, {29, 0.003}}},
        {"hexagonal: T22 follows T11, T13 follows T23", false, {anisosw::w},
         {{15, 0.01}, {16, -1}, {17, 0.02}, {19, 0.7}, {20, 0.9}}, 5, {{2, 0, 1, 0}}, 10, 0.5, false,
         {{16, 0.01}, {17, 0.02}, {19, 0.9}, {20, 0.9}}},
        {"triclinic: no tie", false, {anisosw::w}, {{15, 0.01}, {16, -1}}, 1, {{2, 0, 1, 0}}, 10, 0.5, true},
        {"150 reflections tolerate one", false, {anisosw::w}, {{15, 0.01}, {16, -1}}, 1, {{7, 0, 1, 0}}, 150},
        {"and not two", false, {anisosw::w}, {{15, 0.01}, {16, -1}}, 1, {{7, 0, 1, 0}, {9, 0, 1, 0}}, 150, 0.5, true},
        {"99 reflections tolerate none", false, {anisosw::w}, {{15, 0.01}, {16, -1}}, 1, {{7, 0, 1, 0}}, 99, 0.5, true},
        {"a minor phase tolerates none", false, {anisosw::w}, {{15, 0.01}, {16, -1}}, 1, {{7, 0, 1, 0}}, 150, 0.1, true},
        {"M0 from its tensor, the isotropic m0 unread", true, {anisosw::m0}, {{33, 2}, {parslot::m0, 25}}},
        {"the isotropic m0 when M0 is off", true, {anisosw::m1}, {{33, 2}, {parslot::m0, 25}}, 1, {}, 10, 0.5, true},
        {"M1 from its own tensor", true, {anisosw::m1}, {{33, 0}, {39, -10}}, 1, {}, 10, 0.5, true},
        {"M2 from its own tensor", true, {anisosw::m2}, {{39, 0}, {45, -10}}, 1, {}, 10, 0.5, true},
        {"the isotropic m2 when M2 is off", true, {anisosw::m0}, {{33, 2}, {parslot::m2, -5}}, 1, {}, 10, 0.5, true},
        {"m = 20 fails", true, {anisosw::m0}, {{33, 20}}, 1, {}, 10, 0.5, true},
        {"m = mixing minimum passes", true, {anisosw::m0}, {{33, 0.6}}},
        {"m below the mixing minimum fails", true, {anisosw::m0}, {{33, 0.59}}, 1, {}, 10, 0.5, true},
        {"BETA sets tie too", true, {anisosw::m0, anisosw::m2}, {{33, 2}, {34, 30}, {47, 0}, {45, 0.001}}, 6,
         {{2, 0, 1, 0}}, 10, 0.5, false, {{34, 2}, {35, 2}, {46, 0.001}, {47, 0.001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anisophase(c.nrefl, c.beta ? profiletype::pearson7 : profiletype::gaussian, c.wf, c.family, c.odd);
        for (int s : c.sw) anisoflags.sw[1][std::size_t(s)] = 1;
        // Unlisted components are 0, not the previous 0.5, so an element that returns to 0.5
        // proves that the block restored it.
        for (int place = parslot::aniso; place < parslot::aniso + 36; ++place) phpars.newval(place, 1) = 0.0;
        for (const auto& [place, v] : c.values) phpars.newval(place, 1) = v;
        const auto before = phpars.newval(parslot::u, 1);
        if (c.beta)
            anibetacheck(1);
        else
            anifwhmcheck(1);
        // The set checked is blocked whole (values back, e.s.d.s kept); the
        // other set and the isotropic places are left alone.
        const int first = c.beta ? parslot::aniso + 18 : parslot::aniso;
        for (int place = parslot::aniso; place < parslot::aniso + 36; ++place) {
            const bool inset = place >= first && place < first + 18;
            EXPECT_EQ(refflags(10, place, 1), inset && c.blocked ? 0 : 1) << "place " << place;
            EXPECT_EQ(phpars.esd(place, 1), 0.25) << "place " << place;
            if (inset && c.blocked) {
                EXPECT_EQ(phpars.newval(place, 1), 0.5) << "place " << place;
            }
        }
        EXPECT_EQ(refflags(1, parslot::scale, 1), 1);
        EXPECT_EQ(refflags(1, parslot::atom1, 1), 0);
        EXPECT_EQ(phpars.newval(parslot::u, 1), before);
        for (const auto& [place, v] : c.after) EXPECT_EQ(phpars.newval(place, 1), v) << "place " << place;
    }
}

TEST(ShiftChecks, AnisotropicMessages)
{
    // Only the first failing reflection is reported; at print level 0 the
    // message goes to the box alone.
    for (int level : {1, 0}) {
        SCOPED_TRACE(level);
        for (bool beta : {false, true}) {
            // Reflections 3 and 4 are both 0 1 0 and both meet the bad 22 component, while the
            // others see a valid 11. The message must name number 3, at 20 + 0.1 * 3 = 20.300
            // degrees, and then the scan stops reporting.
            anisophase(10, beta ? profiletype::pearson7 : profiletype::gaussian, 0.5, 1, {{3, 0, 1, 0}, {4, 0, 1, 0}});
            printlevel = level;
            anisoflags.sw[1][beta ? anisosw::m0 : anisosw::w] = 1;
            for (int place = parslot::aniso; place < parslot::aniso + 36; ++place) phpars.newval(place, 1) = 0.0;
            phpars.newval(beta ? 33 : 15, 1) = 2.0;
            phpars.newval(beta ? 34 : 16, 1) = beta ? 25.0 : -1.0;
            ListCapture cap;
            if (beta)
                anibetacheck(1);
            else
                anifwhmcheck(1);
            std::string all;
            for (const std::string& l : cap.lines()) all += l + "\n";
            const std::string text = std::string(beta ? "BETA" : "FWHM") +
                                     " Anis. for phase #   1 Refl. #     3 2-th :  20.300 is getting out of allowed values. Param.blocked.";
            // the box breaks the text into lines of 50 columns: compare the words
            auto flat = [](const std::string& t) {
                // Blanks, asterisks and line ends are dropped from both texts, so the comparison
                // does not depend on where the box breaks its lines or how it is framed.
                std::string out;
                for (char ch : t)
                    if (ch != ' ' && ch != '*' && ch != '\n') out += ch;
                return out;
            };
            const std::string words = flat(all), want = flat(text);
            EXPECT_EQ(words.find(want) != std::string::npos, level != 0) << all;
            EXPECT_EQ(all.find("Refl. #     4"), std::string::npos);
        }
    }
    printlevel = 0;
}

TEST(ShiftChecks, CellRejectionMessage)
{
    checkphase(10, 2, 0.05);
    printlevel = 1;
    phfamily[1] = 1;
    phcells.cell[1] = {0, 5, 6, 7, 90, 90, 90};
    startcell[1] = phcells.cell[1];
    phasesets.cellvar[1] = {0, 1, 1, 1, 1, 1, 1};
    // All six cell values start without a shift, so the change of the first edge from 5 to 5.05 is
    // the one thing the check can reject.
    for (int j = 1; j <= 6; ++j) phpars.prev(j, 1) = phpars.newval(j, 1) = phcells.cell[1][std::size_t(j)];
    phpars.newval(1, 1) = 5.05; // 1 % > halved limit 0.5 %
    refflags(1, 1, 1) = 1;
    testing::internal::CaptureStdout();
    // cellshift runs before cellcheck, in the order the check expects, and the output of both is
    // captured. After the rejection the edge must be back at exactly 5.0.
    cellshift(1);
    int res = 0;
    cellcheck(1, 1, res);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(res, 1);
    EXPECT_EQ(phpars.newval(1, 1), 5.0);
    // the box breaks the text at blanks into lines of 50 characters
    for (const char* piece : {"Cell Parameter Shift for", "phase #   1 Param.      1 is too large (",
                              "1.000%-   1.000). Shift rejected and Par.blocked."})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << out;
}

} // namespace
