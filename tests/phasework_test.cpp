// Reflection generation, the work-array loaders and the phase chain over
// phases stored in the binary structure file: quartz and corundum.
#include "datahelp.hpp"
#include "phasehelp.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "datain/datastep.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "records/workarrays.hpp"
#include "engine/calcpat.hpp"
#include "prelim/phasechain.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/patlists.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

#include <cmath>

namespace {

using namespace datahelp;
using namespace phasehelp;

// Stores both phases anew for each test and sets a range of 10 to 80 degrees in steps of 0.02,
// which makes 70 / 0.02 + 1 = 3501 points.
class Phasework : public StepFixture {
protected:
    void SetUp() override
    {
        StepFixture::SetUp();
        quartzcorundum(2);
        tthrange.min = 10;
        tthrange.max = 80;
        tthrange.step = 0.02;
    }
    void TearDown() override
    {
        // Runs after each test, also after those that do not call allocreflarrays, and before the
        // base class takes down its own state.
        freereflarrays();
        StepFixture::TearDown();
    }
    // The row of (h k l) of phase p (negative for a second-wavelength copy).
    static int findrow(int p, int h, int k, int l)
    {
        // Scans for exact indices, signs included, so the caller must give the form the generator
        // lists. A second-wavelength copy has -1 in i[5] and is matched as -p, so the two rows of
        // one reflection stay apart. Rows count from 1, and 0 means not found.
        for (int i = 1; i <= refltab.nrows; ++i) {
            const Reflrow& r = refltab.row(i);
            const int ph = r.i[5] == -1 ? -r.i[4] : r.i[4];
            if (ph == p && r.i[1] == h && r.i[2] == k && r.i[3] == l) return i;
        }
        return 0;
    }
};

TEST_F(Phasework, GenerationOfAllPhasesAndTheSecondWavelength)
{
    int overflow = 0, status = 0;
    genrefl(overflow, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(phasefiles.nrefl[1] + phasefiles.nrefl[2], refltab.nrows);
    EXPECT_EQ(reftable.rows, refltab.nrows);
    // The rows of both phases are merged in order of two-theta, column 12, and not kept phase by
    // phase.
    for (int i = 2; i <= refltab.nrows; ++i) EXPECT_LE(refltab.row(i - 1).r[12], refltab.row(i).r[12]);
    const int r100 = findrow(1, 1, 0, 0), r101 = findrow(1, 1, 0, 1), r012 = findrow(2, 1, 0, -2);
    ASSERT_TRUE(r100 && r101 && r012);
    // For quartz 1 0 0, d = 4.9134 x sqrt(3)/2 = 4.2551, and sin(theta) = 1.5406 / (2 x 4.2551) =
    // 0.1810, which gives two-theta 20.86.
    EXPECT_NEAR(refltab.row(r100).r[12], 20.859, 2e-3);
    EXPECT_NEAR(refltab.row(r101).r[12], 26.640, 2e-3);
    EXPECT_EQ(refltab.row(1).i[4], 1); // quartz 1 0 0 is the first line
    EXPECT_EQ(reftable.at(r012, 4), 2);
    EXPECT_EQ(reftable.at(r012, 12), refltab.row(r012).r[12]);

    // Kept before doublerefl, which changes nrows. Row numbers found earlier are of no use
    // afterwards, because the copies are sorted in among the first rows; hence the new findrow
    // calls.
    const int n = refltab.nrows;
    wavecount.count = 2;
    wavecount.lambda2 = 1.54439;
    doublerefl(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(refltab.nrows, 2 * n);
    for (int i = 2; i <= refltab.nrows; ++i) EXPECT_LE(refltab.row(i - 1).r[12], refltab.row(i).r[12]);
    const int c101 = findrow(-1, 1, 0, 1);
    ASSERT_GT(c101, 0);
    // The longer wavelength moves the line up: d = 3.3434 gives sin(theta) = 1.54439 / 6.6868 =
    // 0.2310 and two-theta 26.707, against 26.640 for the first wavelength.
    EXPECT_NEAR(refltab.row(c101).r[12], 26.707, 2e-3);
    EXPECT_GT(c101, findrow(1, 1, 0, 1));
    EXPECT_EQ(refltab.row(c101).i[6], refltab.row(findrow(1, 1, 0, 1)).i[6]);

    // a third copy would pass 20000 rows only for a larger list; here the
    // limit is the table: 10001 rows cannot be doubled
    refltab.nrows = 10001;
    // Twice 10001 is 20002, over the limit of 20000, so the call must report -1 and put a box in
    // the listing.
    doublerefl(status);
    EXPECT_EQ(status, -1);
    const auto boxes = boxesof(takelisting());
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(holds(boxes.back(), "TOO MANY REFLECTIONS"));
}

TEST_F(Phasework, LoadersAndPhaseChain)
{
    int overflow = 0, status = 0;
    genrefl(overflow, status);
    std::vector<double> col1(kMaxReflRows, 0.0), col2(2 * std::size_t(kMaxReflRows), 1.0);
    for (int i = 1; i <= reftable.rows; ++i) reftable.at(i, 13) = 5.0;
    wrrefl(col1, col2);
    // The number of phases is set before the loaders run, and they then bring cells, symmetry,
    // contents and coordinates back from the stored lists.
    nphasework.nphase = 2;
    getcells();
    getsymm();
    getcontents();
    getcoords();
    EXPECT_EQ(phfamily[1], 5);
    EXPECT_EQ(phatomcount[1], 2);
    EXPECT_EQ(nphasework.maxatoms, 2);
    // The cell is stored in single precision, so the expected value is the float 12.991f; the
    // double 12.991 differs by more than this comparison allows.
    EXPECT_DOUBLE_EQ(phcells.cell[2][3], 12.991f);
    // The arrays are shared by both phases, so they are sized for the one with more reflections,
    // and they must exist before getreflarr fills them.
    nphasework.maxrefl = std::max(phasefiles.nrefl[1], phasefiles.nrefl[2]);
    allocreflarrays(nphasework.maxrefl, 2, 1);
    getreflarr(ihkl, phkl, setfc, setfc1);
    EXPECT_EQ(nphasework.nrefl[1], phasefiles.nrefl[1]);
    EXPECT_EQ(nphasework.nrefl[2], phasefiles.nrefl[2]);
    for (int p = 1; p <= 2; ++p) phasechain(p, ihkl, phkl, setfc, setfc1, 5.0);

    // quartz 1 0 0: the reference modulus of the same model (table sums)
    int j100 = 0;
    for (int j = 1; j <= nphasework.nrefl[1]; ++j)
        if (ihkl(j, 1, 1) == 1 && ihkl(j, 2, 1) == 0 && ihkl(j, 3, 1) == 0) j100 = j;
    ASSERT_GT(j100, 0);
    EXPECT_NEAR(setfc(j100, 1, 1), 16.3469, 0.3);
    // The 1 0 0 form has six equivalent planes: 1 0 0, 0 1 0, -1 1 0 and their opposites.
    EXPECT_EQ(ihkl(j100, 4, 1), 6);
    EXPECT_NEAR(setfc(j100, 2, 1), 20.859, 2e-3);
    EXPECT_EQ(phkl(j100, 5, 1), 5.0);
    double wmax = 0;
    for (int p = 1; p <= 2; ++p)
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            EXPECT_GT(setfc(j, 4, p), 0.0);
            EXPECT_GE(setfc(j, 7, p), 1.0);
            EXPECT_LE(setfc(j, 7, p), 2.0);
            EXPECT_EQ(setfc1(j, 14, p), 1.0);
            if (p == 1) wmax = std::max(wmax, setfc(j, 7, p));
        }
    // Column 7 lies between 1 and 2 for each reflection, and in phase 1 the largest value reaches
    // 2 exactly.
    EXPECT_DOUBLE_EQ(wmax, 2.0);
    EXPECT_EQ(cellchoice.count[1], 2); // hexagonal axes: a and c

    // Stored and loaded again: the same terms, in single precision.
    const double f = setfc(j100, 1, 1), lp = setfc(j100, 4, 1);
    putreflarr(ihkl, phkl, setfc, setfc1);
    for (int i = 2; i <= reftable.rows; ++i) EXPECT_LE(reftable.at(i - 1, 12), reftable.at(i, 12));
    // Wiped in memory, so the value compared below must have been read back. The tolerance of one
    // part in 100000 leaves room for single precision.
    setfc(j100, 1, 1) = 0;
    getreflarr(ihkl, phkl, setfc, setfc1);
    EXPECT_NEAR(setfc(j100, 1, 1), f, 1e-5 * f);
    EXPECT_NEAR(setfc(j100, 4, 1), lp, 1e-5 * lp);
    EXPECT_EQ(nphasework.nrefl[1], phasefiles.nrefl[1]);

    calczmv();
    // quartz: V = a^2 c sqrt(3)/2; ZMV/V = 3 (28.0855 + 2 x 15.9994)
    EXPECT_NEAR(zmvtab.v[1], 4.9134 * 4.9134 * 5.4052 * std::sqrt(3.0) / 2, 1e-3);
    // Dividing by V leaves Z times the formula mass: 3 x (28.0855 + 31.9988) = 180.25.
    EXPECT_NEAR(zmvtab.zmv[1] / zmvtab.v[1], 3 * (28.0855 + 2 * 15.9994), 0.01);
}

TEST_F(Phasework, RangeHelpers)
{
    obspattern.npts = 3501;
    // Columns 2 and 6 carry the point number and half of it, so after a cut they tell which old
    // point each new one came from.
    for (int i = 1; i <= 3501; ++i) {
        obspattern.at(i, 1) = 10 + (i - 1) * 0.02;
        obspattern.at(i, 2) = i;
        obspattern.at(i, 6) = 0.5 * i;
    }
    int status = 0;
    // Dropping 402 points leaves 3501 - 402 = 3099. The new first point is old point 403, at 10 +
    // 402 x 0.02 = 18.04 degrees, with 403 in column 2 and 201.5 in column 6.
    cutrange(20.859, 402 * 0.02, 402, status);
    EXPECT_EQ(obspattern.npts, 3099);
    EXPECT_NEAR(tthrange.min, 18.04, 1e-9);
    EXPECT_NEAR(obspattern.at(1, 1), 18.04, 1e-9);
    EXPECT_EQ(obspattern.at(1, 2), 403);
    EXPECT_EQ(obspattern.at(1, 6), 201.5);
    const std::string lis = takelisting();
    EXPECT_NE(lis.find("   The minimum two-theta has been moved to   18.04000"), std::string::npos) << lis;

    // a window of points 101 to 1101 becomes the whole pattern and the
    // reflections follow it
    obspattern.first = 101;
    obspattern.last = 1101;
    // The window holds 1101 - 101 + 1 = 1001 points, from 18.04 + 100 x 0.02 = 20.04 to 18.04 +
    // 1100 x 0.02 = 40.04, and is then renumbered from 1.
    newrange(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(obspattern.npts, 1001);
    EXPECT_NEAR(tthrange.min, 20.04, 1e-9);
    EXPECT_NEAR(tthrange.max, 40.04, 1e-9);
    EXPECT_EQ(obspattern.first, 1);
    EXPECT_EQ(obspattern.last, 1001);
    // Reflections may lie up to one degree beyond the upper end of the range. An empty table would
    // pass this loop, so the search for quartz 1 0 1 at 26.64 degrees below makes sure there are
    // rows.
    for (int i = 1; i <= refltab.nrows; ++i) {
        EXPECT_GE(refltab.row(i).r[12], 20.04 - 1e-6);
        EXPECT_LE(refltab.row(i).r[12], 41.04 + 1e-6);
    }
    EXPECT_GT(findrow(1, 1, 0, 1), 0);
    const std::string lis2 = takelisting();
    EXPECT_NE(lis2.find("Two-theta Range has been modified"), std::string::npos);
    EXPECT_NE(lis2.find("   20.0400   40.0400    0.0200   1001"), std::string::npos) << lis2;
}

} // namespace
