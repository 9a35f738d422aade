// The dialog "Set parameters to refine" and its grids: what "OK" stores with
// automatic refinement on and off, the cycle slots, the grid columns (whole
// tensors, the column f1 that is never stored), the atom grid across phases
// and scrolling, the texts, Cancel and the refresh request, and the phase
// list left alone.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "paramfix.hpp"

#include "app/workflow.hpp"
#include "dialogs/refineflag.hpp"
#include "rietveld/flags.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace guiharness;

namespace {

// Controls: 2 "Eps", 3 "Automatic Refinement", 4/5 weighting arrows,
// 7 "Refine Instrument Zero", 8 "Refine Background", 9/10 cycle arrows,
// 12-15 damping factors, 16 "OK", 17 "Cancel", tabs 18-22, then the grid:
// on tabs 1-4 the phase list 23 and its check boxes from 24, row by row.
const std::string kOK = "ctl 16\n", kCancel = "ctl 17\n", kAuto = "ctl 3\n";
std::string ctl(int k, int times = 1)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += "ctl " + std::to_string(k) + "\n";
    return s;
}
std::string tab(int k) { return ctl(17 + k); }
// Check box of phase row r (from 1) and column c of a tab with n columns.
std::string cell(int r, int c, int n) { return ctl(24 + (r - 1) * n + c - 1); }

std::string typeinto(int k, const std::string& t)
{
    std::string s = ctl(k) + "key <End>\n";
    for (int i = 0; i < 12; ++i) s += "key <BS>\n";
    return s + (t.empty() ? "" : "key \"" + t + "\"\n");
}

// The fixture's flags: slot 1 of every phase with Scale and the W tensor's
// first component, zero and background on; other slots hold 7.
void setflags()
{
    refflags = RefFlags{};
    globflags = GlobFlags{};
    for (int p = 1; p <= 3; ++p)
        for (int k = 2; k <= kCycleSlots; ++k)
            for (int place : {parslot::scale, parslot::aniso, parslot::aniso + 1, atomplace(1, 1)}) refflags(k, place, p) = 7;
    for (int p = 1; p <= 3; ++p) {
        refflags(1, parslot::scale, p) = 1;
        refflags(1, parslot::aniso, p) = 1; // W 11 only
    }
    for (int k = 1; k <= kCycleSlots; ++k) {
        globflags(k, globgroup::zero) = k == 1 ? 1 : 7;
        globflags(k, globgroup::bkg) = k == 1 ? 1 : 7;
    }
    ncycslots = 5;
    refcycles = 0;
    epsconv = 1e-6;
    dampfac = DampFac{0.1, 0.5, 0.25, 1.5};
    weightscheme = 2;
    runflags = Runflags{};
    runflags.noauto = 1;
}

int rundialog(const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    platform::clearlog();
    platform::loadscript(script);
    int status = 99;
    refineflagdlg(status);
    unsetenv("VARDEL_LOG_TEXT");
    return status;
}

} // namespace

TEST(Refineflag, Goldens)
{
    static const char* const kNames[6] = {"", "profile", "preforient", "cell", "anispeaks", "structpar"};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(kNames[k]);
        paramfix::setphases();
        setflags();
        const std::string name = std::string("dialog_refine_") + kNames[k];
        EXPECT_EQ(rundialog(tab(k) + "snap " + name + "\n" + kCancel), -27);
        expectdlgsnap(name);
    }
    paramfix::setphases();
    setflags();
    runflags.noauto = 0;
    EXPECT_EQ(rundialog("snap dialog_refine_auto\n" + kCancel), -27);
    expectdlgsnap("dialog_refine_auto");
}

namespace {

// The y of row r of the opened phase choice of "Struct. Par." (its arrow is
// control 23), measured from a first opening.
std::string choose(int r)
{
    static int top = 0;
    if (top == 0) {
        rundialog(tab(5) + kCancel);
        top = ctrltable[23].y1 - 2 + lineheight + 1;
    }
    const int y = top + static_cast<int>(1.4 * (r - 1) * fontcell.height + 0.2 * fontcell.height) + 8;
    return ctl(23) + "click 150 " + std::to_string(y) + "\n";
}

struct Snapshot {
    std::vector<int> flags;
    GlobFlags glob;
    int ncyc;
    double eps;
    DampFac damp;
    int weight, noauto;
};
Snapshot stored()
{
    return {refflags.flags, globflags, ncycslots, epsconv, dampfac, weightscheme, runflags.noauto};
}
bool same(const Snapshot& a, const Snapshot& b)
{
    return a.flags == b.flags && a.glob.f == b.glob.f && a.ncyc == b.ncyc &&
           std::memcmp(&a.eps, &b.eps, sizeof a.eps) == 0 && std::memcmp(&a.damp, &b.damp, sizeof a.damp) == 0 &&
           a.weight == b.weight && a.noauto == b.noauto;
}

} // namespace

TEST(Refineflag, AutomaticRefinementStoresOnlyItsThreeWords)
{
    paramfix::setphases();
    setflags();
    runflags.noauto = 0;
    weightscheme = 0;
    const Snapshot before = stored();
    // Tabs, check boxes, arrows and a grid cell do nothing; Eps can be typed.
    const std::string clicks = tab(3) + ctl(7) + ctl(8) + ctl(4) + ctl(10, 3) + cell(1, 1, 8) + ctl(12) + "key \"5\"\n";
    EXPECT_EQ(rundialog(clicks + typeinto(2, "0.01") + kOK), 0);
    EXPECT_EQ(weightscheme, 1); // 0 shows as 1 and is stored as 1
    EXPECT_EQ(epsconv, 0.01);
    EXPECT_EQ(runflags.noauto, 0);
    EXPECT_TRUE(refflags.flags == before.flags);
    EXPECT_TRUE(globflags.f == before.glob.f);
    EXPECT_EQ(ncycslots, before.ncyc);
    EXPECT_EQ(std::memcmp(&dampfac, &before.damp, sizeof dampfac), 0);
    EXPECT_EQ(refcycles, 10);
}

TEST(Refineflag, CycleSlotsAndGlobalFlags)
{
    struct Case {
        std::string name;
        std::string script;
        int cycles;
        int zero, bkg;
    };
    const Case cases[] = {
        {"three cycles", ctl(10, 7), 3, 1, 1},
        {"ten cycles, zero off", ctl(7), 10, 0, 1},
        {"one cycle, background off", ctl(10, 12) + ctl(8), 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paramfix::setphases();
        setflags();
        const Snapshot before = stored();
        // Scale of phase 2 off, u of phase 1 on.
        EXPECT_EQ(rundialog(c.script + cell(2, 1, 8) + cell(1, 4, 8) + kOK), 0);
        EXPECT_EQ(ncycslots, c.cycles);
        EXPECT_EQ(refcycles, c.cycles);
        EXPECT_EQ(runflags.noauto, 1);
        for (int k = 1; k <= kCycleSlots; ++k) {
            const bool in = k <= c.cycles;
            EXPECT_EQ(refflags(k, parslot::scale, 2), in ? 0 : 7) << k;
            EXPECT_EQ(refflags(k, parslot::scale, 1), in ? 1 : 7) << k;
            EXPECT_EQ(refflags(k, parslot::u, 1), in ? 1 : 0) << k;
            EXPECT_EQ(globflags(k, globgroup::zero), in ? c.zero : 7) << k;
            EXPECT_EQ(globflags(k, globgroup::bkg), in ? c.bkg : 7) << k;
            // The W tensor shown from its first component, stored whole.
            for (int j = 0; j < 6; ++j) EXPECT_EQ(refflags(k, parslot::aniso + j, 3), in ? 1 : (j < 2 ? 7 : 0)) << k;
        }
        EXPECT_EQ(std::memcmp(&dampfac, &before.damp, sizeof dampfac), 0);
        EXPECT_EQ(epsconv, 1e-6);
    }
}

TEST(Refineflag, GridColumnsAndRows)
{
    paramfix::setphases();
    setflags();
    // "Anis. Peaks": W of phase 1 shows set.
    EXPECT_EQ(rundialog(tab(4) + kCancel), -27);
    EXPECT_TRUE(logged("\"W\""));
    EXPECT_EQ(flaggridbuf.f[1][21], 1);
    EXPECT_EQ(flaggridbuf.f[1][22], 0);

    // "f1" (column 2 of "Pref.Orient.") takes a cross and stores nothing; a
    // click below the last phase row does nothing.
    EXPECT_EQ(rundialog(tab(2) + kOK), 0);
    const Snapshot before = stored();
    setflags();
    const Ctrlentry last = ctrltable[24 + 2 * 6 + 5];
    const std::string below = "click " + std::to_string(last.x1 + 5) + " " + std::to_string(last.y2 + 12) + "\n";
    EXPECT_EQ(rundialog(tab(2) + cell(1, 2, 6) + below + kOK), 0);
    EXPECT_EQ(flaggridbuf.f[1][10], 1);
    EXPECT_TRUE(same(stored(), before));
}

TEST(Refineflag, AtomGrid)
{
    paramfix::setphases();
    setflags();
    // Atoms 201 to 250 of phase 2 flagged in slot 1 are stored into the
    // cycle slots like the others.
    for (int a = 201; a <= 250; ++a) refflags(1, atomplace(a, 4), 2) = 1;
    EXPECT_EQ(rundialog(ctl(10, 5) + kOK), 0);
    for (int a = 1; a <= 250; ++a)
        for (int k = 1; k <= 5; ++k) ASSERT_EQ(refflags(k, atomplace(a, 4), 2), a > 200 ? 1 : 0) << a << " " << k;

    // Struct. Par.: the atom list of quartz (25 atoms, four rows, its bar
    // 31-35, the boxes from 36) scrolled to atom 6, then big chosen: each
    // row shows the flags of the atom beside it. Atom 1 of big carries x.
    setflags();
    refflags(1, atomplace(1, 1), 2) = 1;
    refflags(1, atomplace(6, 2), 1) = 1;
    const std::string scrolled = tab(5) + ctl(35, 5);
    EXPECT_EQ(rundialog(scrolled + choose(2) + ctl(36) + ctl(41 + 2) + kOK), 0);
    // Row 1 of big is atom 1: its x flag cleared; row 2 is atom 2: y set.
    EXPECT_EQ(refflags(1, atomplace(1, 1), 2), 0);
    EXPECT_EQ(refflags(1, atomplace(2, 3), 2), 1);
    EXPECT_EQ(refflags(1, atomplace(6, 2), 1), 1);

    // Scrolled to atom 6 of quartz, a click on row 1, column y clears atom
    // 6's flag.
    setflags();
    refflags(1, atomplace(6, 2), 1) = 1;
    EXPECT_EQ(rundialog(scrolled + ctl(37) + kOK), 0);
    EXPECT_EQ(refflags(1, atomplace(6, 2), 1), 0);
    EXPECT_EQ(refflags(1, atomplace(1, 2), 1), 0);
}

TEST(Refineflag, TextsKeysAndCancel)
{
    paramfix::setphases();
    setflags();
    // Untouched texts keep their values: eps 1e-6 shows as 0.00000.
    EXPECT_EQ(rundialog(cell(1, 1, 8) + kOK), 0);
    EXPECT_TRUE(logged("\" 0.00000\""));
    EXPECT_TRUE(logged("\" 0.2500\""));
    EXPECT_EQ(epsconv, 1e-6);
    EXPECT_EQ(dampfac.atoms, 0.25);

    // A typed damping factor; a refused one.
    setflags();
    EXPECT_EQ(rundialog(typeinto(13, "0.75") + typeinto(14, "1..2") + kOK + "key <Enter>\n"), 0);
    EXPECT_EQ(dampfac.cell, 0.75);
    EXPECT_EQ(dampfac.atoms, 0.25);
    EXPECT_TRUE(loggedbox("Damp. Factors: (3) 1..2 is not a number. It will be ignored."));

    // Ctrl-L and Cancel store nothing; the next opening shows the stored flags.
    for (const std::string& end : {std::string("key <Ctrl-L>\n"), kCancel}) {
        setflags();
        const Snapshot before = stored();
        const int want = end == kCancel ? -27 : -12;
        EXPECT_EQ(rundialog(ctl(10, 2) + ctl(7) + cell(1, 1, 8) + tab(5) + ctl(36) + typeinto(2, "0.5") + end), want);
        EXPECT_TRUE(same(stored(), before));
        EXPECT_EQ(refcycles, 10);
    }
    EXPECT_EQ(rundialog(kCancel), -27);
    EXPECT_EQ(flaggridbuf.f[1][1], 1);

    // Automatic refinement off and on keeps the flags toggled.
    setflags();
    EXPECT_EQ(rundialog(cell(1, 1, 8) + kAuto + kAuto + kOK), 0);
    EXPECT_EQ(refflags(1, parslot::scale, 1), 0);
    EXPECT_EQ(runflags.noauto, 1);
}

TEST(Refineflag, PhaseListLeftAlone)
{
    paramfix::setphases();
    setflags();
    nphasework.nphase = 2;
    EXPECT_EQ(rundialog(cell(2, 1, 8) + kOK), 0);
    EXPECT_EQ(phasefiles.count, 3);
    EXPECT_EQ(refflags(1, parslot::scale, 3), 1); // the third phase is not in the work area
    EXPECT_EQ(refflags(1, parslot::scale, 2), 0);
}

TEST(Refineflag, NextRefinementRefinesWhatWasChosen)
{
    // Only Scale and W flagged, three cycles: each cycle refines one scale
    // and six W components per phase; the seven other slots stay clear.
    paramfix::setphases();
    setflags();
    refflags = RefFlags{};
    globflags = GlobFlags{};
    std::string s = ctl(10, 7);
    for (int p = 1; p <= 3; ++p) s += cell(p, 1, 8);
    s += tab(4);
    for (int p = 1; p <= 3; ++p) s += cell(p, 1, 6);
    EXPECT_EQ(rundialog(s + kOK), 0);
    int n = 0;
    countrefined(n);
    EXPECT_EQ(n, 3 * 3 * (1 + 6));
    EXPECT_EQ(ncycslots, 3);
}
