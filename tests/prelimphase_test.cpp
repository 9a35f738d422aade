// The phase chains of the data step, the reference ranges and the single
// peaks over quartz stored as the phase reader leaves it: stored amplitudes
// for intensity model 2, a phase without atoms, the roughness switch, the
// columns prelimphase clears and keeps, and the fill values.
#include <gtest/gtest.h>

#include "bkghelp.hpp"
#include "datahelp.hpp"
#include "phasehelp.hpp"

#include <cmath>
#include <vector>

#include "base/cmdfile.hpp"
#include "app/workflow.hpp"
#include "prelim/prelimstore.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "datain/reflgen.hpp"
#include "records/workarrays.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/phasechain.hpp"
#include "prelim/singlepeak.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"

namespace {

using namespace datahelp;
using namespace phasehelp;

class Phasechains : public StepFixture {
protected:
    void SetUp() override
    {
        StepFixture::SetUp();
        quartzcorundum(1);
        tthrange.min = 10;
        tthrange.max = 80;
        tthrange.step = 0.02;
        int overflow = 0, status = 0;
        genrefl(overflow, status);
        std::vector<double> col1(kMaxReflRows, 0.0), col2(2 * std::size_t(kMaxReflRows), 1.0);
        for (int i = 1; i <= reftable.rows; ++i) reftable.at(i, 13) = 5.0; // the data step's fill value
        wrrefl(col1, col2);
        nphasework.nphase = 1;
        getcells();
        getsymm();
        getcontents();
        getcoords();
        nphasework.maxrefl = phasefiles.nrefl[1];
        allocreflarrays(nphasework.maxrefl, 1, 1);
        getreflarr(ihkl, phkl, setfc, setfc1);
        n = nphasework.nrefl[1];
    }
    void TearDown() override
    {
        freereflarrays();
        phasesets.intmodel[1] = 0;
        StepFixture::TearDown();
    }
    // Column c of setfc1 (or setfc when which is 0) set to v for every reflection.
    void fill(int which, int c, double v)
    {
        for (int j = 1; j <= n; ++j) (which == 0 ? setfc : setfc1)(j, c, 1) = v;
    }
    int n = 0;
};

} // namespace

TEST_F(Phasechains, IntensitySourceAndClearedColumns)
{
    ASSERT_GT(n, 5);
    enum Chain { data, ranges, peaks };
    struct Row {
        const char* name;
        Chain chain;
        int model, atoms; // atoms: -1 as loaded, 0 none
        double col1;      // expected |F| column: -1 the structure factors, else the value
        double col45;     // expected setfc1 columns 4, 5 of a phase given 7.0 there; -1 not checked
        double fill;
    };
    const Row rows[] = {
        {"data step, stored amplitudes", data, 2, -1, 3.5, 0.0, 5.0},
        {"ranges, stored amplitudes", ranges, 2, -1, 3.5, 0.0, 4.0},
        {"single peaks, stored amplitudes", peaks, 2, -1, 3.5, 0.0, 0.0},
        {"data step, no atoms", data, 0, 0, 9.0, 7.0, 5.0},
        {"ranges, structure factors", ranges, 0, -1, 9.0, 0.0, 4.0},
        {"data step, structure factors", data, 0, -1, -1, -1, 5.0},
    };
    const int loaded = phatomcount[1];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        phasesets.intmodel[1] = r.model;
        phatomcount[1] = r.atoms < 0 ? loaded : r.atoms;
        for (int j = 1; j <= n; ++j) storedfobs(1, j) = 3.5;
        // the range chain finds the reference value already in column 1
        fill(0, 1, r.chain == ranges && r.model == 2 ? 3.5 : 9.0);
        fill(1, 4, 7.0);
        fill(1, 5, 7.0);
        if (r.chain == ranges)
            prelimphase(1, ihkl, phkl, setfc, setfc1, r.fill);
        else
            phasechain(1, ihkl, phkl, setfc, setfc1, r.fill);
        for (int j = 1; j <= n; ++j) {
            if (r.col1 >= 0) {
                EXPECT_EQ(setfc(j, 1, 1), r.col1) << j;
            } else {
                EXPECT_NE(setfc(j, 1, 1), 9.0) << j;
            }
            if (r.col45 >= 0) {
                EXPECT_EQ(setfc1(j, 4, 1), r.col45) << j;
                EXPECT_EQ(setfc1(j, 5, 1), r.col45) << j;
            }
            EXPECT_EQ(phkl(j, 5, 1), r.fill) << j;
            EXPECT_GE(setfc(j, 7, 1), 1.0);
        }
    }
    phatomcount[1] = loaded;
}

TEST_F(Phasechains, RoughnessOnlyWhenSwitchedOn)
{
    globpars[globslot::abs1] = 0.3;
    globpars[globslot::abs2] = 0.2;
    for (int sw : {0, 1}) {
        SCOPED_TRACE(sw);
        datasettings.absorb = sw;
        fill(1, 14, 7.0);
        phasechain(1, ihkl, phkl, setfc, setfc1, 5.0);
        int changed = 0;
        for (int j = 1; j <= n; ++j) changed += setfc1(j, 14, 1) != 1.0;
        if (sw == 0) {
            EXPECT_EQ(changed, 0);
        } else {
            EXPECT_GT(changed, 0);
        }
    }
    datasettings.absorb = 0;
    globpars[globslot::abs1] = globpars[globslot::abs2] = 0.0;
}

TEST_F(Phasechains, SinglePeakStepAfterARestartRequestTakesOnlyStoredAmplitudes)
{
    // a small working pattern and a window for the plot intervals
    patarrays.npts = prelimcopy.npts = 3;
    for (int i = 1; i <= 3; ++i) {
        prelimcopy.tth[i] = 20 + i;
        prelimcopy.counts[i] = 10;
    }
    prelimtable.col[1][rangecol::ptfirst] = 1;
    prelimtable.col[1][rangecol::ptlast] = 3;
    struct Row {
        int restart, model;
        bool chained;
    };
    const Row rows[] = {{0, 0, true}, {1, 0, false}, {1, 2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.restart) + " " + std::to_string(r.model));
        runflags.restart = r.restart;
        phasesets.intmodel[1] = r.model;
        int status = -5;
        singlepeakstep(ihkl, phkl, setfc, setfc1, status);
        EXPECT_EQ(status, 0);
        // the chain of the single peaks fills phkl column 5 with 0.0; the
        // stored list carries the data step's 5.0
        EXPECT_EQ(phkl(1, 5, 1), r.chained ? 0.0 : 5.0);
        EXPECT_EQ(reftable.rows, n);
    }
    runflags.restart = 0;
}

TEST_F(Phasechains, OrientationFactorsOfAPhaseWithAPlane)
{
    // Quartz with the plane 0 0 1 at G = 0.8: every image of a 0 0 l
    // reflection is parallel or antiparallel to the plane normal (G^-3),
    // every image of an h k 0 reflection perpendicular to it (G^1.5).
    // Without planes the factor column stays 1.
    struct Case {
        int planes;
        double G;
    };
    for (const Case c : {Case{0, 1.0}, Case{1, 0.8}}) {
        SCOPED_TRACE(c.planes);
        phasesets.npoplanes[1] = c.planes;
        phasesets.poplane[1] = {};
        phasesets.poplane[1][1] = {0, 0, 0, double(c.planes)};
        phasesets.po[1] = {0, c.G, 1.0, 1.0, 0, 0};
        fill(1, 1, 7.0);
        phasechain(1, ihkl, phkl, setfc, setfc1, 5.0);
        int axial = 0, basal = 0;
        for (int j = 1; j <= n; ++j) {
            const bool onl = ihkl(j, 1, 1) == 0 && ihkl(j, 2, 1) == 0;
            const bool inplane = ihkl(j, 3, 1) == 0;
            double want = 1.0;
            if (c.planes > 0 && onl) want = std::pow(c.G, -3.0);
            else if (c.planes > 0 && inplane) want = std::pow(c.G, 1.5);
            else if (c.planes > 0) continue;
            axial += onl;
            basal += inplane;
            EXPECT_NEAR(setfc1(j, 1, 1), want, 1e-12)
                << ihkl(j, 1, 1) << " " << ihkl(j, 2, 1) << " " << ihkl(j, 3, 1);
        }
        EXPECT_GT(axial, 0);
        EXPECT_GT(basal, 0);
    }
    phasesets.npoplanes[1] = 0;
    phasesets.poplane[1] = {};
    phasesets.po[1] = {0, 1.0, 1.0, 1.0, 0, 0};
}

TEST_F(Phasechains, BackgroundModelOfAOnePhasePattern)
{
    // Quartz's reflections stored in list 6 as the data step leaves them;
    // a noise-free pattern of Gaussian peaks (FWHM 0.1 degree) at them over
    // a known fourth-degree background. Farther than 5 FWHM from every
    // reflection the modelled background is within 5 % of the truth, for
    // the polynomial and the Chebyshev model.
    phasechain(1, ihkl, phkl, setfc, setfc1, 5.0);
    nphasework.maxrefl = n; // the leading dimension stored with the list
    putreflarr(ihkl, phkl, setfc, setfc1);
    phasesets.phrecord[1][phrec::w] = 0.01;
    auto truth = [](double t) {
        const double u = (t - 45.0) / 35.0;
        return 180.0 + 40.0 * u - 30.0 * u * u + 10.0 * u * u * u + 20.0 * u * u * u * u;
    };
    std::vector<double> peaks;
    for (int j = 1; j <= n; ++j) peaks.push_back(setfc(j, 2, 1));
    // 10 to 79 degrees: the last point lies clear of the reflections near 80
    const int npts = 3451;
    for (int model : {bkgcode::polynomial, bkgcode::chebyshev}) {
        SCOPED_TRACE(model);
        patarrays = PatArrays{};
        patarrays.npts = npts;
        patarrays.tthmin = 10.0;
        patarrays.tthmax = 79.0;
        patarrays.step = 0.02;
        prelimcopy.npts = npts;
        for (int i = 1; i <= npts; ++i) {
            const double t = 10.0 + 0.02 * (i - 1);
            double y = truth(t);
            for (double p : peaks) y += 1000.0 * std::exp(-4 * std::log(2.0) * std::pow((t - p) / 0.1, 2));
            prelimcopy.tth[std::size_t(i)] = t;
            prelimcopy.counts[std::size_t(i)] = y;
            prelimcopy.weight[std::size_t(i)] = 1.0;
            patarrays.ptfactor[i] = 1.0;
        }
        for (int g = 1; g <= 39; ++g) globpars[std::size_t(g)] = 0.0;
        bkgmode = Bkgmode{};
        bkgmode.code = model;
        bkgpoints.count = 0;
        int status = 0;
        bkgmodel(0, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(reftable.rows, n);
        ASSERT_NO_FATAL_FAILURE(bkghelp::nearthetruth(truth, peaks, 0.5, npts, 1000));
    }
    bkgmode = Bkgmode{};
    prelimcopy.npts = 0;
}
