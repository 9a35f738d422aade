// Reflection intensities by profile type (Rietveld partition, |Fo|, profile
// constants) and the adaptive peak windows.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "profile_fixture.hpp"
#include "engine/phaseprof.hpp"
#include "engine/shapes.hpp"
#include "engine/reflfiles.hpp"
#include "records/rietwords.hpp"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kShapes[4] = {profiletype::pearson7, profiletype::gaussian, profiletype::lorentzian,
                            profiletype::pseudovoigt};

void runrefl(int p, int shape)
{
    reflshape(shapeor(shape, profiletype::pseudovoigt), p, 1, ihkl, phkl, setfc, setfc1, fobs);
}

// Area of the normalised profile of phase 1's reflection 1 from its stored
// constants, over the whole line: Gaussian parts analytically, the
// Lorentzian and Pearson VII tails through d = tan(u) / sqrt(c4).
double storedarea(int shape, double shp)
{
    const double c1 = phkl(1, 1, 1), c2 = phkl(1, 2, 1), c3 = phkl(1, 3, 1), c4 = phkl(1, 4, 1);
    switch (shape) {
    case profiletype::gaussian: return c1 * std::sqrt(kPi / c2);
    case profiletype::lorentzian: return c3 * kPi / std::sqrt(c4);
    case profiletype::pseudovoigt: return shp * c3 * kPi / std::sqrt(c4) + (1 - shp) * c1 * std::sqrt(kPi / c2);
    default: {
        // c1 c3 (1 + tan^2 u)^-m sec^2 u / sqrt(c4) = c1 c3 cos^(2m-2) u / sqrt(c4), Simpson's rule
        const int n = 20000;
        const double h = kPi / n;
        double s = 0;
        for (int k = 0; k <= n; ++k) {
            const double u = -kPi / 2 + k * h;
            const double f = std::pow(std::cos(u), 2 * shp - 2);
            s += (k == 0 || k == n ? 1 : (k % 2 ? 4 : 2)) * f;
        }
        return c1 * c3 / std::sqrt(c4) * s * h / 3;
    }
    }
}

// One reflection at 2-theta tth with FWHM H (degrees) and shape value shp.
void onepeak(int shape, double tth, double H, double shp)
{
    pfx::resetphase(1, shape);
    pfx::setgrid(10.0, 0.01, 4001);
    pfx::setrefls(1, 1);
    pfx::putrefl(1, 1, tth, 1.0, 5.0);
    auto& rec = phasesets.phrecord[1];
    if (shape == profiletype::lorentzian) {
        rec[phrec::v] = H * std::cos(tth * kPi / 360); // H = w tan + v / cos
    } else {
        rec[phrec::w] = H * H;
    }
    rec[phrec::m0] = shp;
    phasesets.mixmin[1] = shape == profiletype::pearson7 ? 0.6 : 0.0;
    phasesets.mixmax[1] = shape == profiletype::pearson7 ? 20.0 : 1.0;
    printlevel = 1;
}

TEST(Reflint, StoredConstantsGiveAUnitAreaForEveryShape)
{
    for (int shape : kShapes) {
        std::vector<double> shapes = {0.0};
        if (shape == profiletype::pearson7) shapes = {1.0, 1.5, 2.0, 4.0, 7.5, 10.0};
        if (shape == profiletype::pseudovoigt) shapes = {0.0, 0.3, 0.5, 1.0};
        for (double shp : shapes)
            for (double H : {0.01, 0.1, 0.35, 1.0}) {
                onepeak(shape, 30.0, H, shp);
                runrefl(1, shape);
                EXPECT_NEAR(storedarea(shape, shp), 1.0, 1e-4) << pfx::shapename(shape) << " H " << H << " m/eta " << shp;
                if (shape == profiletype::pearson7) {
                    EXPECT_NEAR(phkl(1, 1, 1), std::exp(std::lgamma(shp) - std::lgamma(shp - 0.5)), 1e-12);
                }
            }
    }
}

// Fills the observed counts from the engine's calculated pattern of the
// current |F|: y := bkg + Scale x profile (with an optional true |F| set).
void calcnet(int p, int shape)
{
    pfx::profile(p, shape);
    const double s = phasesets.phrecord[p][phrec::scale];
    for (int j = 1; j <= patarrays.npts; ++j) patarrays.yc[j] = s * phprofile(j, p);
}

TEST(Reflint, IsolatedPeakGivesItsOwnContributionsAndRFZero)
{
    for (int shape : kShapes) {
        onepeak(shape, 40.0, 0.2, shape == profiletype::pearson7 ? 1.8 : 0.4);
        phasesets.phrecord[1][phrec::asym] = shape == profiletype::pearson7 ? 0.05 : 0.01;
        phasesets.phrecord[1][phrec::scale] = 3.5;
        setfc(1, 1, 1) = 12.0;
        setfc(1, 4, 1) = 2.5; // Lp
        ihkl(1, 4, 1) = 6;
        calcnet(1, shape);
        double own = 0;
        for (int j = 1; j <= patarrays.npts; ++j) {
            patarrays.bkg[j] = 50.0;
            patarrays.y[j] = 50.0 + patarrays.yc[j];
            own += patarrays.yc[j];
        }
        fobs.data.assign(fobs.data.size(), 0.0);
        runrefl(1, shape);
        EXPECT_NEAR(fobs(1, 3, 1), own, 1e-6 * own) << pfx::shapename(shape);
        EXPECT_NEAR(fobs(1, 1, 1), 12.0, 1e-9) << pfx::shapename(shape);
        EXPECT_NEAR(rfphase.rf1[1], 0.0, 1e-9);
    }
}

TEST(Reflint, LeBailIterationFindsTheRatioOfTwoOverlappingPeaks)
{
    for (int shape : kShapes) {
        onepeak(shape, 40.0, 0.2, shape == profiletype::pearson7 ? 1.5 : 0.5);
        pfx::setrefls(1, 2);
        pfx::putrefl(1, 1, 40.0, std::sqrt(3.0), 8.0);
        pfx::putrefl(1, 2, 40.2, 1.0, 8.0); // one FWHM apart
        calcnet(1, shape);
        for (int j = 1; j <= patarrays.npts; ++j) {
            patarrays.bkg[j] = 10.0;
            patarrays.y[j] = 10.0 + patarrays.yc[j];
        }
        setfc(1, 1, 1) = setfc(2, 1, 1) = 1.0;
        for (int it = 0; it < 20; ++it) {
            calcnet(1, shape);
            runrefl(1, shape);
            for (int i = 1; i <= 2; ++i) setfc(i, 1, 1) = fobs(i, 1, 1);
        }
        const double ratio = setfc(1, 1, 1) * setfc(1, 1, 1) / (setfc(2, 1, 1) * setfc(2, 1, 1));
        EXPECT_NEAR(ratio, 3.0, 0.03) << pfx::shapename(shape);
    }
}

TEST(Reflint, EdgeCasesOfThePartition)
{
    const double kG0 = std::sqrt(2.7725887 / kPi);
    for (int shape : kShapes) {
        // 1. outside the range: Iobs 0, |Fo| 0, constants stored
        onepeak(shape, 80.0, 0.2, shape == profiletype::pearson7 ? 2.0 : 0.5);
        calcnet(1, shape);
        for (int j = 1; j <= patarrays.npts; ++j) patarrays.y[j] = patarrays.yc[j] = 5.0;
        setfc(1, 2, 1) = 60.0; // the pattern ends at 50
        runrefl(1, shape);
        EXPECT_EQ(fobs(1, 3, 1), 0.0) << pfx::shapename(shape);
        EXPECT_EQ(fobs(1, 1, 1), 0.0);
        EXPECT_GT(phkl(1, shape == profiletype::lorentzian ? 3 : 1, 1), 0.0);

        // 2. w = v = u = 0: H = 0.01 degrees
        onepeak(shape, 30.0, 0.0, shape == profiletype::pearson7 ? 2.0 : 0.5);
        runrefl(1, shape);
        if (shape == profiletype::lorentzian)
            EXPECT_NEAR(phkl(1, 3, 1), 2.0 / kPi / 0.01, 1e-9);
        else if (shape == profiletype::pearson7)
            EXPECT_NEAR(phkl(1, 4, 1), 4 * (std::exp2(0.5) - 1) / 1e-4, 1e-6);
        else
            EXPECT_NEAR(phkl(1, 1, 1), kG0 / 0.01, 1e-9);

        // 3. two wavelengths: fobs 2 and 4, phkl of the second component
        onepeak(shape, 30.0, 0.1, shape == profiletype::pearson7 ? 2.0 : 0.5);
        phasesets.phrecord[1][phrec::u] = 0.05; // the width depends on the angle
        wavecount.count = 2;
        wavecount.ratio = 0.5;
        setfc(1, 5, 1) = 30.08;
        calcnet(1, shape);
        for (int j = 1; j <= patarrays.npts; ++j) {
            patarrays.bkg[j] = 0.0;
            patarrays.y[j] = patarrays.yc[j];
        }
        runrefl(1, shape);
        EXPECT_GT(fobs(1, 2, 1), 0.0) << pfx::shapename(shape);
        EXPECT_GT(fobs(1, 4, 1), 0.0);
        EXPECT_NEAR(fobs(1, 4, 1) / fobs(1, 3, 1), 0.5, 0.05);
        const double t2 = std::tan(30.08 * kPi / 360);
        const double H2 = shape == profiletype::lorentzian
                              ? std::pow(0.1 * std::cos(30.0 * kPi / 360) / std::cos(30.08 * kPi / 360), 2)
                              : 0.01 + 0.05 * t2 * t2;
        if (shape == profiletype::lorentzian)
            EXPECT_NEAR(phkl(1, 4, 1), 4.0 / H2, 1e-9);
        else if (shape == profiletype::pearson7)
            EXPECT_NEAR(phkl(1, 4, 1), 4 * (std::exp2(0.5) - 1) / H2, 1e-9);
        else
            EXPECT_NEAR(phkl(1, 2, 1), 2.7725887 / H2, 1e-9);

        // 4. points below the background or without calculated net add nothing
        onepeak(shape, 30.0, 0.2, shape == profiletype::pearson7 ? 2.0 : 0.5);
        calcnet(1, shape);
        double kept = 0;
        for (int j = 1; j <= patarrays.npts; ++j) {
            patarrays.bkg[j] = 10.0;
            patarrays.y[j] = 10.0 + patarrays.yc[j];
            if (patarrays.tthcorr[j] < 29.9) patarrays.y[j] = 9.0; // below the background
            else if (patarrays.tthcorr[j] > 30.1) patarrays.yc[j] = 0.0;
            else kept += patarrays.yc[j];
        }
        runrefl(1, shape);
        EXPECT_NEAR(fobs(1, 3, 1), kept, 1e-6 * kept) << pfx::shapename(shape);
    }
}

TEST(Reflint, PhaseprofilesShiftsTheLimitsOnlyWhileItRuns)
{
    onepeak(profiletype::gaussian, 30.0, 0.2, 0.0);
    pfx::setzero(0.05);
    calcnet(1, profiletype::gaussian);
    for (int j = 1; j <= patarrays.npts; ++j) {
        patarrays.bkg[j] = 0.0;
        patarrays.y[j] = patarrays.yc[j];
    }
    phaseon = {};
    phaseon[1] = 1;
    fobs(1, 5, 1) = 7.0;
    const double tmin = patarrays.tthmin, tmax = patarrays.tthmax;
    phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
    EXPECT_EQ(patarrays.tthmin, tmin);
    EXPECT_EQ(patarrays.tthmax, tmax);
    EXPECT_EQ(fobs(1, 5, 1), 0.0);
    EXPECT_NEAR(fobs(1, 1, 1), 1.0, 1e-9);

    phaseon[1] = 0; // a phase that is off is not touched
    fobs(1, 5, 1) = 7.0;
    phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
    EXPECT_EQ(fobs(1, 5, 1), 7.0);
}

// Peak windows: a Gaussian whose window half-width is factor x s x H holds
// erf(2 sqrt(ln 2) factor s) of its area.
TEST(Peakwindows, FactorsWidenAndNarrowWithinTheirLimits)
{
    const double s95 = 1.3859038 / (2 * std::sqrt(std::log(2.0)) * 4.0); // erf(1.3859) = 0.95 at factor 4
    struct Case {
        const char* what;
        double factor, winscale, tth, H;
        int passes;
        double expect;
    };
    const Case cases[] = {
        {"95 % at factor 4 widens to 9", 4.0, s95, 30.0, 0.3, 1, 9.0},
        {"then 99.995 % narrows to 8", 4.0, s95, 30.0, 0.3, 2, 8.0},
        {"factor 2 above 99.99 % stays 2", 2.0, 1.0, 30.0, 0.1, 1, 2.0},
        {"less than 99.5 % near 20 gives 20", 19.0, 0.02, 30.0, 0.3, 1, 20.0},
        {"a window outside the pattern keeps its factor", 4.0, 1.0, 70.0, 0.3, 3, 4.0},
    };
    for (const Case& c : cases) {
        onepeak(profiletype::gaussian, 30.0, c.H, 0.0);
        pfx::setgrid(29.5, 0.0001, 10001);
        pfx::setrefls(1, 1);
        pfx::putrefl(1, 1, c.tth, 1.0, c.factor, c.winscale);
        phaseon = {};
        phaseon[1] = 1;
        peakwindows(1, c.passes, -1, ihkl, phkl, setfc, setfc1);
        EXPECT_NEAR(phkl(1, 5, 1), c.expect, 0.01) << c.what;
        EXPECT_NEAR(phkl(1, 1, 1), std::sqrt(2.7725887 / kPi) / c.H, 1e-9) << c.what;
    }
}

TEST(Peakwindows, AWindowOfManyThousandPointsIntegratesItsWholeArea)
{
    // 8000 points inside the window (fine synchrotron steps): a Lorentzian of
    // FWHM 0.3 with a half-width of 2 degrees holds (2/pi) atan(40/3) of its
    // area, 95.2 %, and the factor grows by exactly the missing percentage.
    onepeak(profiletype::lorentzian, 30.0, 0.3, 0.0);
    pfx::setgrid(27.0, 0.0005, 10001);
    pfx::setrefls(1, 1);
    const double factor = 2.0 / 0.3;
    pfx::putrefl(1, 1, 30.0, 1.0, factor, 1.0);
    phasesets.phrecord[1][phrec::v] = 0.3 * std::cos(30.0 * kPi / 360);
    phaseon = {};
    phaseon[1] = 1;
    double direct = 0;
    int inside = 0;
    {
        const double H = 0.3, c3 = 2 / kPi / H, c4 = 4 / (H * H);
        double prev = -1;
        for (int j = 1; j <= patarrays.npts; ++j) {
            const double d = patarrays.tthcorr[j] - 30.0;
            if (std::fabs(d) > 2.0 + 1e-9) continue;
            ++inside;
            const double v = c3 / (1 + c4 * d * d);
            if (prev >= 0) direct += 0.0005 / 2 * (prev + v);
            prev = v;
        }
    }
    ASSERT_GT(inside, 8000);
    peakwindows(1, 1, -1, ihkl, phkl, setfc, setfc1);
    EXPECT_NEAR(phkl(1, 5, 1), factor + 100.0 - 100.0 * direct, 1e-6);
    EXPECT_NEAR(direct, 2 / kPi * std::atan(40.0 / 3.0), 1e-5);
}

} // namespace
