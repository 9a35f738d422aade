// Refining atoms needs the atomic derivative arrays at their full extents:
// after an automatic-mode start-up (one atom of one point) a strategy that
// flags an atom's B ends the run with a message naming the phase and the
// array; the same flag set after the new allocation of the strategy-change
// path refines B.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stophelp.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "rietveld/rietrefine.hpp"
#include "rietveld/flags.hpp"
#include "tests/lssynth.hpp"

namespace {

namespace fs = std::filesystem;

// B of zincite's Zn (atom 1) and the scales in every slot.
void flagb(int& kstage, int)
{
    kstage = 4;
    for (int k = 1; k <= kCycleSlots; ++k)
        for (int p = 1; p <= nphasework.nphase; ++p) {
            refflags(k, parslot::scale, p) = 1;
            if (lssynth::phaseatoms[p] == lssynth::Atoms::zincite) refflags(k, lssynth::atomplace(1, 4), p) = 1;
        }
}

class DerivGuard : public ::testing::Test {
protected:
    fs::path scratch, back;
    int zn = 0; // the zincite phase

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "vardel-guard-XXXXXX").string();
        scratch = mkdtemp(tmpl.data());
        back = fs::current_path();
        fs::current_path(scratch);
        lssynth::Truth t;
        t.atoms = lssynth::Atoms::zincite;
        lssynth::setup(3, 2000, 0.05, 4, 5, t);
        for (int k = 1; k <= kCycleSlots; ++k) {
            globflags(k, globgroup::bkg) = globflags(k, globgroup::zero) = 0;
            for (int p = 1; p <= nphasework.nphase; ++p)
                for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
        }
        for (int p = 1; p <= nphasework.nphase; ++p)
            if (lssynth::phaseatoms[p] == lssynth::Atoms::zincite) zn = p;
        nphasework.maxatoms = 2;
        winmode = 0;
        grafopen = 0;
        runflags = Runflags{};
        findflag = 0;
        printlevel = 0;
        RietServices s = rietservices();
        s.phaseprofiles = [](int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
        s.rftable = [] {};
        s.peakwindows = [](int, int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
        s.autostrat4 = flagb;
        s.cyclesummary = [] {};
        s.finalresults = [](int) {};
        s.finalparams = [](int) {};
        s.plotdata = [](double, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
        s.corrsnapshot = [] {};
        s.putcoords = [](int) {};
        s.putcells = [] {};
        s.putreflarr = [](Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {};
        s.wrpattern = [](int) {};
        s.wrphpar = [](int) {};
        rietsvc = s;
    }
    void TearDown() override
    {
        rietsvc = rietservices();
        winmode = 1;
        fs::current_path(back);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    int run()
    {
        int status = -99;
        rietrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
        return status;
    }
};

// The cases that end the run in a child process.
using DerivGuardDeathTest = DerivGuard;

TEST_F(DerivGuardDeathTest, AtomsFlaggedAfterAnAutomaticStartEndTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // the child of the death test makes a scratch folder of its own
    const fs::path lst = fs::temp_directory_path() / "vardel_derivguard.lst";
    const fs::path out = fs::temp_directory_path() / "vardel_derivguard.stdout";
    EXPECT_EXIT(
        asmain([&] {
            std::fflush(stdout);
            if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
            recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
            run();
            std::_Exit(2);
        }),
        ::testing::ExitedWithCode(1), "");
    std::ifstream l(lst);
    const std::string listing(std::istreambuf_iterator<char>(l), {});
    EXPECT_NE(listing.find(" Phase " + std::to_string(zn) +
                           ": refining its atoms needs derx of 2000 points x 2 atoms, but it holds 1 x 1 for 3 phases"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" Vardel ends in error"), std::string::npos) << listing;
    fs::remove(lst);
    fs::remove(out);
}

TEST_F(DerivGuard, AtomsFlaggedAfterTheStrategyChangeAreRefined)
{
    // user mode after a changed strategy: the driver keeps the extents that
    // the change chose for refined atoms
    runflags.noauto = 1;
    ncycslots = 2;
    int dummy = 0;
    flagb(dummy, 0);
    atomflags = AtomFlags{};
    atomflags.sw[std::size_t(zn)][4][1] = 1; // Zn's B is free
    int n = 0;
    clrlebflags(n);
    ASSERT_GT(n, 0);
    derdims.atoms = nphasework.maxatoms;
    derdims.refls = nphasework.maxrefl;
    derdims.points = patarrays.npts;
    const double b0 = atomvalue(zn, 1, 4);
    EXPECT_EQ(run(), 1111);
    EXPECT_NE(atomvalue(zn, 1, 4), b0);
    EXPECT_GT(phpars.esd(lssynth::atomplace(1, 4), zn), 0.0);
}

} // namespace
