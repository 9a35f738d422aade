// The refinement driver on what the data step leaves: a two-phase pattern
// made by the program's own calculated pattern from known scales (with
// Poisson counts on a flat background) goes through the unattended data
// step, the loaders and selectors of the Rietveld step, the starting
// values, and rietrefine with doubles of the automatic strategies. The
// refined Scale x ZMV ratio must come back to the generating one.

#include "datahelp.hpp"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/workflow.hpp"
#include "datain/datastep.hpp"
#include "records/pattern.hpp"
#include "datain/reflgen.hpp"
#include "engine/calcpat.hpp"
#include "engine/lssolve.hpp"
#include "engine/lsstate.hpp"
#include "rietveld/rietrefine.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/reftable.hpp"
#include "records/results.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "tools/poisson.hpp"

namespace {

using namespace datahelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";

// Stage 1 refines the two scales and the background in every slot; the
// later stages have nothing to refine.
std::vector<int> stagesseen;
void scalesandbackground(int& kstage, int)
{
    stagesseen.push_back(kstage);
    for (int k = 1; k <= kCycleSlots; ++k) {
        for (int g = 1; g <= 4; ++g) globflags(k, g) = 0;
        for (int p = 1; p <= nphasework.nphase; ++p)
            for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
        if (kstage != 1) continue;
        for (int p = 1; p <= nphasework.nphase; ++p) refflags(k, parslot::scale, p) = 1;
        globflags(k, globgroup::bkg) = 1;
    }
}

class Harness : public StepFixture {
protected:
    fs::path back;
    void SetUp() override
    {
        StepFixture::SetUp();
        // the correlation file of the cycles goes to the current directory
        back = fs::current_path();
        fs::current_path(dir);
        stagesseen.clear();
        runflags = Runflags{};
        bkgmode = Bkgmode{};
        globpars = {};
        rietsvc = rietservices();
        rietsvc.autostrat4 = scalesandbackground;
    }
    void TearDown() override
    {
        recio::closeunit(kCorrUnit);
        lssol.corropen = false;
        fs::current_path(back);
        rietsvc = rietservices();
        freereflarrays();
        runflags = Runflags{};
        bkgmode = Bkgmode{};
        StepFixture::TearDown();
    }

    // The unattended data step on quartz and corundum with this pattern
    // file (counts ten to a record from lo to 80 degrees), on a new
    // structure file.
    void datastep(const fs::path& pattern, double lo)
    {
        freereflarrays();
        phasefiles = Phasefiles{};
        wavecount = WaveCount{};
        datasettings = DataSettings{};
        bkgmode = Bkgmode{};
        globpars = {};
        obspattern.npts = 0;
        openbsf();
        char range[64];
        std::snprintf(range, sizeof range, "rang %.2f 80 0.02", lo);
        datacommand({"patt " + pattern.string(), range, "wave 1.5406", "filetype 2", "reco 10",
                     "phas " + (kFixture / "quartz.pha").string(), "phas " + (kFixture / "corundum.pha").string()});
        int status = 0;
        dataroutine(status);
        ASSERT_EQ(status, 0) << takelisting();
    }

    static int timesstored(int k)
    {
        int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
        listinfo(k, count, first, last, hdrlen, length);
        return first == -1 ? -1 : count;
    }
};

TEST_F(Harness, DataStepListsRefineToTheGeneratingScales)
{
    // 1. The lists of the data step on the fixture pattern give the phases'
    //    profiles; scales near those of the fixture, then the second one
    //    halved, are the generating ones.
    ASSERT_NO_FATAL_FAILURE(datastep(kFixture / "qc.dat", 10.0));
    rietload();
    int spare = 0;
    startvalues(derglob, ihkl, phkl, setfc, setfc1, spare);
    const double gen[3] = {0, phasesets.phrecord[1][phrec::scale], 0.5 * phasesets.phrecord[2][phrec::scale]};
    ASSERT_GT(gen[1], 0);
    ASSERT_GT(gen[2], 0);
    phasesets.phrecord[1][phrec::scale] = gen[1];
    phasesets.phrecord[2][phrec::scale] = gen[2];
    for (int p = 1; p <= 2; ++p) profredo[p] = 1;
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
    const double genzmv[3] = {0, zmvtab.zmv[1], zmvtab.zmv[2]};
    const double lo = patarrays.tth[1];
    const int npts = patarrays.npts;
    std::mt19937_64 rng(1);
    std::string counts;
    double peak = 0;
    for (int i = 1; i <= npts; ++i) {
        double y = 50.0;
        for (int p = 1; p <= 2; ++p) y += phasesets.phrecord[p][phrec::scale] * phprofile(i, p);
        peak = std::max(peak, y);
        counts += std::to_string(cfzgen::poisson(y, rng)) + (i % 10 == 0 ? "\n" : " ");
    }
    ASSERT_GT(peak, 1000.0); // peaks well above the background
    const fs::path generated = file("generated.dat", counts + "\n");
    takelisting();

    // 2. The generated pattern through the data step and the loading of the
    //    Rietveld step, the starting values and the refinement.
    ASSERT_NO_FATAL_FAILURE(datastep(generated, lo));
    const int before[4] = {timesstored(1), timesstored(6), timesstored(13), timesstored(15)};
    rietload();
    ASSERT_EQ(nphasework.nphase, 2);
    ASSERT_EQ(patarrays.npts, npts);
    startvalues(derglob, ihkl, phkl, setfc, setfc1, spare);
    int status = 0;
    rietrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
    const std::string listing = takelisting();
    EXPECT_EQ(status, 1111);
    EXPECT_EQ(stagesseen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GT(cyclecount, 0);
    EXPECT_LT(cyclecount, kMaxCycles);
    const std::vector<Box> boxes = boxesof(listing);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().banner, "WARNING");
    EXPECT_TRUE(holds(boxes.back(), "Automatic Refinement completed. Convergence reached, GoF =")) << boxes.back().text;

    // 3. Scale x ZMV of quartz over that of corundum, against the generating
    //    ratio, within two e.s.d.s of the refined one.
    const double s1 = phasesets.phrecord[1][phrec::scale], s2 = phasesets.phrecord[2][phrec::scale];
    const double e1 = phpars.esd(parslot::scale, 1), e2 = phpars.esd(parslot::scale, 2);
    ASSERT_GT(e1, 0);
    ASSERT_GT(e2, 0);
    const double ratio = s1 * zmvtab.zmv[1] / (s2 * zmvtab.zmv[2]);
    const double want = gen[1] * genzmv[1] / (gen[2] * genzmv[2]);
    const double esd = ratio * std::hypot(e1 / s1, e2 / s2);
    EXPECT_LT(esd, 0.05 * ratio); // the fit determines the ratio
    EXPECT_NEAR(ratio, want, 2 * esd) << "scales " << s1 << " " << s2 << " e.s.d.s " << e1 << " " << e2;

    // 4. The refined state is stored: cells, reflections, phase data and
    //    atoms once more, and list 13 without the no-automatic flag.
    const int after[4] = {timesstored(1), timesstored(6), timesstored(13), timesstored(15)};
    const int lists[4] = {1, 6, 13, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(before[i], 0) << "list " << lists[i];
        EXPECT_GT(after[i], before[i]) << "list " << lists[i];
    }
    const std::vector<std::uint32_t> l13 = getlist(13);
    ASSERT_GT(l13.size(), 8u);
    EXPECT_EQ(static_cast<std::int32_t>(l13[7]), 0); // global word 8
    EXPECT_EQ(runflags.noauto, 0);
}

} // namespace
