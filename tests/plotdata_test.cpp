// Plot data: the curves, the zoom levels, the widths and mixing values of
// every reflection and the sorted all-phase reflection table.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unistd.h>

#include "records/pattern.hpp"
#include "engine/fixedbkg.hpp"
#include "plot/patplot.hpp"
#include "records/background.hpp"
#include "profile_fixture.hpp"
#include "prelim/plotdata.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "stophelp.hpp"

namespace {

// Two phases: phase 1 with reflections at 50 and 30 degrees, phase 2 with
// one at 40 degrees (|F| 0).
void twophases(int waves)
{
    // The reflections of phase 1 are entered in falling order of angle, so the sorted table cannot
    // come out right by accident. The grid runs from 20 to 20 + 800 x 0.05 = 60 degrees and covers
    // them all.
    pfx::resetphase(1, profiletype::pseudovoigt);
    phasesets.profiletype[2] = profiletype::gaussian;
    wavecount.count = waves;
    wavecount.ratio = 0.5;
    pfx::setgrid(20.0, 0.05, 801, 0.01);
    pfx::setrefls(1, 2, 2);
    nphasework.nrefl[2] = 1;
    pfx::putrefl(1, 1, 50.0, 3.0);
    pfx::putrefl(1, 2, 30.0, 2.0);
    pfx::putrefl(2, 1, 40.0, 0.0);
    // The values of the two wavelengths differ, with 10 against 9 in columns 4 and 6, the second
    // angle 0.1 degrees higher and fobs 2 against 1, so a mix-up of the two shows in the table.
    for (int p = 1; p <= 2; ++p)
        for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
            ihkl(i, 1, p) = i;
            ihkl(i, 2, p) = p;
            ihkl(i, 3, p) = 3;
            ihkl(i, 4, p) = 4;
            setfc(i, 4, p) = 10.0;
            setfc(i, 5, p) = setfc(i, 2, p) + 0.1;
            setfc(i, 6, p) = 9.0;
            setfc(i, 7, p) = 1.5;
            fobs(i, 1, p) = 2.0;
            fobs(i, 2, p) = 1.0;
        }
    // Counts and curves have different offsets, 100 + j and 200 + j, so a test can tell which of
    // the two was copied.
    for (int j = 1; j <= patarrays.npts; ++j) {
        patarrays.y[j] = 100 + j;
        patarrays.yc[j] = 5.0 * j;
        patarrays.bkg[j] = 50.0;
        patarrays.fixbkg[j] = 7.0;
        rawcounts[j] = 200 + j;
    }
    bkgmode.code = bkgcode::polynomial;
}

TEST(Plotdata, ReflectionTableRowsForOneAndTwoWavelengths)
{
    // A wavelength count of 0 gives one row per reflection, like a single wavelength; 2 gives a
    // pair, so the three reflections make 3 or 6 rows.
    for (int waves : {0, 2}) {
        twophases(waves);
        plotdata(1.0, ihkl, setfc, setfc1, fobs);
        ASSERT_EQ(reftable.rows, waves ? 6 : 3);
        for (int r = 2; r <= reftable.rows; ++r) EXPECT_LE(reftable(r - 1, 12), reftable(r, 12));
        // first row: phase 1 reflection 2 at 30 degrees
        EXPECT_EQ(reftable(1, 12), 30.0);
        EXPECT_EQ(reftable(1, 1), 2.0);
        EXPECT_EQ(reftable(1, 4), 1.0);
        EXPECT_EQ(reftable(1, 6), 4.0);
        // With |F| = 2, 4 in ihkl column 4 and 10 in setfc column 4, the intensity is 2 x 2 x 4 x
        // 10 = 160.
        EXPECT_EQ(reftable(1, 7), 4.0 * 4.0 * 10.0);
        EXPECT_EQ(reftable(1, 8), 2.0);
        EXPECT_EQ(reftable(1, 9), 4.0 * 10.0);
        EXPECT_EQ(reftable(1, 10), 4.0 * 10.0);
        EXPECT_EQ(reftable(1, 11), 1.5);
        EXPECT_EQ(reftable(1, 13), reflwidths.fwhm[1][2]);
        // Sorted, the six rows stand at 30, 30.1, 40, 40.1, 50 and 50.1 degrees, so row 2 is the
        // second line of the first reflection and row 4 that of the reflection of phase 2. Column
        // 7 holds a small negative number in such rows in place of an intensity. Column 9 uses the
        // second fobs: 1 x 9, against 2 x 2 x 10 in row 1.
        if (waves == 2) {
            EXPECT_NEAR(reftable(2, 12), 30.1, 1e-12);
            EXPECT_EQ(reftable(2, 4), 1.0);
            EXPECT_EQ(reftable(2, 8), 2.0);
            EXPECT_EQ(reftable(2, 7), -1e-8);
            EXPECT_EQ(reftable(2, 9), 1.0 * 9.0);
            EXPECT_EQ(reftable(2, 10), 4.0 * 9.0);
            // |F| = 0 still gives a negative second row
            EXPECT_EQ(reftable(4, 4), 2.0);
            EXPECT_EQ(reftable(4, 8), 0.0);
            // The sign tells a second-wavelength row from a first one, so it has to be there even
            // when the reflection has no intensity; a plain zero could not carry it.
            EXPECT_LT(reftable(4, 7), 0.0);
        }
        EXPECT_EQ(plotready, 1);
    }
}

TEST(Plotdata, WidthsAndMixingValues)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        int shape;
        double m0, m1, mixmin, mixmax, tth, mix;
    };
    // The mixing value is held between mixmin and mixmax. Pearson VII adds m1 divided by two-theta
    // in radians: 1 + 0.5 / (pi/2) = 1.318 stays inside, 1 - 0.5 / 0.698 = 0.284 is raised to 1,
    // and 12 is cut to 10. Gaussian and Lorentzian ignore m0 and m1 and give 0 and 1.
    const Case cases[] = {
        {"pseudo-Voigt above 1 at 90 degrees", profiletype::pseudovoigt, 0.7, 0.5, 0, 1, 90.0, 1.0},
        {"pseudo-Voigt below 0", profiletype::pseudovoigt, -0.2, 0.0, 0, 1, 40.0, 0.0},
        {"Pearson VII at its minimum", profiletype::pearson7, 1.0, -0.5, 1.0, 10.0, 40.0, 1.0},
        {"Pearson VII inside", profiletype::pearson7, 1.0, 0.5, 1.0, 10.0, 90.0, 1.0 + 0.5 / (pi / 2)},
        {"Pearson VII at its maximum", profiletype::pearson7, 12.0, 0.0, 1.0, 10.0, 90.0, 10.0},
        {"Gaussian", profiletype::gaussian, 0.7, 0.5, 0, 1, 90.0, 0.0},
        {"Lorentzian", profiletype::lorentzian, 0.7, 0.5, 0, 1, 90.0, 1.0},
    };
    for (const Case& c : cases) {
        twophases(0);
        phasesets.profiletype[1] = c.shape;
        auto& rec = phasesets.phrecord[1];
        rec[phrec::m0] = c.m0;
        rec[phrec::m1] = c.m1;
        rec[phrec::w] = 0.01;
        // At 90 degrees t = tan(45) = 1, and the sum is 0.02 - 0.05 + 0.01 = -0.02. The width is
        // the root of its absolute value, 0.1414, and not a NaN.
        rec[phrec::v] = -0.05; // u t^2 + v t + w < 0 at 90 degrees: |.|
        rec[phrec::u] = 0.02;
        phasesets.mixmin[1] = c.mixmin;
        phasesets.mixmax[1] = c.mixmax;
        // Set after twophases, which puts this reflection back at 50 degrees for each case.
        setfc(1, 2, 1) = c.tth;
        plotdata(1.0, ihkl, setfc, setfc1, fobs);
        // Dividing by 360 and not 180 turns two-theta in degrees into theta in radians.
        const double t = std::tan(c.tth * pi / 360);
        EXPECT_NEAR(reflwidths.mix[1][1], c.mix, 1e-12) << c.what;
        EXPECT_EQ(reflwidths.tth[1][1], c.tth);
        EXPECT_NEAR(reflwidths.fwhm[1][1], std::sqrt(std::fabs(0.02 * t * t - 0.05 * t + 0.01)), 1e-12) << c.what;
    }
}

TEST(Plotdata, CurvesAndZoomLevels)
{
    for (int code : {bkgcode::polynomial, bkgcode::points, bkgcode::chebyshev, bkgcode::polypoints}) {
        twophases(0);
        bkgmode.code = code;
        // With these two background codes the fixed part has been taken off the counts, so the
        // plot must show the raw counts (200 + j) and add the fixed part back to the background:
        // 50 + 7 = 57.
        const bool fixed = code == bkgcode::points || code == bkgcode::polypoints;
        plotdata(0.75, ihkl, setfc, setfc1, fobs);
        EXPECT_EQ(obspattern.npts, 801);
        EXPECT_EQ(obspattern.first, 1);
        EXPECT_EQ(obspattern.last, 801);
        for (int j : {1, 400, 801}) {
            EXPECT_EQ(obspattern.at(j, 1), patarrays.tth[j]);
            EXPECT_EQ(obspattern.at(j, 7), patarrays.tthcorr[j]);
            EXPECT_EQ(obspattern.at(j, 2), fixed ? 200.0 + j : 100.0 + j) << code;
            EXPECT_EQ(obspattern.at(j, 3), 5.0 * j);
            EXPECT_EQ(obspattern.at(j, 8), 50.0);
            EXPECT_EQ(plotbkg.col[1][j], fixed ? 57.0 : 50.0) << code;
        }
        // All ten levels start as the whole pattern with the factor passed in, so a level not yet
        // zoomed is still a valid range. Their limits are the corrected angles, not the ones in
        // column 1.
        for (int k = 1; k <= 10; ++k) {
            EXPECT_EQ(zoomlevels.level[k].first, 1);
            EXPECT_EQ(zoomlevels.level[k].last, 801);
            EXPECT_EQ(zoomlevels.level[k].tthmin, patarrays.tthcorr[1]);
            EXPECT_EQ(zoomlevels.level[k].tthmax, patarrays.tthcorr[801]);
            EXPECT_EQ(zoomlevels.level[k].factor, 0.75);
        }
        EXPECT_EQ(zoomlevels.current, 1);
    }
}

TEST(PlotdataDeathTest, FixedCapacitiesEndTheRun)
{
    // In this style the child process starts the test program afresh, so tables filled by earlier
    // tests do not reach it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        asmain([&] {
            // EXPECT_EXIT matches its pattern against standard error only, so standard output is
            // sent there for the message to be seen.
            dup2(2, 1);
            twophases(2);
            pfx::setrefls(1, 10001, 1); // 20002 rows with two wavelengths
            for (int i = 1; i <= 10001; ++i) pfx::putrefl(1, i, 30.0);
            // One phase alone goes over the limit here, so the run ends in fwhmmix, while the
            // widths are being worked out.
            nphasework.nrefl[1] = 10001;
            reflwidths = {};
            plotdata(1.0, ihkl, setfc, setfc1, fobs);
        }),
        testing::ExitedWithCode(1), "OVERFLOW in fwhmmix");
    EXPECT_EXIT(
        asmain([&] {
            dup2(2, 1);
            twophases(2);
            // Five phases of 2600 reflections give 5 x 2600 x 2 = 26000 rows. No single phase is
            // large enough to stop fwhmmix, so it is the total in plotdata that ends the run.
            pfx::setrefls(1, 2600, 5);
            for (int p = 1; p <= 5; ++p) {
                nphasework.nrefl[p] = 2600;
                for (int i = 1; i <= 2600; ++i) pfx::putrefl(p, i, 30.0);
            }
            plotdata(1.0, ihkl, setfc, setfc1, fobs);
        }),
        testing::ExitedWithCode(1), "OVERFLOW in plotdata");
}

} // namespace
