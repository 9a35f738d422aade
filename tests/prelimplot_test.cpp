// The plot tables of a range of the preliminary fit, as the plot reads
// them: calculated counts without background beside the background curve,
// the sticks' heights in column 7 and one interval of the given scale; drawn,
// they give the same picture as the tables of the refinement's plot data.

#include "guiharness.hpp"
#include "plotfixture.hpp"

#include "records/workarrays.hpp"
#include "prelim/prelimdriver.hpp"
#include "prelim/plotdata.hpp"
#include "records/rietwords.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using windowhelp::px;

// Two phases of three reflections each over 600 points from 20 degrees,
// two wavelengths, a polynomial background.
class Prelimplot : public ::testing::Test {
protected:
    // With the 0.02 degree step used below, 600 points run from 20.0 to 20 + 599 x 0.02 = 31.98
    // degrees, so the highest reflection, 31.0, and its partner at 31.07 both lie inside the
    // pattern.
    static constexpr int kN = 600, kRefl = 3;
    void SetUp() override
    {
        guiharness::openmain();
        plotfixture::fill();
        fontcell.height = 15.0;
        bkgmode.code = bkgcode::polynomial;
        nphasework = NPhaseWork{};
        nphasework.nphase = 2;
        nphasework.maxrefl = kRefl;
        allocreflarrays(kRefl, 2, kN);
        // Row 0 and column 0 are padding, so phase p and reflection j index these tables from 1
        // like the program's own arrays.
        const double at[3][4] = {{0, 0, 0, 0}, {0, 24.0, 27.5, 31.0}, {0, 25.0, 29.0, 30.2}};
        const double F[3][4] = {{0, 0, 0, 0}, {0, 10.0, 30.0, 20.0}, {0, 40.0, 15.0, 25.0}};
        for (int p = 1; p <= 2; ++p) {
            nphasework.nrefl[std::size_t(p)] = kRefl;
            phaseon[std::size_t(p)] = 1;
            phasesets.profiletype[std::size_t(p)] = profiletype::gaussian;
            for (int j = 1; j <= kRefl; ++j) {
                for (int c = 1; c <= 3; ++c) ihkl(j, c, p) = j + c;
                ihkl(j, 4, p) = 2 * j;
                setfc(j, 1, p) = F[p][j];
                setfc(j, 2, p) = at[p][j];
                setfc(j, 4, p) = 1.0 / j;
                // The second wavelength's position, 0.07 degrees above the first in column 2.
                setfc(j, 5, p) = at[p][j] + 0.07;
                setfc(j, 6, p) = 1.0 / j;
            }
        }
        patarrays.npts = kN;
        patarrays.tthmin = 20.0;
        patarrays.tthmax = 20.0 + (kN - 1) * 0.02;
        for (int i = 1; i <= kN; ++i) {
            const auto u = std::size_t(i);
            const double t = 20.0 + (i - 1) * 0.02;
            patarrays.tth[u] = patarrays.tthcorr[u] = t;
            patarrays.bkg[u] = 80.0 + t;
            patarrays.yc[u] = 0.0;
            // Each peak's height is half the square of column 1: 0.5 x 30 x 30 = 450 at 27.5 for
            // phase 1 and 0.5 x 40 x 40 = 800 at 25.0 for phase 2. The sum holds peaks only; the
            // background stays apart in bkg.
            for (int p = 1; p <= 2; ++p)
                for (int j = 1; j <= kRefl; ++j)
                    patarrays.yc[u] += 0.5 * setfc(j, 1, p) * setfc(j, 1, p) * std::exp(-std::pow((t - at[p][j]) / 0.15, 2));
            // Observed peaks stand 8 % above the calculated ones, which keeps the difference curve
            // from being flat: it reaches about 64 counts at the 800 peak.
            patarrays.y[u] = patarrays.yc[u] * 1.08 + patarrays.bkg[u];
        }
        // Cleared so that the levels checked in the test come from prelimplot and not from an
        // earlier drawing.
        zoomlevels = Zoomlevels{};
    }
    void TearDown() override
    {
        freereflarrays();
        windowhelp::closewindow();
    }
    double draw() { return plotfixture::draw(20.0, 20.0 + (kN - 1) * 0.02); }
};

TEST_F(Prelimplot, TablesAsThePlotReadsThemAndTheSamePicture)
{
    prelimplot(1.0, ihkl, setfc);
    for (int i = 1; i <= kN; ++i) {
        const auto u = std::size_t(i);
        // Compares the sum of the two tables, since yc carries no background here.
        ASSERT_DOUBLE_EQ(obspattern.col[3][u] + plotbkg.col[1][u], patarrays.yc[u] + patarrays.bkg[u]) << i;
    }
    EXPECT_EQ(zoomlevels.current, 1);
    for (int k = 1; k <= Zoomlevels::kLevels; ++k) {
        EXPECT_EQ(zoomlevels.level[std::size_t(k)].first, 1);
        EXPECT_EQ(zoomlevels.level[std::size_t(k)].last, kN);
        EXPECT_EQ(zoomlevels.level[std::size_t(k)].factor, 1.0);
    }
    EXPECT_EQ(obspattern.first, 1);
    EXPECT_EQ(obspattern.last, kN);

    // With every curve off, no curve can cover the pixels probed at the stick tops.
    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 0;
    phaseswitch.profile = {};
    plotswitch.autoscale = 0;
    plotswitch.ymaxfixed = 900.0f;
    const double ymax = draw();
    // the strongest reflections: 27.5 of phase 1 and 25.0 of phase 2
    for (auto [p, t] : {std::pair{1, 27.5}, {2, 25.0}}) {
        int x = 0, y = 0;
        data2pix(t, ymax, x, y);
        // The strongest stick of each phase ends exactly at ymax, although |F| is 30 in one and 40
        // in the other: its colour, 29 or 30, is there and gone one pixel higher.
        EXPECT_EQ(px(x, y), 28 + p) << "phase " << p;
        EXPECT_NE(px(x, y - 1), 28 + p) << "phase " << p;
    }

    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 1;
    plotswitch.autoscale = 1;
    phaseswitch.profile[1] = phaseswitch.profile[2] = 1;
    prelimplot(1.0, ihkl, setfc);
    draw();
    // Taken before plotdata runs, because the next draw replaces this picture.
    const platform::Rgb fromprelim = guiharness::snap();
    plotdata(1.0, ihkl, setfc, setfc1, fobs);
    draw();
    EXPECT_TRUE(guiharness::snap().px == fromprelim.px) << "the same state drawn through the refinement's plot data";
}

} // namespace
