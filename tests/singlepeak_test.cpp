// Single-peak intervals into new reference ranges: the phase whose interval
// changed gets the highest range number and starting widths, its slice of
// the all-reflection list and its background level; an interval without a
// reflection is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "listcapture.hpp"
#include "runhelp.hpp"

#include "records/datasettings.hpp"
#include "prelim/prelimdriver.hpp"
#include "records/rietwords.hpp"
#include "platform/recio.hpp"
#include "records/workarrays.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/singlepeak.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

namespace {

// Three phases; reflections at the given 2-theta (phase, 2-theta); pattern
// 10 to 60 at 0.5 with counts 100 - i.
void setup(const std::vector<std::pair<int, double>>& refl)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 3;
    for (const auto& r : refl) ++nphasework.nrefl[r.first];
    allocreflarrays(10, 3, 1);
    std::array<int, kMaxPhases + 1> j{};
    for (const auto& r : refl) {
        const int i = ++j[r.first];
        ihkl(i, 1, r.first) = i;
        ihkl(i, 4, r.first) = 6;
        setfc(i, 1, r.first) = 10.0 * r.first;
        setfc(i, 2, r.first) = r.second;
        setfc(i, 7, r.first) = 1.5;
    }
    prelimcopy.npts = 101;
    for (int i = 1; i <= 101; ++i) {
        prelimcopy.tth[i] = 10 + 0.5 * (i - 1);
        prelimcopy.counts[i] = 200 - i;
    }
    prelimcopy.counts[40] = 50; // 29.5
    prelimcopy.counts[45] = 50; // as low, later
    for (int p = 1; p <= 3; ++p) {
        prelimtable.col[p].fill(0);
        prelimtable.extra[p].fill(0);
        phasedone[p] = 1;
        phasesets.phrecord[p][phrec::w] = 0.05;
        phasesets.phrecord[p][phrec::m0] = 2.5;
        phasesets.phrecord[p][phrec::scale] = 0.7;
    }
}

// The plot tool marks the changed interval of phase p with range number 3
// (the phase count) and its limits.
void mark(int p, int first, int last, double lo, double hi)
{
    prelimtable.col[p][rangecol::range] = 3;
    prelimtable.col[p][rangecol::ptfirst] = first;
    prelimtable.col[p][rangecol::ptlast] = last;
    prelimtable.extra[p][rangeextra::lowtth] = lo;
    prelimtable.extra[p][rangeextra::hightth] = hi;
}

const std::vector<std::pair<int, double>> kRefl = {
    {1, 20.0}, {1, 31.0}, {1, 45.0}, {2, 25.0}, {2, 30.0}, {2, 50.0}, {3, 29.8}, {3, 40.0},
};

} // namespace

TEST(Singlepeakranges, ChangedIntervalBecomesTheLastRange)
{
    // the restart width by the radiation, the shape parameter by the profile
    struct Case {
        int sync, type;
        double m0;
    };
    const Case cases[] = {{0, profiletype::pearson7, 1.5},   {1, profiletype::pearson7, 1.5},
                          {0, profiletype::pseudovoigt, 0.5}, {0, profiletype::gaussian, 0.0},
                          {0, profiletype::lorentzian, 0.0}};
    const int type2 = phasesets.profiletype[2];
    for (const Case& c : cases) {
        const int sync = c.sync;
        SCOPED_TRACE(sync * 10 + c.type);
        datasettings.synchrotron = sync;
        setup(kRefl);
        phasesets.profiletype[2] = c.type;
        mark(2, 38, 46, 29.5, 31.0); // holds 29.8 (3) and 30.0 (2); 31.0 is the limit
        int nsel = -1;
        singlepeakranges(ihkl, setfc, nsel);
        EXPECT_EQ(nsel, 1);
        EXPECT_EQ(rangeno(2), 3);
        EXPECT_EQ(rangeno(1), 0);
        EXPECT_EQ(phasedone[2], 0);
        EXPECT_EQ(phasedone[1], 1);
        EXPECT_EQ(phasesets.phrecord[2][phrec::w], sync ? 0.003 : 0.1);
        EXPECT_EQ(phasesets.phrecord[2][phrec::m0], c.m0);
        EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
        EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 0.7);
        // all eight reflections sorted; 29.8 and 30.0 are positions 3 and 4
        ASSERT_EQ(reftable.rows, 8);
        EXPECT_EQ(rangefirst(2), 3);
        EXPECT_EQ(rangelast(2), 4);
        EXPECT_EQ(refranges.phase[3], 3);
        EXPECT_EQ(refranges.phase[4], 2);
        EXPECT_EQ(refranges.count[2][2], 1);
        EXPECT_EQ(refranges.count[2][3], 1);
        EXPECT_EQ(refranges.count[2][1], 0);
        EXPECT_EQ(prelimtable.col[2][rangecol::bkglevel], 50.0);
        EXPECT_EQ(prelimtable.extra[2][rangeextra::bkgtth], 29.5);
        freereflarrays();
    }
    datasettings.synchrotron = 0;
    phasesets.profiletype[2] = type2;
}

TEST(Singlepeakranges, IntervalAroundTheLastPeakReachesTheEnd)
{
    setup(kRefl);
    mark(1, 70, 101, 45.0, 60.0); // nothing at or above 60: to the end
    int nsel = -1;
    singlepeakranges(ihkl, setfc, nsel);
    EXPECT_EQ(nsel, 1);
    EXPECT_EQ(rangefirst(1), 7); // 45.0
    EXPECT_EQ(rangelast(1), 8);  // 50.0, the last of the list
    freereflarrays();
}

TEST(Singlepeakranges, EmptyIntervalIsRefused)
{
    setup(kRefl);
    mark(3, 60, 70, 41.0, 44.0); // no reflection between 41 and 44
    int nsel = -1;
    ListCapture cap;
    singlepeakranges(ihkl, setfc, nsel);
    // the warning, as words out of its box
    std::string words;
    for (const auto& l : cap.lines()) {
        std::istringstream in(l);
        for (std::string w; in >> w;)
            if (w != "*") words += w + " ";
    }
    EXPECT_NE(words.find("Single-peak interval of phase # 3 holds no reflection: interval ignored"), std::string::npos)
        << words;
    EXPECT_EQ(nsel, 0);
    EXPECT_EQ(rangeno(3), 0);
    EXPECT_EQ(phasedone[3], 1);
    EXPECT_EQ(phasesets.phrecord[3][phrec::w], 0.05);
    EXPECT_EQ(phasesets.phrecord[3][phrec::m0], 2.5);
    EXPECT_EQ(phasesets.phrecord[3][phrec::scale], 0.7);
    freereflarrays();
}

TEST(Singlepeakranges, AcceptedRangesKeepConsecutiveNumbers)
{
    // phases 3 and 1 marked (3 and 2); phase 3's interval is empty: phase 1
    // takes number 3, so the refit starts at range 3 with one phase
    setup(kRefl);
    mark(3, 60, 70, 41.0, 44.0);
    mark(1, 15, 30, 17.0, 22.0);
    prelimtable.col[1][rangecol::range] = 2;
    int nsel = -1;
    singlepeakranges(ihkl, setfc, nsel);
    EXPECT_EQ(nsel, 1);
    EXPECT_EQ(rangeno(1), 3);
    EXPECT_EQ(rangeno(3), 0);
    freereflarrays();
}

// More rows than the reference list of the single peaks or the reflection
// table of a range's plot hold stop the run with the routine's name.
TEST(Singlepeakranges, CapacitiesEndTheRun)
{
    struct Row {
        const char* routine;
        int nrefl, waves; // reflections of each of two phases; wavelengths
        bool over;
    };
    const Row rows[] = {
        {"singlepeakranges", 5000, 1, false}, // 10000 list rows: full
        {"singlepeakranges", 5001, 1, true},  // 10002
        {"prelimplot", 5000, 2, false},       // 20000 table rows: full
        {"prelimplot", 5001, 2, true},        // 20004
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.routine);
        runhelp::Sandbox box;
        const runhelp::Outcome o = box.fork(
            [&r] {
                recio::openunit(6, "over.lst", recio::Status::unknown, recio::Form::formatted);
                nphasework = NPhaseWork{};
                nphasework.nphase = 2;
                nphasework.maxrefl = r.nrefl;
                allocreflarrays(r.nrefl, 2, 1);
                for (int p = 1; p <= 2; ++p) {
                    nphasework.nrefl[p] = r.nrefl;
                    phaseon[p] = 1;
                    prelimtable.col[p].fill(0);
                    for (int j = 1; j <= r.nrefl; ++j) {
                        setfc(j, 2, p) = 10.0 + 0.001 * j;
                        setfc(j, 5, p) = 10.0 + 0.001 * j;
                    }
                }
                wavecount.count = r.waves;
                prelimcopy.npts = patarrays.npts = 3;
                int out = 0;
                if (r.waves == 1)
                    singlepeakranges(ihkl, setfc, out);
                else
                    prelimplot(1.0, ihkl, setfc);
                _exit(0);
            },
            box.home);
        SCOPED_TRACE(r.nrefl);
        EXPECT_EQ(o.exitcode, r.over ? 1 : 0);
        std::vector<std::string> expected;
        if (r.over) expected = {std::string(" OVERFLOW in ") + r.routine, "", "", " Vardel ends in error"};
        EXPECT_EQ(box.listing("over.lst"), expected);
    }
}
