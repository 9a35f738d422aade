// Reference ranges of the preliminary fit: the passes that isolate strong
// reflections, shared and last-resort ranges, the falling gap limits, the
// acceptance limit on the window factor, and the window of a range.
#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <cmath>
#include <vector>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/refranges.hpp"
#include "records/params.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

namespace {

struct Refl {
    int phase;
    double tth, r, f;
};

// Pattern from tmin to tmax at step; counts 100 everywhere but a dip
// of 40 at 2-theta `dip` (no dip when outside the pattern).
void setpattern(double tmin, double tmax, double step, double zero, double dip = -1)
{
    patarrays.tthmin = tmin;
    patarrays.tthmax = tmax;
    patarrays.step = step;
    patarrays.npts = int(std::lround((tmax - tmin) / step)) + 1;
    prelimcopy.npts = patarrays.npts;
    for (int i = 1; i <= patarrays.npts; ++i) {
        prelimcopy.tth[i] = tmin + (i - 1) * step;
        prelimcopy.counts[i] = std::abs(prelimcopy.tth[i] - dip) < 1e-9 ? 40.0 : 100.0;
    }
    globpars.fill(0.0);
    globpars[globslot::zero] = zero;
}

void setreflections(int nph, const std::vector<Refl>& refl)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = nph;
    for (const Refl& r : refl) ++nphasework.nrefl[r.phase];
    int maxr = 1;
    for (int p = 1; p <= nph; ++p) maxr = std::max(maxr, nphasework.nrefl[p]);
    allocreflarrays(maxr, nph, 1);
    std::array<int, kMaxPhases + 1> j{};
    for (const Refl& r : refl) {
        const int i = ++j[r.phase];
        ihkl(i, 1, r.phase) = i;
        ihkl(i, 2, r.phase) = r.phase;
        ihkl(i, 4, r.phase) = 2;
        setfc(i, 1, r.phase) = r.f;
        setfc(i, 2, r.phase) = r.tth;
        setfc(i, 7, r.phase) = r.r;
    }
    for (int p = 1; p <= kMaxPhases; ++p) {
        prelimtable.col[p].fill(0);
        prelimtable.extra[p].fill(0);
        phasesets.intmodel[p] = 0;
    }
}

struct Expect {
    int range, first, last, ptfirst, ptlast; // -1: not checked
};

struct Case {
    const char* name;
    int sync;
    double zero, tmin, tmax, step;
    int nph;
    std::vector<Refl> refl;
    std::vector<Expect> expect; // per phase 1..nph
    std::vector<double> gaps;   // gap limits tried; empty: not checked
};

} // namespace

TEST(Setrefranges, PassesOverSyntheticLists)
{
    const std::vector<Case> cases = {
        // the strongest reflection is more than 0.8 degrees from its
        // neighbours: pass 1, a window of half the gaps capped at 2 degrees
        {"isolated", 0, 0.0, 10, 90, 0.25, 1,
         {{1, 20.0, 1.2, 5}, {1, 30.0, 2.0, 9}, {1, 45.0, 1.1, 3}, {1, 60.0, 1.5, 4}},
         {{1, 2, 2, 73, 89}}, {0.40}},
        // a window reaching below the corrected pattern start (zero -0.5:
        // the first point lies at 11.0) is cut at point 1
        {"cut at the first point", 0, -0.5, 10, 90, 0.25, 1,
         {{1, 11.0, 2.0, 9}, {1, 20.0, 1.1, 3}}, {{1, 1, 1, 1, 9}}, {}},
        // strong reflections of two phases between weak ones, 0.1 degrees
        // apart: only pass 5 can place them, in one shared range
        {"overlap shared", 0, 0.0, 10, 90, 0.25, 2,
         {{2, 29.9, 1.1, 3}, {1, 30.0, 2.0, 9}, {2, 30.1, 2.0, 9}, {1, 30.2, 1.1, 3}},
         {{1, 1, 4, -1, -1}, {1, 1, 4, -1, -1}}, {0.40}},
        // five phases crowded 0.3 degrees apart: the winner's score stays
        // at least 3, so every gap limit is tried before the shared range
        {"crowded laboratory", 0, 0.0, 10, 90, 0.25, 5,
         {{1, 28.8, 1.1, 3}, {1, 30.0, 2.0, 9}, {2, 30.3, 2.0, 9}, {3, 30.6, 2.0, 9}, {4, 30.9, 2.0, 9},
          {5, 31.2, 2.0, 9}, {1, 32.2, 1.1, 3}},
         {{1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}},
         {0.40, 0.35, 0.30, 0.25, 0.20}},
        {"crowded synchrotron", 1, 0.0, 10, 90, 0.25, 5,
         {{1, 29.5, 1.1, 3}, {1, 30.0, 2.0, 9}, {2, 30.04, 2.0, 9}, {3, 30.08, 2.0, 9}, {4, 30.12, 2.0, 9},
          {5, 30.16, 2.0, 9}, {1, 32.2, 1.1, 3}},
         {{1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}, {1, 2, 6, -1, -1}},
         {0.20, 0.15, 0.10, 0.05}},
        // phase 1's strongest reflection is the last before the upper limit
        // of the reference region: no right edge in passes 4 and 5 (pass 5
        // finds no candidate and the gap limit falls), so only pass 6
        // reaches it, with a window of at most 0.6 degrees (lo = 34.4, the
        // first point at 34.5; the midpoint 33.75 would reach further);
        // phase 2 is isolated
        {"last resort", 0, 0.0, 10, 40, 0.25, 2,
         {{2, 15.0, 2.0, 9}, {1, 33.0, 1.1, 3}, {1, 34.5, 1.1, 3}, {1, 35.0, 2.0, 9}},
         {{2, 3, 4, 99, 101}, {1, 1, 1, -1, -1}}, {0.40, 0.35, 0.30, 0.25, 0.20}},
        // a phase whose |F| are all 0 gets no reference reflection, and so
        // no range, and the search still ends
        {"no usable reflection", 0, 0.0, 10, 90, 0.25, 2,
         {{1, 30.0, 2.0, 9}, {2, 50.0, 2.0, 0.0}, {2, 60.0, 1.5, 0.0}},
         {{1, 1, 1, -1, -1}, {0, 0, 0, -1, -1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datasettings.synchrotron = c.sync;
        setpattern(c.tmin, c.tmax, c.step, c.zero);
        setreflections(c.nph, c.refl);
        setrefranges(ihkl, setfc);
        for (int p = 1; p <= c.nph; ++p) {
            SCOPED_TRACE(p);
            const Expect& e = c.expect[std::size_t(p - 1)];
            EXPECT_EQ(rangeno(p), e.range);
            EXPECT_EQ(rangefirst(p), e.first);
            EXPECT_EQ(rangelast(p), e.last);
            if (e.ptfirst >= 0) {
                EXPECT_EQ(windowfirst(p), e.ptfirst);
            }
            if (e.ptlast >= 0) {
                EXPECT_EQ(windowlast(p), e.ptlast);
            }
        }
        if (!c.gaps.empty()) {
            std::vector<double> tried(refranges.gapstried.begin() + 1,
                                      refranges.gapstried.begin() + 1 + refranges.ngaps);
            EXPECT_EQ(tried, c.gaps);
        }
        freereflarrays();
    }
    datasettings.synchrotron = 0;
}

TEST(Setrefranges, SharedRangeCountsAndSortedTable)
{
    datasettings.synchrotron = 0;
    setpattern(10, 90, 0.25, 0.0);
    setreflections(2, {{1, 30.0, 2.0, 9}, {1, 30.2, 1.1, 3}, {2, 29.9, 1.1, 3}, {2, 30.1, 2.0, 9}});
    setrefranges(ihkl, setfc);
    // every reflection of the group counted under both phases
    EXPECT_EQ(refranges.count[1][1], 2);
    EXPECT_EQ(refranges.count[1][2], 2);
    EXPECT_EQ(refranges.count[2][1], 2);
    EXPECT_EQ(refranges.count[2][2], 2);
    // reftable: sorted by 2-theta, phase in column 4, window factor in 7
    ASSERT_EQ(reftable.rows, 4);
    const double tth[] = {29.9, 30.0, 30.1, 30.2};
    const int phase[] = {2, 1, 2, 1};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(reftable(i, 12), tth[i - 1]);
        EXPECT_EQ(reftable(i, 4), phase[i - 1]);
        EXPECT_EQ(refranges.phase[std::size_t(i)], phase[i - 1]);
        EXPECT_EQ(reftable(i, 6), 2);
    }
    // shared window: from the first reflection less D1(1) = 2 degrees, 27.9,
    // to the first point at or above it
    EXPECT_DOUBLE_EQ(prelimcopy.tth[std::size_t(windowfirst(1))], 28.0);
    freereflarrays();
}

TEST(Refrlimit, ByReflectionCountDataKindAndModel)
{
    struct Row {
        int n, nph, sync, model;
        double r;
    };
    const Row rows[] = {
        {500, 2, 0, 0, 1.0001}, {501, 2, 0, 0, 1.03}, {1500, 2, 0, 0, 1.03}, {1501, 2, 0, 0, 1.05},
        {1501, 2, 1, 0, 1.03},  {800, 1, 1, 0, 1.0},  {800, 1, 1, 1, 1.0},   {800, 1, 1, 2, 1.03},
        {800, 1, 0, 0, 1.03},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        nphasework.nphase = r.nph;
        datasettings.synchrotron = r.sync;
        phasesets.intmodel[1] = r.model;
        EXPECT_EQ(refrlimit(r.n), r.r);
    }
    datasettings.synchrotron = 0;
    phasesets.intmodel[1] = 0;
}

TEST(Refwindow, PointsAndBackgroundLevel)
{
    // 20 to 30 at 0.5: points 1..21; zero 0.125 moves the corrected grid
    // to start at 19.75
    setpattern(20, 30, 0.5, 0.125);
    for (int i = 1; i <= 21; ++i) prelimcopy.counts[std::size_t(i)] = 50 + i;
    prelimcopy.counts[9] = 30;  // lowest
    prelimcopy.counts[12] = 30; // as low, later: does not replace
    struct Row {
        double x, left, right;
        int first, last;
        double level, tth;
    };
    const Row rows[] = {
        // lo 22.75 = 19.75 + 6 steps exactly: first 7; hi 26.25: 13 -> 14
        {25.0, 2.25, 1.25, 7, 14, 30.0, 24.0},
        // lo 23.0: 6.5 steps -> 8; hi 23.25: 7 -> 8; a one-point window
        {23.125, 0.125, 0.125, 8, 8, 58.0, 23.5},
        // reaches below the start: point 1; beyond the end: point 21
        {21.0, 5.0, 20.0, 1, 21, 30.0, 24.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        refwindow(3, r.x, r.left, r.right);
        EXPECT_EQ(windowfirst(3), r.first);
        EXPECT_EQ(windowlast(3), r.last);
        EXPECT_EQ(prelimtable.col[3][rangecol::bkglevel], r.level);
        EXPECT_DOUBLE_EQ(prelimtable.extra[3][rangeextra::bkgtth], r.tth);
    }
}

TEST(Setrefranges, ReferenceListOverflowEndsTheRun)
{
    runhelp::Sandbox box;
    const runhelp::Outcome o = box.fork(
        [] {
            recio::openunit(6, "over.lst", recio::Status::unknown, recio::Form::formatted);
            setpattern(10, 90, 0.25, 0.0);
            std::vector<Refl> refl;
            for (int i = 0; i < 10001; ++i) refl.push_back({1 + i % 2, 10.0 + i * 0.001, 1.5, 1.0});
            setreflections(2, refl);
            setrefranges(ihkl, setfc);
        },
        box.home);
    EXPECT_EQ(o.exitcode, 1);
    const std::vector<std::string> expected = {" OVERFLOW in setrefranges", "", "", " Vardel ends in error"};
    EXPECT_EQ(box.listing("over.lst"), expected);
}
