// The refinement driver: its start-up choices, the continuation table and
// scripted runs on a small two-phase work area with doubles of the
// strategies, the cycle and the writers of the refined state.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "rietveld/rietrefine.hpp"
#include "engine/steep.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "tools/synthpattern.hpp"
#include "listcapture.hpp"
#include "stophelp.hpp"

namespace {

namespace fs = std::filesystem;

// The listing (unit 6) on a file of its own.
using Listing = ListCapture;

// The lines of the message box of text appear in order in the listing.
bool hasbox(const std::string& listing, const std::string& text)
{
    std::size_t at = 0;
    for (const std::string& line : msgwrap(moduleword() + " module: " + text)) {
        at = listing.find(line, at);
        if (at == std::string::npos) return false;
        at += line.size();
    }
    return true;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// What the doubles saw.
struct Record {
    std::vector<std::string> calls;      // writers, final listings, directive queue
    std::vector<int> stages;             // kstage at each strategy call
    std::vector<int> cyclestage;         // kstage of each cycle
    std::vector<int> nactot;             // Nactot of each cycle
    std::vector<double> cellfactor;      // dampfac.cell on entry to each cycle
    int converge = 2;                    // cycles of a stage before its flags are cleared
    int instage = 0;
    enum { converging, never, rejecting } cycle = converging;
};
Record rec;

void clearslots()
{
    for (int k = 1; k <= kCycleSlots; ++k) {
        for (int g = 1; g <= 4; ++g) globflags(k, g) = 0;
        for (int p = 1; p <= 2; ++p)
            for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
    }
}

// Strategy 4 of the doubles: stage 1 the scales and the background, then
// the cells, the profiles, and at stage 4 scales and zero; every slot alike.
void strategy4(int& kstage, int)
{
    rec.stages.push_back(kstage);
    rec.instage = 0;
    clearslots();
    for (int k = 1; k <= kCycleSlots; ++k) {
        for (int p = 1; p <= 2; ++p) {
            refflags(k, parslot::scale, p) = 1;
            if (kstage == 2)
                for (int j = 0; j < 6; ++j) refflags(k, parslot::cell + j, p) = 1;
            if (kstage == 3) refflags(k, parslot::w, p) = 1;
        }
        if (kstage == 1) globflags(k, globgroup::bkg) = 1;
        if (kstage == 4) globflags(k, globgroup::zero) = 1;
    }
}
void nostrategy(int& kstage, int) { rec.stages.push_back(kstage); }

void cycle(int kstage, int, int, int nactot)
{
    rec.cyclestage.push_back(kstage);
    rec.nactot.push_back(nactot);
    rec.cellfactor.push_back(dampfac.cell);
    rfacs[rfac::gof] = 1.2345;
    dampfac.cell = 0.02;
    switch (rec.cycle) {
    case Record::converging:
        if (++rec.instage >= rec.converge) clearslots();
        break;
    case Record::never: break;
    case Record::rejecting:
        // a cycle entered with KSTOP 1 returns without solving
        if (KSTOP != 1) KSTOP += 1;
        break;
    }
}

void say(const std::string& s) { rec.calls.push_back(s); }

RietServices doubles()
{
    RietServices s = rietservices();
    s.phaseprofiles = [](int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
    s.rftable = [] {};
    s.peakwindows = [](int, int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
    s.autostrat4 = strategy4;
    s.lscycle = cycle;
    s.cyclesummary = [] {};
    s.finalresults = [](int u) { say("finalresults " + std::to_string(u)); };
    s.finalparams = [](int u) { say("finalparams " + std::to_string(u)); };
    s.plotdata = [](double, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
    s.corrsnapshot = [] {};
    s.putcoords = [](int p) { say("putcoords " + std::to_string(p)); };
    s.putcells = [] { say("putcells"); };
    s.putreflarr = [](Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) { say("putreflarr"); };
    s.wrpattern = [](int n) { say("wrpattern " + std::to_string(n)); };
    s.wrphpar = [](int p) { say("wrphpar " + std::to_string(p)); };
    s.savedirq = [](int& c, int& st) {
        c = 0;
        st = 0;
        say("savedirq");
    };
    s.queuedir = [](int& c, std::string_view line, int len, int n, int& st) {
        ++c;
        st = 0;
        say("queuedir \"" + std::string(line) + "\" " + std::to_string(len) + " " + std::to_string(n));
    };
    s.loaddirq = [](int c, int) { say("loaddirq " + std::to_string(c)); };
    return s;
}

// Two phases of twelve reflections on a pattern of 20 points; phase 1 has
// three atoms, phase 2 none. No window.
class Rietrefine : public ::testing::Test {
protected:
    Array2<double> dg;
    Array3<int> ih;
    Array3<double> ph, sf, sf1, fo;
    // the reflection-list files of print level 2 go to the current
    // directory: a scratch one of the test's own
    std::filesystem::path scratch, back;

    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vardel-riet-XXXXXX").string();
        scratch = mkdtemp(tmpl.data());
        back = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
        rec = Record{};
        rietsvc = doubles();
        winmode = 0;
        grafopen = 0;
        runflags = Runflags{};
        printlevel = 1;
        findflag = 0;
        strat5req = 0;
        resultflags = Resultflags{};
        bkgmode = Bkgmode{};
        dampfac = shiftbase;
        rfacs = {};
        nphasework = NPhaseWork{};
        nphasework.nphase = 2;
        nphasework.nrefl[1] = nphasework.nrefl[2] = 12;
        nphasework.maxrefl = 12;
        nphasework.maxatoms = 3;
        phatomcount = {};
        phatomcount[1] = 3;
        patarrays.npts = 20;
        phasesets = PhaseSets{};
        datasettings = DataSettings{};
        anisoflags = AnisoFlags{};
        globpars = {};
        derdims = DerDims{};
        for (int p = 1; p <= 2; ++p) {
            phasesets.profiletype[p] = profiletype::pseudovoigt;
            phasesets.phrecord[p][phrec::scale] = 0.5 * p;
            for (int j = 1; j <= 6; ++j) phcells.cell[p][j] = j < 4 ? 5.0 + p : 90.0;
        }
        clearslots();
        dg.allocate(20, 3);
        ih.allocate(12, 4, 2);
        ph.allocate(12, 5, 2);
        sf.allocate(12, 7, 2);
        sf1.allocate(12, 19, 2);
        fo.allocate(12, 5, 2);
    }
    void TearDown() override
    {
        rietsvc = rietservices();
        winmode = 1;
        std::filesystem::current_path(back);
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    int run()
    {
        int status = -99;
        rietrefine(dg, ih, ph, sf, sf1, fo, status);
        return status;
    }
};

// ---------------------------------------------------------------- start-up

struct StartCase {
    int nphase, maxrefl, intmodel1, planes, find, saved, noauto;
    int kstage, strategy, strat5;
};

class Startup : public Rietrefine, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Startup, ChoosesStageAndStrategy)
{
    const StartCase& c = GetParam();
    nphasework.nphase = c.nphase;
    nphasework.maxrefl = c.maxrefl;
    phasesets.intmodel[1] = c.intmodel1;
    phasesets.npoplanes[c.nphase > 1 ? 2 : 1] = c.planes;
    findflag = c.find;
    runflags.noauto = c.noauto;
    derdims = {44, 7, 7, 7};
    int kstage = -1, strategy = -1;
    rrstartup(c.saved, kstage, strategy);
    EXPECT_EQ(kstage, c.kstage);
    EXPECT_EQ(strategy, c.strategy);
    EXPECT_EQ(strat5req, c.strat5);
    if (c.noauto == 1) {
        EXPECT_EQ(derdims.profcols, 44); // user mode keeps the extents it was given
        EXPECT_EQ(derdims.atoms, 7);
    } else {
        EXPECT_EQ(derdims.profcols, 8);
        EXPECT_EQ(derdims.refls, 1);
        EXPECT_EQ(derdims.atoms, 1);
        EXPECT_EQ(derdims.points, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Startup,
    ::testing::Values(
        //         nph refl int pl find saved noauto -> kstage strategy strat5req
        StartCase{2, 10, 0, 0, 0, 0, 0, 2, 4, 0},   // two phases, few reflections
        StartCase{2, 11, 0, 0, 0, 0, 0, 1, 4, 0},   // two phases, more reflections
        StartCase{3, 5, 0, 0, 0, 0, 0, 1, 4, 0},    // three phases
        StartCase{1, 500, 1, 0, 0, 0, 0, 1, 4, 0},  // one Le Bail phase
        StartCase{1, 500, 0, 0, 0, 0, 0, 2, 4, 0},  // one structure-factor phase
        StartCase{1, 500, 2, 0, 0, 0, 0, 2, 4, 0},  // one phase of stored amplitudes
        StartCase{0, 0, 0, 0, 0, 0, 0, 1, 4, 0},    // no phases
        StartCase{2, 50, 0, 1, 1, 0, 0, 1, 0, 0},   // one direction, find 1
        StartCase{2, 50, 0, 1, 2, 0, 0, 1, 0, 1},   // one direction, find 2
        StartCase{2, 50, 0, 0, 3, 0, 0, 1, 0, 1},   // find above 2
        StartCase{2, 50, 0, 2, 0, 0, 0, 1, 0, 0},   // two directions, find 0
        StartCase{2, 50, 0, 3, 2, 0, 0, 1, 0, 1},   // three directions, find 2
        StartCase{2, 50, 0, 2, 1, 0, 0, 1, 0, 0},   // two directions, find 1
        StartCase{2, 50, 0, 0, 0, 2, 0, 3, 4, 0},   // saved restart 2 with strategy 4
        StartCase{2, 50, 0, 0, 1, 2, 0, 1, 1, 0},   // saved restart 2 with strategy 0
        StartCase{2, 50, 0, 0, 1, 1, 0, 1, 0, 0},   // saved restart 1 changes nothing
        StartCase{1, 50, 0, 0, 0, 0, 1, 5, 4, 0},   // no-automatic flag: user refinement
        StartCase{2, 50, 0, 0, 0, 2, 1, 5, 4, 0})); // user mode wins over the restart stage

// ------------------------------------------------------ continuation table

struct ContCase {
    int kstage, kstop, kstopp, nactot, saved;
    double general;
    rrnext next;
    int kstage2, kstop2, kstopp2;
    bool dampreset;
};

class Continuation : public Rietrefine, public ::testing::WithParamInterface<ContCase> {};

TEST_P(Continuation, FirstMatchingRowDecides)
{
    const ContCase& c = GetParam();
    KSTOP = c.kstop;
    kstopp = c.kstopp;
    Nactot = c.nactot;
    dampfac = {c.general, 0.02, 0.03, 0.04};
    int kstage = c.kstage;
    EXPECT_EQ(rrcontinue(kstage, c.saved), c.next);
    EXPECT_EQ(kstage, c.kstage2);
    EXPECT_EQ(KSTOP, c.kstop2);
    EXPECT_EQ(kstopp, c.kstopp2);
    if (c.dampreset) {
        EXPECT_EQ(dampfac.general, 0.1);
        EXPECT_EQ(dampfac.cell, 0.5); // the cell base
        EXPECT_EQ(dampfac.bkg, 0.1);
        EXPECT_EQ(dampfac.atoms, 0.1);
    } else {
        EXPECT_EQ(dampfac.cell, 0.02);
    }
}

using N = rrnext;
INSTANTIATE_TEST_SUITE_P(
    Table, Continuation,
    ::testing::Values(
        // kstage KSTOP kstopp Nactot saved general -> next kstage KSTOP kstopp reset
        ContCase{1, 0, 1, 0, 0, 0.1, N::nextstage, 2, 0, 0, false},
        ContCase{3, 0, 0, 0, 0, 0.1, N::nextstage, 4, 0, 0, false},
        ContCase{4, 0, 1, 5, 0, 0.1, N::cycles, 4, 0, 1, false},
        ContCase{2, 0, 0, 5, 0, 0.1, N::cycles, 2, 0, 0, false},
        ContCase{1, 1, 0, 5, 0, 0.7, N::cycles, 1, 0, 1, true},
        ContCase{5, 1, 0, 5, 0, 0.7, N::cycles, 5, 0, 1, false},  // no reset in user refinement
        ContCase{2, 1, 1, 5, 0, 0.7, N::nextstage, 3, 0, 0, false},
        ContCase{3, 1, 1, 5, 1, 0.5, N::cycles, 3, 0, 1, true},   // restart, large damping: once more
        ContCase{3, 1, 1, 5, 1, 0.4, N::nextstage, 4, 0, 1, false},
        ContCase{3, 1, 1, 5, 0, 0.9, N::nextstage, 4, 0, 1, false},
        ContCase{4, 1, 1, 5, 0, 0.1, N::cycles, 4, 1, 2, false},
        ContCase{5, 0, 0, 0, 0, 0.1, N::cycles, 5, 0, 1, false},
        ContCase{5, 1, 1, 5, 0, 0.1, N::prompt, 5, 0, 0, false},
        ContCase{5, 1, 2, 5, 0, 0.1, N::prompt, 5, 0, 0, false},
        // no row matches: the refinement ends
        ContCase{4, 1, 2, 5, 0, 0.1, N::end, 4, 1, 2, false},
        ContCase{5, 0, 1, 5, 0, 0.1, N::end, 5, 0, 1, false},
        ContCase{4, 0, 0, 0, 0, 0.1, N::end, 4, 0, 0, false},
        ContCase{2, 1, 2, 5, 0, 0.1, N::end, 2, 1, 2, false},
        ContCase{6, 0, 0, 5, 0, 0.1, N::end, 6, 0, 0, false}));

// ----------------------------------------------------------- scripted runs

TEST_F(Rietrefine, AutomaticRunPassesTheStagesAndStoresTheState)
{
    Listing lst;
    const int status = run();
    const std::string out = lst.text();
    EXPECT_EQ(status, 1111);
    EXPECT_EQ(rec.stages, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(rec.cyclestage, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    // stage 1: two scales and four background terms
    EXPECT_EQ(rec.nactot.front(), 6);
    EXPECT_EQ(rec.nactot[2], 14);
    EXPECT_EQ(count(out, ">>>>>> WARNING <<<<<<"), 1);
    EXPECT_TRUE(hasbox(out, "Automatic Refinement completed. Convergence reached, GoF =    1.234"))
        << out;
    EXPECT_NE(out.find(" Routine: VARDEL"), std::string::npos);
    const std::vector<std::string> calls = {"finalresults 6", "finalparams 6", "wrphpar 1",  "putcoords 1",
                                            "wrphpar 2",      "putcells",      "putreflarr"};
    EXPECT_EQ(rec.calls, calls);
    EXPECT_EQ(refinedone, 1);
    EXPECT_EQ(cyclecount, 8);
    EXPECT_EQ(ncycslots, kCycleSlots);
    // the stored no-automatic flag stays 0 after an unattended run
    EXPECT_EQ(runflags.noauto, 0);
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(trialscale[p], phasesets.phrecord[p][phrec::scale]);
    // the work arrays are gone
    EXPECT_EQ(derprof.data.size(), 0u);
    EXPECT_EQ(fobsold.data.size(), 0u);
}

TEST_F(Rietrefine, StartResetsEsdsCellsAndAnisotropicTerms)
{
    phpars.esd(3, 1) = 0.4;
    phpars.esdc(parslot::scale, 2) = 0.2;
    phpars.esd(globslot::zero, 0) = 0.01;
    phasesets.phrecord[1][phrec::aniso_w] = 0.3;
    phasesets.phrecord[2][phrec::aniso_b2 + 5] = 0.3;
    runflags.restart = 2;
    rietsvc.lscycle = [](int, int, int, int) {
        // the cycle sees the start-up state
        EXPECT_EQ(phpars.esd(3, 1), 0.0);
        EXPECT_EQ(phpars.esdc(parslot::scale, 2), 0.0);
        EXPECT_EQ(phpars.esd(globslot::zero, 0), 0.0);
        EXPECT_EQ(startcell[2][1], 7.0);
        EXPECT_EQ(runflags.restart, 0);
        EXPECT_EQ(tightmode, 100);
        EXPECT_EQ(derprof.n2, 8);
        clearslots();
    };
    Listing lst;
    run();
    EXPECT_EQ(phasesets.phrecord[1][phrec::aniso_w], 0.0);
    EXPECT_EQ(phasesets.phrecord[2][phrec::aniso_b2 + 5], 0.0);
}

TEST_F(Rietrefine, BackgroundOfPointsStoresThePattern)
{
    bkgmode.code = bkgcode::points;
    Listing lst;
    EXPECT_EQ(run(), 1111);
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[2], "wrpattern 20");
    // no background terms are refined with interpolation points
    EXPECT_EQ(rec.nactot.front(), 2);
}

struct CountCase {
    const char* what;
    int mode, poly, cheb, nactot;
};

class Counting : public Rietrefine, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Counting, BackgroundTermsByModel)
{
    const CountCase& c = GetParam();
    bkgmode.code = c.mode;
    bkgmode.polydegree = c.poly;
    bkgmode.chebdegree = c.cheb;
    Listing lst;
    run();
    EXPECT_EQ(rec.nactot.front(), c.nactot) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, Counting,
                         ::testing::Values(CountCase{"polynomial", 1, 6, 9, 8}, CountCase{"points", 2, 6, 9, 2},
                                           CountCase{"Chebyshev", 3, 6, 9, 11},
                                           CountCase{"polynomial over points", 4, 5, 9, 7}));

TEST_F(Rietrefine, GroupsOfTheSlotAreCounted)
{
    // phase 1: a cell edge, two profile terms, one term of each anisotropic
    // half, a direction and a fraction, and the atoms by their sign; a flag
    // of 2 counts only for atoms. Phase 2: nothing but its scale.
    rietsvc.autostrat4 = [](int& kstage, int) {
        rec.stages.push_back(kstage);
        clearslots();
        if (kstage > 1) return;
        refflags(1, parslot::cell, 1) = 1;
        refflags(1, parslot::cell + 1, 1) = 2;
        refflags(1, parslot::w, 1) = 1;
        refflags(1, parslot::u, 1) = 1;
        refflags(1, parslot::aniso + 17, 1) = 1;
        refflags(1, parslot::aniso + 18, 1) = 1;
        refflags(1, parslot::po2, 1) = 1;
        refflags(1, parslot::f03, 1) = 1;
        refflags(1, 51, 1) = 1;
        refflags(1, 52, 1) = 3;
        refflags(1, 65, 1) = 1;  // the last place of atom 3
        refflags(1, 66, 1) = 1;  // atom 4: the phase has three
        refflags(1, parslot::scale, 2) = 1;
        globflags(1, globgroup::abs1) = 1;
        globflags(1, globgroup::abs2) = 1;
    };
    anisoflags.sw[1] = {0, 1, 0, 1, 0, 0, 1};
    rietsvc.lscycle = [](int, int k, int, int n) {
        EXPECT_EQ(k, 1);
        EXPECT_EQ(n, 13);
        EXPECT_EQ(lsgroups.cell[1], 1);
        EXPECT_EQ(lsgroups.profile[1], 1);
        EXPECT_EQ(lsgroups.anisow[1], 1);
        EXPECT_EQ(lsgroups.anisob[1], 1);
        EXPECT_EQ(lsgroups.atoms[1], 1);
        EXPECT_EQ(lsgroups.poplanes[1], 1);
        EXPECT_EQ(lsgroups.pofracs[1], 1);
        EXPECT_EQ(lsgroups.total[1], 10);
        EXPECT_EQ(lsgroups.total[2], 1);
        EXPECT_EQ(lsgroups.cell[2], 0);
        EXPECT_EQ(lsgroups.atoms[2], 0);
        EXPECT_EQ(anisoflags.count[1], 3);
        rec.nactot.push_back(n);
        clearslots();
    };
    Listing lst;
    run();
    EXPECT_EQ(rec.nactot.size(), 1u);
}

// Phase 1 with 130 atoms: 6 cell, 8 profile, 36 anisotropic and 650 atom
// values, plus zero and Abs1: 702 parameters.
void flag702(int& kstage, int)
{
    rec.stages.push_back(kstage);
    clearslots();
    for (int place = 1; place <= 50 + 5 * 130; ++place) refflags(1, place, 1) = 1;
    globflags(1, globgroup::zero) = 1;
    globflags(1, globgroup::abs1) = 1;
}

TEST_F(Rietrefine, SevenHundredAndTwoParametersRun)
{
    phatomcount[1] = 130;
    nphasework.maxatoms = 130;
    rietsvc.autostrat4 = flag702;
    Listing lst;
    EXPECT_EQ(run(), 1111);
    ASSERT_FALSE(rec.nactot.empty());
    EXPECT_EQ(rec.nactot.front(), 702);
}

// The cases that end the run in a child process.
using RietrefineDeathTest = Rietrefine;

TEST_F(RietrefineDeathTest, SevenHundredAndThreeParametersEndTheRunInError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    phatomcount[1] = 130;
    nphasework.maxatoms = 130;
    rietsvc.autostrat4 = [](int& kstage, int s) {
        flag702(kstage, s);
        globflags(1, globgroup::abs2) = 1;
    };
    const fs::path lst = fs::temp_directory_path() / "rietrefine_703.lst";
    const fs::path out = fs::temp_directory_path() / "rietrefine_703.stdout";
    EXPECT_EXIT(
        asmain([&] {
            std::fflush(stdout);
            if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
            recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
            run();
            std::_Exit(2);
        }),
        ::testing::ExitedWithCode(1), "");
    std::ifstream l(lst), o(out);
    const std::string listing(std::istreambuf_iterator<char>(l), {});
    const std::string stdoutput(std::istreambuf_iterator<char>(o), {});
    EXPECT_NE(listing.find("  TOO MANY PARAMETERS TO REFINE\n\n\n Vardel ends in error\n"), std::string::npos)
        << listing;
    EXPECT_NE(stdoutput.find("Error"), std::string::npos);
    EXPECT_TRUE(rec.cyclestage.empty());
    fs::remove(lst);
    fs::remove(out);
}

// The stops of the driver end the run in error: exit status 1, the text and
// " Vardel ends in error" in the listing, and a structure file whose last
// stored list is readable by the next run.
struct StopCase {
    const char* what;
    const char* text;
};

class StopsDeathTest : public Rietrefine, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopsDeathTest, EndInErrorWithTheStructureFileFlushed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StopCase& c = GetParam();
    if (std::string(c.what) == "parameters") {
        phatomcount[1] = 130;
        nphasework.maxatoms = 130;
        rietsvc.autostrat4 = [](int& kstage, int s) {
            flag702(kstage, s);
            globflags(1, globgroup::abs2) = 1;
        };
    } else {
        // User mode keeps the extents it is given: atomic derivative arrays
        // beyond any memory.
        runflags.noauto = 1;
        derdims = {8, INT_MAX, INT_MAX, 1};
    }
    // fixed names: the child runs the set-up again, with a scratch folder
    // of its own
    const std::string tag = std::string("rietrefine_stop_") + c.what;
    const fs::path lst = fs::temp_directory_path() / (tag + ".lst");
    const fs::path out = fs::temp_directory_path() / (tag + ".stdout");
    const fs::path bin = fs::temp_directory_path() / (tag + ".bin");
    fs::remove(bin);
    // list header 11111.0, 20.0, times stored, 0.0, -1.0, then three words
    const std::vector<std::uint32_t> words = {0x462d9c00u, 0x41a00000u, 0u,        0u,
                                              0xbf800000u, 0x3f800000u, 7u, 12345u};
    auto child = [&] {
        std::fflush(stdout);
        if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
        recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
        bsfreset();
        recio::openunit(30, bin.string(), recio::Status::unknown, recio::Form::unformatted,
                        recio::Access::direct, recio::kRecordBytes);
        bsfstart(true);
        store.top = store.base;
        std::copy(words.begin(), words.end(), store.at(store.base, int(words.size())));
        storelist(20, int(words.size()));
        // a word changed in place is still in the page buffer
        int cnt = 0, at = -1, end = 0, hl = 0, len = 0;
        listinfo(20, cnt, at, end, hl, len);
        const std::uint32_t changed = 424242u;
        bsfput(at + 7, &changed, 1);
        run();
        std::_Exit(2);
    };
    EXPECT_EXIT(asmain(child), ::testing::ExitedWithCode(1), "");
    std::ifstream l(lst);
    const std::string listing(std::istreambuf_iterator<char>(l), {});
    EXPECT_NE(listing.find(std::string(" ") + c.text + "\n\n\n Vardel ends in error\n"), std::string::npos)
        << listing;
    EXPECT_TRUE(rec.cyclestage.empty());

    // The list stored before the stop is in the file.
    ASSERT_TRUE(cfzgen::openstored(bin));
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(20, count, first, last, hdrlen, length);
    ASSERT_NE(first, -1) << "the directory entry was not written";
    ASSERT_EQ(length, int(words.size()));
    std::vector<std::uint32_t> back(words.size());
    bsfget(first, back.data(), length);
    back[2] = 0; // the times-stored word
    std::vector<std::uint32_t> want = words;
    want[7] = 424242u;
    EXPECT_EQ(back, want);
    recio::closeunit(30);
    bsfreset();
    for (const fs::path& f : {lst, out, bin}) fs::remove(f);
}

INSTANTIATE_TEST_SUITE_P(Table, StopsDeathTest,
                         ::testing::Values(StopCase{"parameters", " TOO MANY PARAMETERS TO REFINE"},
                                           StopCase{"allocation", "derxph Allocation error"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Rietrefine, CycleLimitEndsWithoutConvergence)
{
    rec.cycle = Record::never;
    globflags(1, globgroup::abs1) = 0;
    rietsvc.autostrat4 = [](int& kstage, int s) {
        strategy4(kstage, s);
        for (int k = 1; k <= kCycleSlots; ++k) {
            globflags(k, globgroup::abs1) = 1;
            globflags(k, globgroup::abs2) = 1;
            refflags(k, 51, 1) = 1;
        }
    };
    Listing lst;
    EXPECT_EQ(run(), 1111);
    const std::string out = lst.text();
    EXPECT_EQ(rec.cyclestage.size(), std::size_t(kMaxCycles)); // the 501st is not run
    EXPECT_EQ(cyclecount, kMaxCycles + 1);
    EXPECT_TRUE(hasbox(out, "Automatic Refinement completed. Convergence NOT reached, GoF =    1.234"))
        << out;
    EXPECT_EQ(count(out, ">>>>>> WARNING <<<<<<"), 1);
    for (int k = 1; k <= kCycleSlots; ++k) {
        EXPECT_EQ(globflags(k, globgroup::zero), 0);
        EXPECT_EQ(globflags(k, globgroup::bkg), 0);
        EXPECT_EQ(globflags(k, globgroup::abs1), 1);
        EXPECT_EQ(globflags(k, globgroup::abs2), 1);
        for (int p = 1; p <= 2; ++p) {
            EXPECT_EQ(refflags(k, parslot::scale, p), 0);
            EXPECT_EQ(refflags(k, 51, p), 0);
        }
    }
}

TEST_F(Rietrefine, RejectedCyclesRepeatEachStageOnceThenGiveUp)
{
    rec.cycle = Record::rejecting;
    Listing lst;
    EXPECT_EQ(run(), 1111);
    const std::string out = lst.text();
    EXPECT_EQ(rec.stages, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(rec.cyclestage, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_TRUE(hasbox(out, "Automatic Refinement completed. Convergence NOT reached, GoF =    1.234")) << out;
    // the repeat round of a stage starts from the reset damping
    EXPECT_EQ(rec.cellfactor[1], 0.5);
    EXPECT_EQ(rec.cellfactor[2], 0.02);
    EXPECT_EQ(rec.cellfactor[3], 0.5);
}

TEST_F(Rietrefine, EmptySlotsPassEveryStageWithoutACycle)
{
    rietsvc.autostrat4 = nostrategy;
    Listing lst;
    EXPECT_EQ(run(), 1111);
    const std::string out = lst.text();
    EXPECT_TRUE(rec.cyclestage.empty());
    EXPECT_EQ(rec.stages, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cyclecount, 0);
    EXPECT_TRUE(hasbox(out, "Automatic Refinement completed. Convergence reached, GoF =    0.000")) << out;
}

TEST_F(Rietrefine, UserModeRunsTheSlotsItWasGiven)
{
    runflags.noauto = 1;
    derdims = {8, 5, 3, 20};
    rietsvc.autostrat4 = [](int&, int) { ADD_FAILURE() << "no strategy in user mode"; };
    ncycslots = 3; // slots 1 and 2 refine, slot 3 has nothing left
    for (int k = 1; k <= 2; ++k) refflags(k, parslot::scale, 1) = 1;
    rec.converge = 99;
    Listing lst;
    EXPECT_EQ(run(), 1111);
    const std::string out = lst.text();
    EXPECT_EQ(rec.cyclestage, (std::vector<int>{5, 5}));
    EXPECT_TRUE(hasbox(out, "User Refinement completed. Convergence reached, GoF =    1.234")) << out;
    EXPECT_EQ(derxph.n1, 0); // freed; they had the extents rietstages left
}

// Strategy word 0 (find 1) goes through the first-strategy choice; its
// double leaves strategy 1, which runs the orientation procedure at stage 1.
TEST_F(Rietrefine, FirstStrategyChoiceAndOrientationProcedure)
{
    findflag = 1;
    rietsvc.autostratinit = [](int& strategy, int& kstage) {
        say("autostratinit " + std::to_string(strategy) + " " + std::to_string(kstage));
        strategy = 1;
    };
    rietsvc.reflfiles = [](int p, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, int one, int n,
                           int&) {
        EXPECT_EQ(printlevel, 2);
        say("reflfiles " + std::to_string(p) + " " + std::to_string(one) + " " + std::to_string(n));
    };
    rietsvc.opprocedure = [](int& strategy, int& kstage, int&, Array2<double>&, Array3<int>&, Array3<double>&,
                             Array3<double>&, Array3<double>&, Array3<double>&, int& st) {
        say("opprocedure " + std::to_string(strategy) + " " + std::to_string(kstage));
        st = 0;
    };
    rietsvc.autostrat1 = [](int& strategy, int& kstage) {
        say("autostrat1 " + std::to_string(strategy) + " " + std::to_string(kstage));
        int st = kstage;
        strategy4(st, 0);
    };
    Listing lst;
    EXPECT_EQ(run(), 1111);
    ASSERT_GE(rec.calls.size(), 6u);
    const std::vector<std::string> first(rec.calls.begin(), rec.calls.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"autostratinit 0 1", "reflfiles 1 1 12", "reflfiles 2 1 12",
                                               "opprocedure 1 1", "autostrat1 1 1", "autostrat1 1 2"}));
    EXPECT_EQ(printlevel, 1);
    EXPECT_EQ(resultflags.shortres, 1);
}

TEST_F(Rietrefine, OrientationProcedureStatusEndsTheDriver)
{
    findflag = 1;
    rietsvc.autostratinit = [](int& strategy, int&) { strategy = 1; };
    rietsvc.opprocedure = [](int&, int&, int&, Array2<double>&, Array3<int>&, Array3<double>&, Array3<double>&,
                             Array3<double>&, Array3<double>&, int& st) { st = 1111; };
    Listing lst;
    EXPECT_EQ(run(), 1111);
    EXPECT_TRUE(rec.cyclestage.empty());
    EXPECT_TRUE(rec.calls.empty()); // no final listings, nothing stored
}

// ---------------------------------------------------------------- restarts

struct RestartCase {
    int request, synchrotron;
    double w;
    std::vector<std::string> queued;
};

class Restart : public Rietrefine, public ::testing::WithParamInterface<RestartCase> {};

// The request made during the pass, as the Restart menu makes it at a prompt.
int requested = 0;

TEST_P(Restart, StoredRequestQueuesTheSteps)
{
    const RestartCase& c = GetParam();
    requested = c.request;
    rietsvc.phaseprofiles = [](int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&,
                               Array3<double>&) { runflags.restart = requested; };
    runflags.noauto = 0;
    datasettings.synchrotron = c.synchrotron;
    phasesets.profiletype[1] = profiletype::pearson7;
    phasesets.intmodel[2] = 1;
    anisoflags.sw[1][2] = 1;
    for (int p = 1; p <= 2; ++p) {
        for (int j = 1; j <= 44; ++j) phasesets.phrecord[p][j] = 0.25;
        for (int r = 1; r <= 5; ++r) {
            sf(r, 1, p) = 10.0 + r;
            fo(r, 1, p) = 20.0 + r;
        }
    }
    for (int i = 1; i <= 39; ++i) globpars[i] = 2.0;
    rietsvc.autostrat4 = nostrategy;
    Listing lst;
    EXPECT_EQ(run(), 0);
    std::vector<std::string> tail(rec.calls.end() - static_cast<long>(c.queued.size()), rec.calls.end());
    EXPECT_EQ(tail, c.queued);
    EXPECT_EQ(runflags.noauto, 0);
    EXPECT_EQ(runflags.restart, 0);
    EXPECT_EQ(anisoflags.sw[1][2], 0);
    // the Le Bail phase keeps the moduli of its partition as |F|
    EXPECT_EQ(sf(3, 1, 2), 23.0);
    EXPECT_EQ(sf(3, 1, 1), 13.0);
    if (c.request == 1) {
        for (int p = 1; p <= 2; ++p)
            for (int j = 1; j <= 44; ++j) {
                double expect = 0.0;
                if (j == phrec::w) expect = c.w;
                if (j == phrec::m0) expect = p == 1 ? 1.5 : 0.5;
                EXPECT_EQ(phasesets.phrecord[p][j], expect) << p << " " << j;
            }
        for (int i = 1; i <= 38; ++i) EXPECT_EQ(globpars[i], 0.0);
        EXPECT_EQ(globpars[39], 2.0);
    } else {
        EXPECT_EQ(phasesets.phrecord[1][phrec::w], 0.25);
        EXPECT_EQ(globpars[1], 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Restart,
    ::testing::Values(
        RestartCase{1, 0, 0.1,
                    {"putreflarr", "savedirq", "queuedir \"%prelim      \" 13 13", "queuedir \"%rietveld      \" 15 15",
                     "loaddirq 2"}},
        RestartCase{1, 1, 0.003,
                    {"putreflarr", "savedirq", "queuedir \"%prelim      \" 13 13", "queuedir \"%rietveld      \" 15 15",
                     "loaddirq 2"}},
        RestartCase{2, 0, 0.0, {"putreflarr", "savedirq", "queuedir \"%rietveld      \" 15 15", "loaddirq 1"}}));

// A pass started by a restart refines and ends as any other: its own start
// request is spent, so nothing is queued again and the refined profiles are
// stored as they are.
TEST_F(Rietrefine, APassStartedByARestartDoesNotQueueAnother)
{
    for (int request : {1, 2}) {
        rec.calls.clear();
        runflags.restart = request;
        runflags.noauto = 0;
        rietsvc.autostrat4 = nostrategy;
        phasesets.phrecord[1][phrec::w] = 0.25;
        Listing lst;
        EXPECT_EQ(run(), 1111) << request;
        for (const auto& call : rec.calls) EXPECT_EQ(call.find("queuedir"), std::string::npos) << call;
        EXPECT_EQ(phasesets.phrecord[1][phrec::w], 0.25) << request;
        EXPECT_EQ(runflags.restart, 0);
    }
}

TEST_F(Rietrefine, FailingQueueLeavesAfterStoring)
{
    requested = 1;
    rietsvc.phaseprofiles = [](int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&,
                               Array3<double>&) { runflags.restart = requested; };
    rietsvc.autostrat4 = nostrategy;
    rietsvc.queuedir = [](int&, std::string_view, int, int, int& st) {
        say("queuedir");
        st = -1;
    };
    Listing lst;
    EXPECT_EQ(run(), 0);
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[rec.calls.size() - 3], "putreflarr");
    EXPECT_EQ(rec.calls.back(), "queuedir"); // no second line, no loaddirq
}

} // namespace
