// The fit of a reference range: the overall scale of the first profile, the
// refine flags by level and profile type, and the moves of prelimrefine
// between sweeps and levels against a scripted least-squares cycle.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsstate.hpp"
#include "records/workarrays.hpp"
#include "profile_fixture.hpp"

#include "engine/calcpat.hpp"
#include "records/background.hpp"
#include "prelim/prelimdriver.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

// nph phases, the first nactive of them in the range; a small pattern and
// one reflection per phase.
void setrange(int nph, int nactive)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = nph;
    nphasework.maxrefl = 1;
    pfx::setgrid(20.1, 0.1, 5);
    allocreflarrays(1, nph, 5);
    for (int p = 1; p <= nph; ++p) {
        nphasework.nrefl[p] = 1;
        phaseon[p] = p <= nactive ? 1 : 0;
        phasedone[p] = 0;
        // a Pearson VII peak in the middle of the range: the reflection
        // routines run on it whenever the level changes
        phasesets.profiletype[p] = profiletype::pearson7;
        phasesets.phrecord[p][phrec::scale] = 1.0;
        phasesets.phrecord[p][phrec::m0] = 1.5;
        phasesets.phrecord[p][phrec::w] = 0.01;
        phasesets.mixmin[p] = 0.6;
        phasesets.mixmax[p] = 20.0;
        for (int k = 1; k <= 3; ++k) phasesets.po[p][k] = 1.0;
        pfx::putrefl(p, 1, 20.3);
    }
    for (int p = nph + 1; p <= kMaxPhases; ++p) phaseon[p] = 0;
    bkgmode.code = bkgcode::polynomial;
    bkgmode.polydegree = 2;
    winmode = 0;
}

// What the scripted cycle saw at each call: the slot, the level (2 when w
// of a phase not fitted before is refined) and the general shift limit.
struct Call {
    int slot, level;
    double damp = 0.1;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Call& c)
{
    return o << "(slot " << c.slot << ", level " << c.level << ", limit " << c.damp << ")";
}
std::vector<Call> calls;

// Each step of a script: 'a' accepted, 'r' rejected, 'c' accepted and
// converged (the cycle then clears every refine flag). An accepted cycle
// raises the shift limits, as a cycle with a small gain does.
std::deque<char> script;

void scriptedcycle(int k, int nactot)
{
    EXPECT_GT(nactot, 0);
    int level = 1;
    for (int p = 1; p <= nphasework.nphase; ++p)
        if (phaseon[p] != 0 && refflags(k, parslot::w, p) == 1) level = 2;
    calls.push_back({k, level, dampfac.general});
    if (KSTOP == 1) return; // a cycle entered after a rejected one does nothing
    const char step = script.empty() ? 'a' : script.front();
    if (!script.empty()) script.pop_front();
    if (step == 'r') {
        KSTOP += 1;
        return;
    }
    KSTOP = 0;
    dampfac.general = 0.9;
    if (step == 'c')
        for (int s = 1; s <= kCycleSlots; ++s) {
            for (int g = 1; g <= 4; ++g) globflags(s, g) = 0;
            for (int p = 1; p <= nphasework.nphase; ++p)
                for (int place = 1; place <= parslot::nphase; ++place) refflags(s, place, p) = 0;
        }
}

// n calls from slot 1 on: the first with the base limit, the others with
// the raised one.
std::vector<Call> repeat(int n, int level)
{
    std::vector<Call> v;
    for (int i = 0; i < n; ++i) v.push_back({1 + i % 10, level, i == 0 ? 0.1 : 0.9});
    return v;
}

std::vector<Call> operator+(std::vector<Call> a, const std::vector<Call>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Prelimflags, ByLevelTypeAndHistory)
{
    struct Row {
        const char* name;
        int level, type, done, active;
        std::vector<int> places; // flagged phase places
    };
    const std::vector<Row> rows = {
        {"level 1", 1, profiletype::pearson7, 0, 1, {parslot::scale}},
        {"level 2 Pearson VII", 2, profiletype::pearson7, 0, 1, {parslot::m0, parslot::w, parslot::scale}},
        {"level 2 pseudo-Voigt", 2, profiletype::pseudovoigt, 0, 1, {parslot::m0, parslot::w, parslot::scale}},
        {"level 2 Gaussian", 2, profiletype::gaussian, 0, 1, {parslot::w, parslot::scale}},
        {"level 2 Lorentzian", 2, profiletype::lorentzian, 0, 1, {parslot::w, parslot::scale}},
        {"fitted in an earlier range", 2, profiletype::pearson7, 1, 1, {parslot::scale}},
        {"not in the range", 2, profiletype::pearson7, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setrange(2, 2);
        phaseon[2] = r.active;
        phasesets.profiletype[2] = r.type;
        phasedone[2] = r.done;
        refflags(3, parslot::u, 2) = 1; // left over from elsewhere
        dampfac = DampFac{1, 1, 1, 1};
        prelimflags(r.level);
        for (int k = 1; k <= kCycleSlots; ++k) {
            std::vector<int> flagged;
            for (int place = 1; place <= parslot::nphase; ++place)
                if (refflags(k, place, 2) != 0) flagged.push_back(place);
            EXPECT_EQ(flagged, r.places) << "slot " << k;
            EXPECT_EQ(globflags(k, globgroup::zero), 1);
            EXPECT_EQ(globflags(k, globgroup::bkg), 1);
            EXPECT_EQ(globflags(k, globgroup::abs1), 0);
        }
        EXPECT_EQ(dampfac.general, 0.1);
        EXPECT_EQ(dampfac.cell, 0.01);
        EXPECT_EQ(dampfac.atoms, 0.1);
        EXPECT_EQ(dampfac.bkg, 0.1);
        freereflarrays();
    }
}

TEST(Prelimrefine, SweepsAndLevelsAgainstAScriptedCycle)
{
    struct Row {
        const char* name;
        int nactive;
        std::string script;
        std::vector<Call> expect;
    };
    const std::vector<Row> rows = {
        // converged at level 1, then at level 2: the end
        {"level 1 to 2 on convergence", 3, "cc", {{1, 1}, {1, 2}}},
        // one or two phases start at level 2
        {"two phases start at level 2", 2, "c", {{1, 2}}},
        // a rejected sweep is followed by one more; a second rejected one
        // moves level 1 to level 2; at level 2 the second rejected sweep is
        // followed by the last sweep (W = 2), whose cycle does nothing
        {"rejections", 3, "rrrr", {{1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2}}},
        // after a rejected sweep, the next one runs from slot 1 again with
        // the shift limits put back to their base
        {"rejection after accepted cycles", 3, "aarcc",
         {{1, 1, 0.1}, {2, 1, 0.9}, {3, 1, 0.9}, {1, 1, 0.1}, {1, 2, 0.1}}},
        // ten accepted cycles use the slots up: another sweep follows with
        // the limits as they stand
        {"slots run out", 3, "aaaaaaaaaacc", repeat(10, 1) + std::vector<Call>{{1, 1, 0.9}, {1, 2, 0.1}}},
        // never converging: 50 cycles, and the 51st is never run
        {"cycle limit", 3, std::string(60, 'a'), repeat(50, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setrange(3, r.nactive);
        calls.clear();
        script.assign(r.script.begin(), r.script.end());
        prelimcyclehook = scriptedcycle;
        int status = -5;
        prelimrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
        prelimcyclehook = nullptr;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(calls, r.expect);
        freereflarrays();
    }
}

TEST(Prelimrefine, CycleLimitClearsEveryFlag)
{
    setrange(1, 1);
    calls.clear();
    script.clear();
    prelimcyclehook = scriptedcycle;
    int status = -5;
    prelimrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
    prelimcyclehook = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calls.size(), 50u);
    EXPECT_EQ(cyclecount, 51);
    EXPECT_EQ(KSTOP, 1);
    int flagged = 0;
    for (int k = 1; k <= kCycleSlots; ++k) {
        flagged += globflags(k, globgroup::zero) + globflags(k, globgroup::bkg);
        for (int place = 1; place <= parslot::nphase; ++place) flagged += refflags(k, place, 1);
    }
    EXPECT_EQ(flagged, 0);
    freereflarrays();
}

namespace {

// Phase 1 Gaussian with one reflection at 25 degrees on a grid from 24 to
// 26; phase 2 outside the range; phase 3 in the range but fitted before.
// Background constant 10.
void firstprofilesetup(bool reflection)
{
    pfx::resetphase(1, profiletype::gaussian);
    pfx::setgrid(24.0, 0.02, 101);
    pfx::setrefls(1, reflection ? 1 : 0, 3);
    if (reflection) pfx::putrefl(1, 1, 25.0, 4.0);
    phasesets.phrecord[1][phrec::w] = 0.01;
    phasesets.fwhmmax[1] = 1.0;
    phasesets.profiletype[2] = phasesets.profiletype[3] = profiletype::gaussian;
    phasesets.phrecord[2][phrec::scale] = 0.4;
    phasesets.phrecord[3][phrec::scale] = 0.7;
    phaseon = {};
    phaseon[1] = phaseon[3] = 1;
    phasedone = {};
    phasedone[3] = 1;
    bkgmode.code = bkgcode::polynomial;
    bkgmode.polydegree = 1;
    bkgmode.reftth = 25.0;
    globpars[1] = 10.0;
    winmode = 0;
}

} // namespace

TEST(Firstprofile, OverallScaleFromTheNetCounts)
{
    struct Row {
        const char* name;
        bool reflection;
        double factor, offset; // counts = 10 + factor x profile + offset
        double scale;
    };
    const Row rows[] = {
        {"net counts three times the profile", true, 3.0, 0.0, 3.0},
        {"net sum negative", true, 0.0, -5.0, 1.0},
        {"no calculated intensity", false, 0.0, 2.0, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        firstprofilesetup(r.reflection);
        // the unit-scale profile the routine will compute
        for (int i = 1; i <= 101; ++i) phprofile(i, 1) = 0.0;
        if (r.reflection) profilebytype(1, derglob, ihkl, phkl, setfc, setfc1);
        for (int i = 1; i <= 101; ++i) patarrays.y[i] = 10.0 + r.factor * phprofile(i, 1) + r.offset;
        int status = -5;
        firstprofile(derglob, ihkl, phkl, setfc, setfc1, status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(phasesets.phrecord[1][phrec::scale], r.scale, 1e-9);
        EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 0.0); // not in the range
        EXPECT_EQ(phasesets.phrecord[3][phrec::scale], 0.7); // fitted before: kept
        freereflarrays();
    }
}
