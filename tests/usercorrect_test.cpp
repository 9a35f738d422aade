// The user's corrections: weight fractions that rescale the scales, the
// checks of orientation planes and fractions, the Brindley branch and the
// profile-type switch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/calcpat.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/lsstate.hpp"
#include "records/workarrays.hpp"
#include "listcapture.hpp"
#include "prelim/bkgmodel.hpp"
#include "engine/chebyshev.hpp"
#include "engine/brindley.hpp"
#include "records/params.hpp"
#include "records/reftable.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "rietveld/usercorrect.hpp"
#include "records/workstore.hpp"

namespace {

// The arrays usercorrect takes, indexed from 1 as (reflection, column, phase): room for two
// reflections and three phases. A test that sets nrefl must stay within two reflections.
struct Arrays {
    Array3<int> ihkl;
    Array3<double> phkl, setfc, setfc1, fobs;
    Arrays()
    {
        ihkl.allocate(2, 4, 3);
        phkl.allocate(2, 5, 3);
        setfc.allocate(2, 7, 3);
        setfc1.allocate(2, 19, 3);
        fobs.allocate(2, 5, 3);
    }
};

// n phases of scale 1, ZMV 1000, 2000, 3000, Gaussian, no atoms or planes,
// outside a refinement step; snapshot taken.
void phases(int n)
{
    // The records are globals that outlive a test, so each one the corrections look at is put back
    // here before the phases are filled in.
    nphasework = NPhaseWork{};
    nphasework.nphase = n;
    steprun = Steprun{};
    zmvtab = ZmvTab{};
    phabsorb = PhAbsorb{};
    wfraction = {};
    brindley = 0;
    printlevel = 0;
    for (int p = 1; p <= n; ++p) {
        phasesets.phrecord[p] = {};
        phasesets.phrecord[p][phrec::scale] = 1.0;
        phasesets.profiletype[p] = profiletype::gaussian;
        phasesets.intmodel[p] = 0;
        phasesets.npoplanes[p] = 0;
        phasesets.poplane[p] = {};
        // Entries 1 to 3 are the coefficients of the three planes, 4 and 5 the fractions of planes
        // 2 and 3. A coefficient of 1 gives the factor (cos² + sin²)^-1.5 = 1, which is no
        // orientation effect.
        phasesets.po[p] = {0, 1.0, 1.0, 1.0, 0, 0};
        phatoms.ph[p].natoms = 0;
        phcells.cell[p] = {0, 5, 5, 5, 90, 90, 90};
        // One element type of mass 8p in the 125 A^3 cell: ZMV = 1000 p, the
        // value calczmv recomputes whenever the scales are rescaled.
        phcontents.ph[p].ntypes = 1;
        phcontents.ph[p].el[1].natoms = 1;
        phcontents.ph[p].el[1].mass = 8.0 * p;
        zmvtab.v[p] = 125;
        zmvtab.zmv[p] = 1000.0 * p;
    }
    wfwarnreset();
    // This has to come last: usercorrect measures changes against the snapshot. A test that alters
    // the starting state further takes its own snapshot again, or the alteration would count as
    // the user's.
    corrsnapshot();
}

} // namespace

TEST(UserCorrect, WeightFractionsRescaleTheScales)
{
    phases(3);
    // The total of scale x ZMV is 1000 + 2000 + 3000 = 6000, so the scales should become 6000 x
    // 0.40 / 1000 = 2.4, 6000 x 0.35 / 2000 = 1.05 and 6000 x 0.25 / 3000 = 0.5.
    wfraction = {0, 0.40, 0.35, 0.25};
    Arrays a;
    int changed = 0, error = 0;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    // The three fractions differ from the zeros in the snapshot. The scales that move as a result
    // do not add to the count.
    EXPECT_EQ(changed, 3);
    // Printing is on only around cyclesummary, since the listing line checked below is its output.
    printlevel = 1;
    ListCapture cap;
    cyclesummary();
    printlevel = 0;
    EXPECT_NEAR(wfraction[1], 0.40, 1e-12);
    EXPECT_NEAR(wfraction[2], 0.35, 1e-12);
    EXPECT_NEAR(wfraction[3], 0.25, 1e-12);
    EXPECT_EQ(cap.count("         %w = 0.40000   0.35000   0.25000"), 1);
}

TEST(UserCorrect, MasslessPhaseKeepsItsScale)
{
    // Phase 2 has no cell content (ZMV 0): its scale stays, the others
    // share the total of the phases with mass.
    phases(3);
    // zmvtab still holds the 2000 set by phases(); emptying the content is enough because the
    // rescaling computes ZMV anew.
    phcontents.ph[2].ntypes = 0;
    phasesets.phrecord[3][phrec::scale] = 2.0;
    // The doubled scale of phase 3 is part of the starting state, not a correction, hence the
    // second snapshot.
    corrsnapshot();
    wfraction = {0, 0.6, 0.0, 0.4};
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    // Compared exactly, as this scale should not be touched at all, not even multiplied by a
    // factor near 1.
    EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
    // T = 1 x 1000 + 2 x 3000 = 7000
    EXPECT_NEAR(phasesets.phrecord[1][phrec::scale], 7000 * 0.6 / 1000, 1e-12);
    // The new scales are 4.2 and 0.9333; times ZMV they give 4200 and 2800, which is 0.6 and 0.4
    // of 7000.
    EXPECT_NEAR(phasesets.phrecord[3][phrec::scale], 7000 * 0.4 / 3000, 1e-12);
    cyclesummary();
    EXPECT_NEAR(wfraction[1], 0.6, 1e-12);
    EXPECT_EQ(wfraction[2], 0.0);
    EXPECT_NEAR(wfraction[3], 0.4, 1e-12);
}

TEST(UserCorrect, WeightFractionsMustSumToOne)
{
    phases(3);
    // These add up to 1.05.
    wfraction = {0, 0.40, 0.35, 0.30};
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(cap.count("Error on % w supplied"), 1);
    // The sum is tested before any rescaling, so a refused set of fractions leaves the scale as it
    // was.
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 1.0);
}

TEST(UserCorrect, NoFractionsNoCheck)
{
    phases(2);
    // The fractions go into the snapshot first and are cleared afterwards, as if the user had
    // removed them. A sum of 0 then means that none are given and is not held against the rule
    // that they sum to 1.
    wfraction = {0, 0.5, 0.5};
    corrsnapshot();
    wfraction = {0, 0, 0};
    Arrays a;
    int changed = 0, error = 0;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    // Both cleared fractions count as changes although no scale moves.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 1.0);
    EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
}

TEST(UserCorrect, OrientationPlanes)
{
    // A plane 1 0 0 against a list holding 0 1 0: accepted.
    phases(1);
    Arrays a;
    // The list is 1 1 1 and 0 1 0. In the cubic cell of phases() the plane 1 0 0 has the spacing 5
    // A of 0 1 0, while 2 0 0, tried next, has 2.5 A, which neither reflection has.
    nphasework.nrefl[1] = 2;
    a.ihkl(1, 1, 1) = 1, a.ihkl(1, 2, 1) = 1, a.ihkl(1, 3, 1) = 1;
    a.ihkl(2, 1, 1) = 0, a.ihkl(2, 2, 1) = 1, a.ihkl(2, 3, 1) = 0;
    int error = 0;
    phasesets.poplane[1][1] = {0, 1, 0, 0};
    poplanecheck(1, 1, a.ihkl, error);
    EXPECT_EQ(error, 0);
    phasesets.poplane[1][1] = {0, 2, 0, 0};
    {
        ListCapture cap;
        poplanecheck(1, 1, a.ihkl, error);
        EXPECT_EQ(error, -1);
        EXPECT_EQ(cap.count("Error on Preferred"), 1);
    }

    // Fractions 0.6 and 0.4 of planes 2 and 3.
    struct Case {
        const char* name;
        // The planes at the snapshot and after the user's edit, indexed by place 1 to 3 and then
        // h, k, l in 1 to 3. A plane of zeros is an empty place.
        std::array<std::array<double, 4>, 4> before, after;
        // Coefficients move with their planes. In the first case plane 2 takes place 1 and brings
        // its 0.8 along; the free places go back to 1.0, and the fractions to 0 as a single plane
        // needs none. Fractions 0.6 + 0.4 leave no share for plane 1, so those cases fail and po
        // stays as it was.
        std::array<double, 6> po, expectpo;
        int planes;
        int error;
    } cases[] = {
        {"removing plane 1 of two", {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {}}}, {{{}, {}, {0, 1, 1, 0}, {}}},
         {0, 1.2, 0.8, 1.0, 0.3, 0}, {0, 0.8, 1.0, 1.0, 0, 0}, 1, 0},
        {"removing planes 1 and 2 of three", {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}}}, {{{}, {}, {}, {0, 1, 1, 1}}},
         {0, 1.2, 0.8, 0.9, 0.3, 0.2}, {0, 0.9, 1.0, 1.0, 0, 0}, 1, 0},
        {"fractions summing to 1", {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}}}, {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}}},
         {0, 1.2, 0.8, 0.9, 0.6, 0.4}, {0, 1.2, 0.8, 0.9, 0.6, 0.4}, 3, -1},
        {"a new plane 3 with fractions summing to 1", {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}}},
         {{{}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}}}, {0, 1.2, 0.8, 0.9, 0.6, 0.4}, {0, 1.2, 0.8, 0.9, 0.6, 0.4}, 3, -1},
    };
    // The March-Dollase factor of reflection j of the cubic test cell for
    // the plane hkl with coefficient G, at the angle rounded to a degree.
    auto marchdollase = [&](int j, const std::array<double, 4>& plane, double G) {
        // The plain dot product gives the angle only because the cell is cubic. For reflection 1 1
        // 1 and plane 1 1 0 it is 2 / sqrt(3 x 2) = 0.816, or 35.26 degrees, rounded to 35; with G
        // = 0.8 the factor is 0.8407^-1.5 = 1.297.
        double dot = 0, hh = 0, pp = 0;
        for (int c = 1; c <= 3; ++c) {
            dot += a.ihkl(j, c, 1) * plane[std::size_t(c)];
            hh += a.ihkl(j, c, 1) * a.ihkl(j, c, 1);
            pp += plane[std::size_t(c)] * plane[std::size_t(c)];
        }
        // Without the rounding to whole degrees the factors would miss the 1e-12 tolerance used
        // below.
        const double alpha = std::round(std::acos(dot / std::sqrt(hh * pp)) * 180 / std::numbers::pi) *
                             std::numbers::pi / 180;
        const double co = std::cos(alpha), sn = std::sin(alpha);
        return std::pow(G * G * co * co + sn * sn / G, -1.5);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phases(1);
        // one operator, the identity, so that each factor has one image
        phsymm.ph[1] = PhSymm::Slot{};
        phsymm.ph[1].nops = 1;
        // The three rows name axes 1, 2 and 3 in order, so h, k and l stay in place.
        for (int r = 0; r < 3; ++r) phsymm.ph[1].packedrot[0][r][0] = r + 1;
        for (int j = 1; j <= 2; ++j) {
            // Columns 1, 10 and 13 belong to plane places 1, 2 and 3. A factor is positive and a
            // cleared column is 0, so a -5 that survives shows a column nobody wrote.
            a.setfc1(j, 1, 1) = -5.0;
            a.setfc1(j, 10, 1) = -5.0;
            a.setfc1(j, 13, 1) = -5.0;
        }
        nphasework.nrefl[1] = 2;
        // Only reflection 1 is set again; reflection 2 keeps the 0 1 0 from the top of the test,
        // because the arrays are shared by all cases.
        a.ihkl(1, 1, 1) = 1, a.ihkl(1, 2, 1) = 1, a.ihkl(1, 3, 1) = 1;
        phasesets.poplane[1] = c.before;
        phasesets.po[1] = c.po;
        int planes = 0;
        for (int k = 1; k <= 3; ++k) planes += (c.before[k] != std::array<double, 4>{}) ? 1 : 0;
        phasesets.npoplanes[1] = planes;
        corrsnapshot();
        // Only the planes are edited. Bringing npoplanes and po into line with them is left to
        // usercorrect.
        phasesets.poplane[1] = c.after;
        int changed = 0;
        error = 0;
        ListCapture cap;
        usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(phasesets.npoplanes[1], c.planes);
        for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(phasesets.po[1][k], c.expectpo[k]) << k;
        if (c.error != 0) {
            EXPECT_EQ(cap.count("Preferred Orientation sum"), 1);
            EXPECT_EQ(profredo[1], 0); // nothing recomputed after the failed check
            continue;
        }
        // the factors are those of the remaining plane in its new place;
        // the columns of the emptied places are cleared
        std::array<double, 4> kept{};
        // The cases that get this far keep exactly one plane, so the last one found is the one
        // that remains.
        for (int k = 1; k <= 3; ++k)
            if (c.after[std::size_t(k)] != std::array<double, 4>{}) kept = c.after[std::size_t(k)];
        EXPECT_EQ(phasesets.poplane[1][1], kept);
        EXPECT_EQ(phasesets.poplane[1][2], (std::array<double, 4>{}));
        EXPECT_EQ(phasesets.poplane[1][3], (std::array<double, 4>{}));
        for (int j = 1; j <= 2; ++j) {
            EXPECT_NEAR(a.setfc1(j, 1, 1), marchdollase(j, phasesets.poplane[1][1], c.expectpo[1]), 1e-12) << j;
            EXPECT_EQ(a.setfc1(j, 10, 1), 0.0) << j;
            EXPECT_EQ(a.setfc1(j, 13, 1), 0.0) << j;
        }
    }
}

TEST(UserCorrect, RadiusChangeInTheRietveldStep)
{
    phases(2);
    steprun.rietveld = 1;
    // These replace the values from phases() and therefore precede the snapshot; the radius of
    // phase 2 is then the only difference from it.
    zmvtab.v = {0, 1.66, 1.66};
    zmvtab.zmv = {0, 1.66, 4.98};
    phabsorb.mu = {0, 25, 50};
    phabsorb.radius = {0, 10, 10};
    corrsnapshot();
    phabsorb.radius[2] = 12;
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    // A changed radius starts the Brindley correction but is not part of the count.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(brindley, 0);
    EXPECT_EQ(cap.count("        *** Brindley Classification  ***"), 1);
    EXPECT_EQ(cap.count("Brindley correction has"), 1);
    EXPECT_EQ(cap.count(" *** Coarse Powder"), 1);
    // and the final results again, in the listing too
    EXPECT_EQ(cap.count("VARDEL FINAL RESULTS"), 1);
    steprun = Steprun{};
}

TEST(UserCorrect, RadiusMissing)
{
    phases(2);
    phabsorb.radius = {0, 10, 0};
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    // The snapshot in force is the one from phases(), taken before either radius was set. Phase 1
    // thus counts as changed, while phase 2 still has radius 0, which stops the correction before
    // its heading is listed.
    phabsorb.radius[1] = 12;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(brindley, 0);
    EXPECT_EQ(cap.count("Brindley Classification"), 0);
}

TEST(UserCorrect, GaussianToPseudoVoigt)
{
    phases(1);
    // A starting m1 other than 0 shows that the switch overwrites the old shape terms. m2 starts
    // at 0 and stays there, which is why it is missing from the count below.
    phasesets.phrecord[1][phrec::m1] = 0.3;
    corrsnapshot();
    phasesets.profiletype[1] = profiletype::pseudovoigt;
    Arrays a;
    int changed = 0, error = 0;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(phasesets.phrecord[1][phrec::m0], 0.5);
    EXPECT_EQ(phasesets.phrecord[1][phrec::m1], 0.0);
    EXPECT_EQ(phasesets.phrecord[1][phrec::m2], 0.0);
    // The type, m0 and m1 differ.
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(profredo[1], 1);
}

namespace {

// A smooth fourth-degree background over 10..90 degrees, no peaks.
double quartic(double t)
{
    // u runs from -1 at 10 degrees to 1 at 90; the curve goes from 147 through 200 in the middle
    // to 223.
    const double u = (t - 50.0) / 40.0;
    return 200.0 + 30.0 * u - 20.0 * u * u + 8.0 * u * u * u + 5.0 * u * u * u * u;
}

void bkgpattern()
{
    // The 4001 points end at 10 + 0.02 x 4000 = 90 degrees. This clears globpars, so a test sets
    // its own coefficients after the call.
    patarrays = PatArrays{};
    patarrays.npts = 4001;
    patarrays.tthmin = 10.0;
    patarrays.tthmax = 90.0;
    patarrays.step = 0.02;
    for (int i = 1; i <= 4001; ++i) {
        const double t = 10.0 + 0.02 * (i - 1);
        patarrays.tth[i] = patarrays.tthcorr[i] = t;
        patarrays.y[i] = quartic(t);
        patarrays.w[i] = 1.0;
        patarrays.ptfactor[i] = 1.0;
        bkgtarget[std::size_t(i)] = quartic(t);
    }
    for (int g = 1; g <= 39; ++g) globpars[std::size_t(g)] = 0.0;
    wavecount.count = 0;
    reftable.rows = 0;
    bkgpoints.count = 0;
    KSTOP = 0;
    dampfac.bkg = 0.9;
    epsconv = 0.3;
}

} // namespace

TEST(UserCorrect, BackgroundChangedAtThePrompt)
{
    // A new model code inside a step is rebuilt and picks its own degree; the same code with
    // another number of terms is refitted with the number given. Outside a step, or without a
    // difference, the coefficients stay.
    enum What { nothing, rebuilt, refitted };
    struct Case {
        const char* name;
        int prelim, rietveld;
        int oldcode, oldfit, newcode, newfit;
        int changed;
        What what;
    };
    const Case cases[] = {
        {"Rietveld step, polynomial to Chebyshev", 0, 1, 1, 5, 3, 5, 1, rebuilt},
        {"Rietveld step, interpolation points to polynomial", 0, 1, 2, 0, 1, 0, 1, rebuilt},
        {"Rietveld step, Chebyshev to polynomial", 0, 1, 3, 20, 1, 20, 1, rebuilt},
        {"preliminary step, Chebyshev terms 20 to 12", 1, 0, 3, 20, 3, 12, 1, refitted},
        {"Rietveld step, polynomial terms 6 to 4", 0, 1, 1, 6, 1, 4, 1, refitted},
        {"outside a step, model changed", 0, 0, 1, 5, 3, 5, 0, nothing},
        {"Rietveld step, nothing changed", 0, 1, 3, 20, 3, 20, 0, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phases(1);
        bkgpattern();
        Arrays a;
        nphasework.nrefl[1] = 2;
        bkgmode = Bkgmode{};
        bkgmode.code = c.oldcode;
        bkgmode.nbkgterms = c.oldfit;
        bkgmode.reftth = 50.0;
        // A recognisable value, so that the cases expecting nothing would notice a cleared or
        // refitted coefficient. The Chebyshev starts overwrite it below.
        globpars[1] = 77.0;
        if (c.oldcode == bkgcode::chebyshev) {
            bkgmode.chebdegree = c.oldfit;
            bkgmode.polydegree = 0;
            // the refined series is the current one; the expansion store
            // holds nothing yet, as after the step loaded the lists
            chebcoef(-1.0, 1.0, bkgcheb, kMaxBkgCoef);
            // bkgcheb counts its terms from 0 and globpars from 1.
            for (int j = 1; j <= c.oldfit; ++j) globpars[std::size_t(j)] = bkgcheb[std::size_t(j - 1)];
            bkgcheb = {};
        } else {
            bkgmode.polydegree = c.oldfit;
        }
        const auto before = globpars;
        if (c.oldcode == bkgcode::points) {
            // the fixed background has been taken from the counts
            for (int i = 1; i <= 4001; ++i) {
                // The counts are saved before y is zeroed; rawcounts is what they can be restored
                // from.
                rawcounts[i] = patarrays.y[i];
                patarrays.fixbkg[i] = patarrays.y[i];
                patarrays.y[i] = 0.0;
            }
        }
        steprun.prelim = c.prelim;
        steprun.rietveld = c.rietveld;
        corrsnapshot();
        bkgmode.code = c.newcode;
        bkgmode.nbkgterms = c.newfit;
        int changed = 0, error = 0;
        ListCapture cap;
        usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
        // Dropped before the checks, since a failing ASSERT leaves the test at once and would keep
        // the step flags up for the tests after it.
        steprun = Steprun{};
        EXPECT_EQ(error, 0);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(bkgmode.code, c.newcode);
        for (int j = 1; j <= 36; ++j) ASSERT_TRUE(std::isfinite(globpars[std::size_t(j)])) << j;
        if (c.what == nothing) {
            EXPECT_EQ(globpars, before);
            continue;
        }
        // All 20 old terms are compared although 12 remain in use. bkgcheb was emptied above, so
        // they can only have come from the refined values in globpars.
        if (c.what == refitted && c.oldcode == bkgcode::chebyshev) {
            // the re-estimate starts from the series as it was refined
            for (int j = 1; j <= c.oldfit; ++j)
                EXPECT_EQ(bkgcheb[std::size_t(j - 1)], before[std::size_t(j)]) << j;
        }
        if (c.what == rebuilt && c.newcode == bkgcode::chebyshev) {
            // The 5 terms asked for in the first case are not used: a rebuilt series has an even
            // degree from 18 to 36.
            EXPECT_EQ(bkgmode.chebdegree % 2, 0);
            EXPECT_GE(bkgmode.chebdegree, 18);
            EXPECT_LE(bkgmode.chebdegree, 36);
        } else if (c.what == rebuilt) {
            EXPECT_GE(bkgmode.polydegree, 4);
            EXPECT_LE(bkgmode.polydegree, 6);
        } else if (c.newcode == bkgcode::chebyshev) {
            EXPECT_EQ(bkgmode.chebdegree, c.newfit);
        } else {
            EXPECT_EQ(bkgmode.polydegree, c.newfit);
        }
        // the counts are the measured ones again and the new model follows them
        EXPECT_EQ(bkgpoints.count, 0);
        for (int i = 1; i <= 4001; i += 50) {
            ASSERT_DOUBLE_EQ(patarrays.y[i], quartic(patarrays.tth[i])) << i;
            // The model may be off by 1 percent, about 2 counts at 50 degrees, whereas the
            // restored counts must agree to rounding.
            ASSERT_NEAR(patarrays.bkg[i], quartic(patarrays.tth[i]), 0.01 * quartic(patarrays.tth[i])) << i;
        }
    }
    bkgmode = Bkgmode{};
}

TEST(UserCorrect, ProfileSwitchResetsWidthsOutsideTheBand)
{
    // Gaussian to pseudo-Voigt at reflections of 2-theta 30 and 120: widths
    // whose FWHM leaves the band [0.01, 1] at one of them go back to w 0.01,
    // v = u = 0 and no asymmetry; widths inside it stay.
    const struct {
        const char* what;
        // FWHM² = u tan²θ + v tanθ + w, with θ half of 2-theta. The first row gives 0.10 and 0.25
        // degrees, both inside. The second gives 0.21 at 30 but sqrt(0.5 x 3 + 0.01) = 1.23 at
        // 120, and one reflection outside is enough. The third gives 0.001 at both.
        double w, v, u;
        bool reset;
    } cases[] = {
        {"inside the band", 0.01, -0.005, 0.02, false},
        {"too wide at 120 degrees", 0.01, 0.0, 0.5, true},
        {"too narrow everywhere", 1e-6, 0.0, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phases(1);
        // This test works on the global reflection arrays instead of Arrays; they are freed at the
        // end of each case, before the next one allocates them again.
        allocreflarrays(2, 1, 10);
        nphasework.nrefl[1] = 2;
        // Column 2 of setfc holds 2-theta, from which the widths are judged.
        setfc(1, 2, 1) = 30.0;
        setfc(2, 2, 1) = 120.0;
        phasesets.fwhmmin[1] = 0.01;
        phasesets.fwhmmax[1] = 1.0;
        auto& rec = phasesets.phrecord[1];
        rec[phrec::w] = c.w;
        rec[phrec::v] = c.v;
        rec[phrec::u] = c.u;
        rec[phrec::asym] = 0.02;
        corrsnapshot();
        phasesets.profiletype[1] = profiletype::pseudovoigt;
        int changed = 0, error = 0;
        usercorrect(changed, setfc, ihkl, setfc1, fobs, phkl, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(rec[phrec::m0], 0.5);
        // Only the third case shows w being reset, because the second already starts at 0.01;
        // there u and asym tell.
        EXPECT_EQ(rec[phrec::w], c.reset ? 0.01 : c.w);
        EXPECT_EQ(rec[phrec::v], c.reset ? 0.0 : c.v);
        EXPECT_EQ(rec[phrec::u], c.reset ? 0.0 : c.u);
        EXPECT_EQ(rec[phrec::asym], c.reset ? 0.0 : 0.02);
        EXPECT_EQ(profredo[1], 1);
        freereflarrays();
    }
}
