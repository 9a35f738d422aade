// The user's corrections: weight fractions that rescale the scales, the
// checks of orientation planes and fractions, the Brindley branch and the
// profile-type switch.
#include <gtest/gtest.h>

#include <string>

#include "engine/calcpat.hpp"
#include "engine/workarrays.hpp"
#include "listcapture.hpp"
#include "rietveld/brindley.hpp"
#include "rietveld/params.hpp"
#include "rietveld/phtables.hpp"
#include "rietveld/results.hpp"
#include "rietveld/rietwords.hpp"
#include "rietveld/summary.hpp"
#include "rietveld/usercorrect.hpp"
#include "rietveld/workstore.hpp"

namespace {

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
    corrsnapshot();
}

} // namespace

TEST(UserCorrect, WeightFractionsRescaleTheScales)
{
    phases(3);
    wfraction = {0, 0.40, 0.35, 0.25};
    Arrays a;
    int changed = 0, error = 0;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(changed, 3);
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
    phcontents.ph[2].ntypes = 0;
    phasesets.phrecord[3][phrec::scale] = 2.0;
    corrsnapshot();
    wfraction = {0, 0.6, 0.0, 0.4};
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
    // T = 1 x 1000 + 2 x 3000 = 7000
    EXPECT_NEAR(phasesets.phrecord[1][phrec::scale], 7000 * 0.6 / 1000, 1e-12);
    EXPECT_NEAR(phasesets.phrecord[3][phrec::scale], 7000 * 0.4 / 3000, 1e-12);
    cyclesummary();
    EXPECT_NEAR(wfraction[1], 0.6, 1e-12);
    EXPECT_EQ(wfraction[2], 0.0);
    EXPECT_NEAR(wfraction[3], 0.4, 1e-12);
}

TEST(UserCorrect, WeightFractionsMustSumToOne)
{
    phases(3);
    wfraction = {0, 0.40, 0.35, 0.30};
    Arrays a;
    int changed = 0, error = 0;
    ListCapture cap;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(cap.count("Error on % w supplied"), 1);
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 1.0);
}

TEST(UserCorrect, NoFractionsNoCheck)
{
    phases(2);
    wfraction = {0, 0.5, 0.5};
    corrsnapshot();
    wfraction = {0, 0, 0};
    Arrays a;
    int changed = 0, error = 0;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 1.0);
    EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
}

TEST(UserCorrect, OrientationPlanes)
{
    // A plane 1 0 0 against a list holding 0 1 0: accepted.
    phases(1);
    Arrays a;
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
        std::array<std::array<double, 4>, 4> before, after;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phases(1);
        nphasework.nrefl[1] = 2;
        a.ihkl(1, 1, 1) = 1, a.ihkl(1, 2, 1) = 1, a.ihkl(1, 3, 1) = 1;
        phasesets.poplane[1] = c.before;
        phasesets.po[1] = c.po;
        int planes = 0;
        for (int k = 1; k <= 3; ++k) planes += (c.before[k] != std::array<double, 4>{}) ? 1 : 0;
        phasesets.npoplanes[1] = planes;
        corrsnapshot();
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
        }
    }
}

TEST(UserCorrect, RadiusChangeInTheRietveldStep)
{
    phases(2);
    steprun.rietveld = 1;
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
    phabsorb.radius[1] = 12;
    usercorrect(changed, a.setfc, a.ihkl, a.setfc1, a.fobs, a.phkl, error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(brindley, 0);
    EXPECT_EQ(cap.count("Brindley Classification"), 0);
}

TEST(UserCorrect, GaussianToPseudoVoigt)
{
    phases(1);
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

TEST(UserCorrect, ProfileSwitchResetsWidthsOutsideTheBand)
{
    // Gaussian to pseudo-Voigt at reflections of 2-theta 30 and 120: widths
    // whose FWHM leaves the band [0.01, 1] at one of them go back to w 0.01,
    // v = u = 0 and no asymmetry; widths inside it stay.
    const struct {
        const char* what;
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
        allocreflarrays(2, 1, 10);
        nphasework.nrefl[1] = 2;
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
        EXPECT_EQ(rec[phrec::w], c.reset ? 0.01 : c.w);
        EXPECT_EQ(rec[phrec::v], c.reset ? 0.0 : c.v);
        EXPECT_EQ(rec[phrec::u], c.reset ? 0.0 : c.u);
        EXPECT_EQ(rec[phrec::asym], c.reset ? 0.0 : 0.02);
        EXPECT_EQ(profredo[1], 1);
        freereflarrays();
    }
}
