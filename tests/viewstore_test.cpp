// Keeping the viewer's edits: list 15 rewritten with every phase, the
// molecule store at Exit (order, records, hidden atoms, orientation, user
// bonds, restraints and list 31), Save and Restore through the command
// loop, the orientation presets and the ring idealisation.
//
// A probe runs inside the loop at each Ctrl-P of a script.

#include "bsffixture.hpp"
#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "gui/guisvc.hpp"
#include "gui/statusline.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "store/coords.hpp"
#include "viewer/molstore.hpp"
#include "viewer/viewloop.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

namespace {

// ------------------------------------------------------------ list 15

std::vector<std::uint32_t> listwords(listtype k)
{
    const bsftest::Entry e = bsftest::info(k);
    std::vector<std::uint32_t> w(std::size_t(std::max(e.length, 0)));
    if (!w.empty()) bsfget(e.first, w.data(), int(w.size()));
    return w;
}

class ViewStoreList : public bsftest::BsfFixture {
protected:
    void TearDown() override
    {
        viewsettings = Viewsettings{};
        atomtab = Atomtab{};
        BsfFixture::TearDown();
    }
};

// Atom i of phase q (version 0 as first stored, 1 the edited atoms): type
// codes with and without sub-codes, negative ones and multiples of 100.
void fillatoms(int q, int n, int version)
{
    for (int i = 1; i <= n; ++i) {
        const int kind = (q + i + version) % 4;
        atomtab.type(i) = kind == 0 ? 800 + i : kind == 1 ? -(1400 + i) : kind == 2 ? 2600 : 600;
        for (int k = 1; k <= 5; ++k) atomtab.par(i, k) = q + 0.1 * i + 0.01 * k + 0.5 * version;
        atomtab.b(i) = 0.3 * i + version;
        atomtab.label(i) = "P" + std::to_string(q) + "A" + std::to_string(i) + (version ? "e" : "");
    }
    atomtab.natoms = n;
}

void settings(int version)
{
    viewsettings = Viewsettings{};
    viewsettings.flag = 3 + version;
    for (int i = 0; i < 8; ++i) viewsettings.words[std::size_t(i)] = 0.25 * i + version;
    for (int i = 0; i < 9; ++i) viewsettings.matrix[std::size_t(i)] = i % 4 == 0 ? 1.0 - 0.1 * version : 0.05 * version;
}

TEST_F(ViewStoreList, EveryPhaseKeptWordForWord)
{
    struct Case {
        std::vector<int> counts; // atoms of the stored phases
        int p, natoms;           // the phase rewritten and its new count
    };
    const Case cases[] = {
        {{}, 1, 3},         {{3}, 1, 2},       {{3, 2}, 1, 1},    {{3, 2}, 2, 4},
        {{2, 3, 1}, 2, 0},  {{2, 3, 1}, 3, 5}, {{2, 3}, 3, 2},    {{3, 2, 2}, 1, 3},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(run));
        const int n = std::max(int(c.counts.size()), c.p);

        // The list as stored, then phase p rewritten with the new atoms and
        // the new settings.
        ASSERT_EQ(openbsf(file("keep" + std::to_string(run) + ".bin")), 1);
        settings(0);
        for (int q = 1; q <= int(c.counts.size()); ++q) {
            fillatoms(q, c.counts[std::size_t(q - 1)], 0);
            wrcoord(atomtab.natoms, q);
        }
        settings(1);
        fillatoms(c.p, c.natoms, 1);
        const Atomtab edited = atomtab;
        wrcoordkeep(c.natoms, c.p);
        const std::vector<std::uint32_t> kept = listwords(15);
        int ends[Coordptr::kMaxPhases + 1] = {};
        std::copy(coordptr.end, coordptr.end + n + 1, ends);
        // atomtab still holds phase p's atoms.
        EXPECT_EQ(atomtab.natoms, c.natoms);
        for (int i = 1; i <= c.natoms; ++i) {
            EXPECT_EQ(atomtab.label(i), edited.labels[std::size_t(i - 1)]);
            EXPECT_EQ(atomtab.type(i), edited.types[std::size_t(i - 1)]);
        }

        // Phases 1 to n written in turn, phase p with the new atoms.
        ASSERT_EQ(openbsf(file("turn" + std::to_string(run) + ".bin")), 1);
        for (int q = 1; q <= n; ++q) {
            if (q == c.p) atomtab = edited;
            else fillatoms(q, c.counts[std::size_t(q - 1)], 0);
            wrcoord(atomtab.natoms, q);
        }
        const std::vector<std::uint32_t> turn = listwords(15);
        ASSERT_EQ(kept.size(), turn.size());
        for (std::size_t w = 0; w < kept.size(); ++w)
            if (w != 2) {
                EXPECT_EQ(kept[w], turn[w]) << "word " << w + 1;
            }
        for (int q = 1; q <= n; ++q) EXPECT_EQ(ends[q], coordptr.end[q]) << q;

        // And every phase loads back.
        for (int q = 1; q <= n; ++q) {
            ASSERT_EQ(openbsf(file("keep" + std::to_string(run) + ".bin")), 0);
            int natoms = 0, m = q;
            ldcoord(natoms, m);
            EXPECT_EQ(natoms, q == c.p ? c.natoms : c.counts[std::size_t(q - 1)]);
        }
        ++run;
    }
}

// --------------------------------------------------------- the viewer

using namespace viewhelp;

std::function<void()> probe;
int probes = 0;

void probeslot(int& status)
{
    status = 0;
    ++probes;
    if (probe) probe();
}

int logcount(const std::string& text)
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// Exit with NO and with YES: the column's first button (control 5), then
// the box's NO (3) or YES (2).
const std::string kExitNo = "ctl 5\nctl 3\n";
const std::string kExitYes = "ctl 5\nctl 2\n";

double dist(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 cart(int atom)
{
    return matvec(orthmat.o, {atomtab.par(atom, 1), atomtab.par(atom, 2), atomtab.par(atom, 3)});
}

// The six corners of a regular hexagon of side 1.39 angstrom about the
// middle of a 12-angstrom cell, in a tilted plane, as fractions; each moved
// by up to 0.05 angstrom when shake is set.
std::vector<Site> ring(bool shake)
{
    const double side = 1.39, a = 12;
    Vec3 u = {1, 0.3, -0.2}, n = {0.2, 0.5, 1};
    auto unit = [](Vec3 v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return Vec3{v[0] / l, v[1] / l, v[2] / l};
    };
    n = unit(n);
    const double un = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    u = unit({u[0] - un * n[0], u[1] - un * n[1], u[2] - un * n[2]});
    const Vec3 v = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    // Fixed moves within the sphere of 0.05 angstrom.
    const double moves[6][3] = {{0.02, -0.03, 0.01}, {-0.028, 0.02, 0.03}, {0.01, 0.025, -0.028},
                                {-0.015, -0.01, -0.03}, {0.03, 0.028, 0.002}, {-0.02, 0.01, 0.026}};
    std::vector<Site> s;
    for (int k = 0; k < 6; ++k) {
        const double t = k * 3.14159265358979 / 3;
        Vec3 p{};
        for (int i = 0; i < 3; ++i)
            p[std::size_t(i)] = 6 + side * (std::cos(t) * u[std::size_t(i)] + std::sin(t) * v[std::size_t(i)]) +
                                (shake ? moves[k][i] : 0);
        s.push_back({"c", p[0] / a, p[1] / a, p[2] / a, 1.5, 1, 1});
    }
    return s;
}

class ViewStore : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain(720, 463);
        const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
        for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
        plotxform.leftmargin = 88;
        plotxform.bottommargin = 0;
        guisvc.saveimage = probeslot;
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
        probe = nullptr;
        probes = 0;
        picklist = Picklist{};
        statmsg = Statmsg{};
        platform::clearlog();
    }
    void TearDown() override
    {
        guisvc = guiservices();
        viewhooks = Viewhooks{};
        probe = nullptr;
        picklist = Picklist{};
        statmsg = Statmsg{};
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
    void run(const std::string& script)
    {
        platform::loadscript(script);
        asmain([&] { viewstart(2); });
    }

    enum Kind { quartz, molecule };
    // Phase 1 (quartz, or a flat C(1) bonded to O(2), O(3) and N(4), with distinct
    // site factors and type codes with sub-codes) with labels, then rock
    // salt as phase 2; phase 1 loaded for the viewer.
    void twophases(Kind kind)
    {
        if (kind == quartz) {
            storequartz(1);
            atomtab.label(1) = "Si(1)";
            atomtab.label(2) = "O(2)";
        } else {
            storephase(1, "p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
                       {{"c", 0.5, 0.5, 0.5, 1.1, 0.3, 1},
                        {"o", 0.62, 0.5, 0.5, 1.2, 1, 0.9},
                        {"o", 0.45, 0.61, 0.5, 1.3, 0.7, 0.8},
                        {"n", 0.42, 0.4, 0.5, 1.4, 0.9, 0.7}},
                       "molecule.pha");
            const char* labels[4] = {"C(1)", "O(2)", "O(3)", "N(4)"};
            const int types[4] = {101, 202, 200, 303};
            for (int i = 1; i <= 4; ++i) {
                atomtab.label(i) = labels[i - 1];
                atomtab.type(i) = types[i - 1];
            }
        }
        wrcoord(atomtab.natoms, 1);
        storephase(2, "f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
                   {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}}, "nacl.pha");
        loadback();
    }
    // The atoms of phase q as list 15 gives them.
    static Atomtab phaseatoms(int q)
    {
        int natoms = 0, n = q;
        ldcoord(natoms, n);
        return atomtab;
    }
};

void expectsameatom(Atomtab& got, int i, Atomtab& want, int j)
{
    EXPECT_EQ(got.label(i), want.label(j)) << i;
    EXPECT_EQ(got.type(i), want.type(j)) << i;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(float(got.par(i, k)), float(want.par(j, k))) << i << " " << k;
    EXPECT_EQ(float(got.b(i)), float(want.b(j))) << i;
}

// ------------------------------------------------------ molecule store

TEST_F(ViewStore, ExitYesKeepsOrderRecordsAndTheOtherPhase)
{
    struct Case {
        Kind kind;
        int deleted, hidden;
        std::vector<int> kept;                   // old numbers, in the new order
        std::vector<std::array<int, 2>> bonds;   // the user bond list afterwards
    };
    const Case cases[] = {
        {quartz, 1, 2, {2}, {}},
        {molecule, 2, 4, {1, 3, 4}, {{1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == quartz ? "quartz" : "molecule");
        // Settings kept with the atoms; the store writes them back as loaded.
        viewsettings.flag = 6;
        for (int i = 0; i < 8; ++i) viewsettings.words[std::size_t(i)] = 0.5 * i + 0.25;
        twophases(c.kind);
        Atomtab before1 = atomtab;
        Atomtab before2 = phaseatoms(2);
        loadback();
        viewhooks = Viewhooks{};
        probe = [&] { viewatoms.at(c.hidden).radius = -viewatoms.at(c.hidden).radius; };
        // Edit (15): Delete (1) on the atom, OK (1), Done (8); a drag turns
        // the view; Exit YES.
        run("ctl 15\nctl 1\natom " + std::to_string(c.deleted) + "\nctl 1\nctl 8\nkey <Ctrl-P>\n"
            "drag 400 200 450 240 4\n" + kExitYes);
        const Mat3 turned = vieworient();
        EXPECT_GT(std::fabs(turned[0][1]) + std::fabs(turned[1][2]) + std::fabs(turned[2][0]), 0.05);

        Atomtab after1 = phaseatoms(1);
        ASSERT_EQ(after1.natoms, int(c.kept.size()));
        for (std::size_t k = 0; k < c.kept.size(); ++k) expectsameatom(after1, int(k) + 1, before1, c.kept[k]);
        Atomtab after2 = phaseatoms(2);
        ASSERT_EQ(after2.natoms, before2.natoms);
        for (int i = 1; i <= before2.natoms; ++i) expectsameatom(after2, i, before2, i);

        EXPECT_EQ(bsftest::listword<float>(15, 9), 6.0f);
        const int words[8] = {11, 12, 14, 15, 16, 22, 23, 24};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(bsftest::listword<float>(15, words[i]), float(0.5 * i + 0.25)) << words[i];
        // The orientation in header words 25 to 33, row by row.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bsftest::listword<float>(15, 25 + 3 * r + k), float(turned[std::size_t(r)][std::size_t(k)]));

        ASSERT_EQ(userbondlist.count, int(c.bonds.size()));
        for (std::size_t k = 0; k < c.bonds.size(); ++k) {
            EXPECT_EQ(userbondlist.rec[k].a, c.bonds[k][0]);
            EXPECT_EQ(userbondlist.rec[k].b, c.bonds[k][1]);
            EXPECT_EQ(userbondlist.rec[k].state, 1);
        }

        // The next entry shows the same view, from the stored atoms.
        loadback();
        viewsettings.matrix.fill(101);
        int n = 1, natoms = 0;
        ldcoord(natoms, n);
        Mat3 entry{};
        int shown = 0;
        probe = [&] {
            entry = vieworient();
            shown = viewatoms.ndisp;
        };
        run("key <Ctrl-P>\n" + kExitNo);
        EXPECT_EQ(shown, int(c.kept.size()));
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(entry[r][k], turned[r][k], 1e-6) << r << k;
        resetviewer();
    }
}

TEST_F(ViewStore, RestraintsFollowTheNewNumbers)
{
    twophases(molecule);
    setup();
    orient();
    // Atom 2 deleted in the viewer.
    viewatoms.at(2).radius = -(viewatoms.at(2).radius + 10);
    struct Rec {
        std::array<double, 6> in, out;
    };
    const Rec recs[] = {
        {{1, 1.2, 0.02, 1, 2, 0}, {0, 1.2, 0.02, 1, 2, 0}},        // names the deleted atom
        {{1, 1.3, 0.02, 3, 4, 0}, {1, 1.3, 0.02, 2, 3, 0}},
        {{2, 120, 0.03, 3, 1, 4}, {2, 120, 0.03, 2, 1, 3}},
        {{2, 109, 0.03, 1, 2, 3}, {0, 109, 0.03, 1, 2, 3}},
        {{101, 1.5, 0.02, 4, 1, 0}, {101, 1.5, 0.02, 3, 1, 0}},    // kind 1 modulo 100
        {{0, 1.1, 0.02, 4, 2, 0}, {0, 1.1, 0.02, 4, 2, 0}},        // already removed
        {{1, 1.4, 0.02, 4, 9, 0}, {0, 1.4, 0.02, 3, 9, 0}},        // no atom 9
    };
    const int n = int(std::size(recs));
    restrtab.count = n;
    restrtab.bondword = 5;
    for (int r = 0; r < n; ++r) restrtab.rec[std::size_t(r)] = recs[r].in;
    molstore(0);
    ASSERT_EQ(restrtab.count, n);
    for (int r = 0; r < n; ++r)
        for (int w = 0; w < 6; ++w) EXPECT_EQ(restrtab.rec[std::size_t(r)][std::size_t(w)], recs[r].out[std::size_t(w)]) << r << " " << w;

    const bsftest::Entry e = bsftest::info(31);
    ASSERT_EQ(e.length, 10 + 6 * n);
    EXPECT_EQ(bsftest::listword<float>(31, 6), 10.0f);
    EXPECT_EQ(bsftest::listword<float>(31, 7), 6.0f);
    EXPECT_EQ(bsftest::listword<float>(31, 8), float(n));
    EXPECT_EQ(bsftest::listword<float>(31, 9), 5.0f);
    for (int r = 0; r < n; ++r)
        for (int w = 0; w < 6; ++w) EXPECT_EQ(bsftest::listword<float>(31, 11 + 6 * r + w), float(recs[r].out[std::size_t(w)]));

    // No restraints: list 31 is not touched.
    restrtab.count = 0;
    twophases(quartz);
    setup();
    orient();
    molstore(0);
    EXPECT_EQ(bsftest::info(31).length, 10 + 6 * n);
}

TEST_F(ViewStore, CopiesOnViewKeepTheBondsOfTheBaseAtoms)
{
    // With copies on view the bond table holds their bonds; the store takes
    // the base atoms' bonds: those the bond tools saved, else the set-up's.
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "bonds edited" : "bonds of the set-up");
        twophases(molecule);
        setup();
        orient();
        if (edited) {
            userbonds.count = 1;
            userbonds.pair = {{1, 4}};
        }
        for (int& c : viewbox.cellmode) c = 3;
        int status = 0;
        expandview(status, 1);
        ASSERT_GT(viewatoms.ndisp, nbase);
        molstore(0);
        const std::vector<std::array<int, 2>> want =
            edited ? std::vector<std::array<int, 2>>{{1, 4}} : std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {1, 4}};
        ASSERT_EQ(userbondlist.count, int(want.size()));
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(userbondlist.rec[k].a, want[k][0]);
            EXPECT_EQ(userbondlist.rec[k].b, want[k][1]);
        }
        EXPECT_EQ(phaseatoms(1).natoms, 4);
        resetviewer();
    }
}

// --------------------------------------------------------- save, restore

TEST_F(ViewStore, SaveTwiceGivesTheSameList)
{
    twophases(molecule);
    std::vector<std::vector<std::uint32_t>> lists;
    probe = [&] { lists.push_back(listwords(15)); };
    // Save is control 21; its box's OK is control 2.
    run("ctl 21\nctl 2\nkey <Ctrl-P>\nctl 21\nctl 2\nkey <Ctrl-P>\n" + kExitNo);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), lists[1].size());
    for (std::size_t w = 0; w < lists[0].size(); ++w)
        if (w != 2) {
            EXPECT_EQ(lists[0][w], lists[1][w]) << "word " << w + 1;
        }
    float t0 = 0, t1 = 0;
    std::memcpy(&t0, &lists[0][2], 4);
    std::memcpy(&t1, &lists[1][2], 4);
    EXPECT_EQ(t1, t0 + 1);
    EXPECT_EQ(logcount("msgbox \"I N F O R M A T I O N\" \"Present data saved in direct access file\""), 2);
}

TEST_F(ViewStore, SaveRebuildsTheSceneOnTheNewNumbers)
{
    twophases(molecule);
    int step = 0;
    probe = [&] {
        ++step;
        SCOPED_TRACE(step);
        if (step == 1) {
            // N(4) hidden before the Save.
            viewatoms.at(4).radius = -viewatoms.at(4).radius;
        }
        if (step == 2) {
            // After the Save that dropped O(2): the entries index the stored atoms.
            ASSERT_EQ(nbase, 3);
            ASSERT_EQ(viewatoms.ndisp, 3);
            ASSERT_EQ(atomtab.natoms, 3);
            const char* labels[3] = {"C(1)    ", "O(3)    ", "N(4)    "};
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(viewatoms.at(i).label, labels[i - 1]) << i;
                EXPECT_EQ(viewatoms.at(i).base, i);
                EXPECT_EQ(atomtab.label(i), labels[i - 1]) << i;
            }
            EXPECT_GT(viewatoms.at(1).radius, 0);
            EXPECT_GT(viewatoms.at(2).radius, 0);
            EXPECT_LT(viewatoms.at(3).radius, 0) << "N(4) stays hidden";
            EXPECT_GT(viewatoms.at(3).radius, -10);
            // Bonds C-O(3) and C-N(4) in the new numbering.
            ASSERT_EQ(bondtab.nbond - bondtab.nfixed, 2);
            EXPECT_EQ(bondtab.h(1), 1);
            EXPECT_EQ(bondtab.m(1), 2);
            EXPECT_EQ(bondtab.m(2), 3);
            windowhelp::expectgolden("viewer_saved");
        }
        if (step == 3) {
            // The atom information of entry 2 reads atom 2 of atomtab.
            EXPECT_EQ(statmsg.text.substr(0, 8), "O3      ");
        }
    };
    // Delete O(2) (Edit 15, Delete 1, OK 1, Done 8); Save (21, OK 2); the
    // information of entry 2 (Info 13, Atom Info 4, a click, Cancel 1, Done
    // 8); Delete entry 2 and Save again.
    run("key <Ctrl-P>\nctl 15\nctl 1\natom 2\nctl 1\nctl 8\nctl 21\nctl 2\nkey <Ctrl-P>\n"
        "ctl 13\nctl 4\natom 2\nkey <Ctrl-P>\nctl 1\nctl 8\n"
        "ctl 15\nctl 1\natom 2\nctl 1\nctl 8\nctl 21\nctl 2\n" + kExitNo);
    EXPECT_EQ(step, 3);
    Atomtab stored = phaseatoms(1);
    ASSERT_EQ(stored.natoms, 2);
    EXPECT_EQ(stored.label(1), "C(1)    ");
    EXPECT_EQ(stored.label(2), "N(4)    ");
    EXPECT_EQ(phaseatoms(2).natoms, 2);
}

TEST_F(ViewStore, RestoreBringsBackTheStoredPhase)
{
    twophases(molecule);
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            EXPECT_LT(viewatoms.at(2).radius, -10);
            // A moved atom and a new label in atomtab.
            atomtab.par(3, 1) = 0.9;
            atomtab.label(1) = "X(9)    ";
        }
        if (step == 2) {
            ASSERT_EQ(viewatoms.ndisp, 4);
            for (int i = 1; i <= 4; ++i) EXPECT_GT(viewatoms.at(i).radius, 0) << i;
            EXPECT_EQ(atomtab.natoms, 4);
            EXPECT_EQ(atomtab.label(1), "C(1)    ");
            EXPECT_FLOAT_EQ(float(atomtab.par(3, 1)), 0.45f);
            EXPECT_EQ(viewstate.autofit, 1);
        }
    };
    // Delete O(2), then Restore (control 22).
    run("ctl 15\nctl 1\natom 2\nctl 1\nctl 8\nkey <Ctrl-P>\nctl 22\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(logcount("Sorry ! No data previously saved"), 0);

    // Without list 15 Restore only says so; the scene stays as it is.
    step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            viewatoms.at(2).radius = -(viewatoms.at(2).radius + 10);
            bsfdir(kEntryLen * 15 + 1) = 0;
        }
        if (step == 2) {
            EXPECT_LT(viewatoms.at(2).radius, -10);
            bsfdir(kEntryLen * 15 + 1) = 15;
        }
    };
    run("key <Ctrl-P>\nctl 22\nctl 2\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(logcount("msgbox \"W A R N I N G ...\" \"Sorry ! No data previously saved\""), 1);
}

// The cases that end the run in a child process.
using ViewStoreDeathTest = ViewStore;

TEST_F(ViewStoreDeathTest, SaveThatCannotStoreShowsTheErrorOnly)
{
    twophases(molecule);
    // The store's base so high that list 15 cannot be built: the run ends
    // with the overflow, and the saved box never shows.
    EXPECT_EXIT(
        {
            probe = [] { store.base = kStoreWords - 40; };
            platform::loadscript("key <Ctrl-P>\nctl 21\nwait 400\nctl 2\nctl 2\nctl 2\n");
            try {
                viewstart(2);
            } catch (const recio::Stop&) {
                std::fprintf(stderr, "info=%d overflow=%d\n", logcount("I N F O R M A T I O N"),
                             logcount("msgbox \" >>>>>>> ERROR <<<<<<< \" \"1***store"));
                std::fflush(stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "info=0 overflow=[1-9]");
}

// ---------------------------------------------------------- orientation

TEST_F(ViewStore, OrientationPresetsThroughTheCommand)
{
    // The projected length of cell axis k (1 a, 2 b, 3 c) in pixels.
    auto axispx = [](int k) {
        const Vec3& e = viewatoms.at(viewatoms.cellbase() + k).pos;
        const Vec3& o = viewatoms.at(viewatoms.cellbase() + 4).pos;
        return std::hypot((e[0] - o[0]) * plotxform.xscale, (e[1] - o[1]) * plotxform.yscale);
    };
    auto zspread = [](const std::vector<int>& atoms) {
        double lo = 1e9, hi = -1e9;
        for (int i : atoms) {
            lo = std::min(lo, viewatoms.at(i).pos[2]);
            hi = std::max(hi, viewatoms.at(i).pos[2]);
        }
        return hi - lo;
    };

    // Princ. 1 (button 1 of page 7) on a planar ring: face-on.
    load("p 1", {12, 12, 12, 90, 90, 90}, {{"c", 6}}, ring(false));
    blanklabels();
    probe = [&] {
        if (probes == 1) {
            windowhelp::expectgolden("viewer_orient_page7");
        }
        if (probes == 2) {
            EXPECT_LT(zspread({1, 2, 3, 4, 5, 6}), 1e-4);
        }
    };
    run("ctl 12\nkey <Ctrl-P>\nctl 1\nkey <Ctrl-P>\nctl 5\n" + kExitNo);
    EXPECT_EQ(probes, 2);

    // Princ. 3 on a chain: the direction of largest spread along Z.
    resetviewer();
    load("p 1", {12, 12, 12, 90, 90, 90}, {{"c", 5}},
         {{"c", 0.2, 0.3, 0.35, 1, 1, 1},
          {"c", 0.3, 0.36, 0.42, 1, 1, 1},
          {"c", 0.41, 0.41, 0.5, 1, 1, 1},
          {"c", 0.5, 0.47, 0.56, 1, 1, 1},
          {"c", 0.61, 0.53, 0.62, 1, 1, 1}});
    blanklabels();
    probes = 0;
    probe = [&] {
        int count = 0;
        princaxes(count, 1);
        ASSERT_EQ(count, 5);
        EXPECT_GT(std::fabs(principal.vectors[2][2]), 1 - 1e-6);
    };
    run("ctl 12\nctl 3\nkey <Ctrl-P>\nctl 5\n" + kExitNo);
    EXPECT_EQ(probes, 1);

    // Along a, b, c (page 8, buttons 1 to 3) on rock salt and quartz.
    for (bool cubic : {true, false}) {
        SCOPED_TRACE(cubic ? "rock salt" : "quartz");
        resetviewer();
        if (cubic) {
            load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
                 {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
        } else {
            storequartz(1);
            loadback();
        }
        probes = 0;
        probe = [&] {
            if (probes == 1) {
                if (cubic) {
                    windowhelp::expectgolden("viewer_orient_page8");
                }
                return;
            }
            EXPECT_LT(axispx(probes - 1), 1.0) << "axis " << probes - 1;
            EXPECT_GT(axispx(probes == 2 ? 2 : 1), 10.0);
        };
        run("ctl 12\nctl 4\nkey <Ctrl-P>\nctl 1\nkey <Ctrl-P>\nctl 2\nkey <Ctrl-P>\nctl 3\nkey <Ctrl-P>\nctl 6\n" + kExitNo);
        EXPECT_EQ(probes, 4);
    }
}

TEST_F(ViewStore, PlanePresetNeedsThreePicks)
{
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
         {{"c", 0.5, 0.5, 0.5, 1, 1, 1},
          {"o", 0.62, 0.5, 0.5, 1, 1, 1},
          {"o", 0.45, 0.61, 0.5, 1, 1, 1},
          {"n", 0.45, 0.45, 0.62, 1, 1, 1}});
    blanklabels();
    Mat3 before{};
    probe = [&] {
        if (probes == 1) before = vieworient();
        if (probes == 2) {
            // Two picks: refused, nothing turned.
            const Mat3 now = vieworient();
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) EXPECT_EQ(now[r][k], before[r][k]);
            EXPECT_EQ(picklist.count, 0);
        }
        if (probes == 3) {
            // O(2), O(3), N(4) face-on.
            double lo = 1e9, hi = -1e9;
            for (int i : {2, 3, 4}) {
                lo = std::min(lo, viewatoms.at(i).pos[2]);
                hi = std::max(hi, viewatoms.at(i).pos[2]);
            }
            EXPECT_LT(hi - lo, 1e-4);
            EXPECT_GT(viewatoms.at(1).radius, 0) << "the radii are back";
        }
    };
    // Orient (12), Next (4), Plane (4): picks, OK (1); the warning's OK (2).
    run("key <Ctrl-P>\nctl 12\nctl 4\nctl 4\natom 2\natom 3\nctl 1\nctl 2\nkey <Ctrl-P>\n"
        "ctl 4\natom 2\natom 3\natom 4\nctl 1\nkey <Ctrl-P>\nctl 6\n" + kExitNo);
    EXPECT_EQ(probes, 3);
    EXPECT_EQ(logcount("msgbox \"WARNING !\" \"At least three atoms must be selected!\""), 1);
}

// ------------------------------------------------------------- ring fit

TEST_F(ViewStore, RingFitMakesARegularHexagon)
{
    std::vector<Site> sites = ring(true);
    sites.push_back({"o", 0.2, 0.2, 0.2, 1, 1, 1});
    sites.push_back({"h", 0.8, 0.2, 0.2, 1, 1, 1});
    load("p 1", {12, 12, 12, 90, 90, 90}, {{"c", 6}, {"o", 1}, {"h", 1}}, sites);
    blanklabels();
    const double side = 1.39;
    // Every pair of six corners: 6 at L, 6 at L sqrt 3, 3 at 2L.
    auto expecthexagon = [&](const std::vector<Vec3>& p) {
        std::vector<double> d;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < i; ++j) d.push_back(dist(p[std::size_t(i)], p[std::size_t(j)]));
        std::sort(d.begin(), d.end());
        for (int k = 0; k < 15; ++k) {
            const double want = k < 6 ? side : k < 12 ? side * std::sqrt(3.0) : 2 * side;
            EXPECT_NEAR(d[std::size_t(k)], want, 1e-4) << k;
        }
    };
    Vec3 first{}, firstfrac{};
    double radii[9] = {};
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            viewatoms.at(8).radius = -viewatoms.at(8).radius; // H hidden
            first = sub(viewatoms.at(1).pos, viewatoms.at(7).pos);
            firstfrac = {atomtab.par(1, 1), atomtab.par(1, 2), atomtab.par(1, 3)};
            for (int i = 1; i <= 8; ++i) radii[i] = viewatoms.at(i).radius;
        }
        if (step == 2) {
            windowhelp::expectgolden("viewer_ringfit_dialog");
        }
        if (step == 3) {
            std::vector<Vec3> shown, stored;
            for (int i = 1; i <= 6; ++i) {
                shown.push_back(viewatoms.at(i).pos);
                stored.push_back(cart(i));
            }
            expecthexagon(shown);
            expecthexagon(stored);
            // The first pick where it was: the fit may have moved the picture.
            EXPECT_LT(dist(sub(viewatoms.at(1).pos, viewatoms.at(7).pos), first), 1e-9);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(atomtab.par(1, k + 1), firstfrac[std::size_t(k)], 1e-12);
            for (int i = 1; i <= 8; ++i) EXPECT_EQ(viewatoms.at(i).radius, radii[i]) << i;
            windowhelp::expectgolden("viewer_ringfit_done");
        }
    };
    // Edit (15), Page B (7), Ring Fit (2), six picks, OK (1); the dialog's
    // OK (8); Done (8).
    run("key <Ctrl-P>\nctl 15\nctl 7\nctl 2\natom 1\natom 2\natom 3\natom 4\natom 5\natom 6\nctl 1\n"
        "key <Ctrl-P>\nctl 8\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(step, 3);
}

TEST_F(ViewStore, RingFitRefusesAndCancels)
{
    load("p 1", {12, 12, 12, 90, 90, 90}, {{"c", 6}}, ring(true));
    blanklabels();
    std::vector<Vec3> shown, stored;
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            for (int i = 1; i <= 6; ++i) {
                shown.push_back(viewatoms.at(i).pos);
                stored.push_back({atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)});
            }
            return;
        }
        if (step == 2) {
            EXPECT_EQ(statmsg.text.substr(0, 31), " Sorry ....   Wrong selection !");
        }
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(viewatoms.at(i).pos, shown[std::size_t(i - 1)]) << i;
            EXPECT_EQ(atomtab.par(i, 1), stored[std::size_t(i - 1)][0]) << i;
        }
    };
    // Five picks, then six picks and the dialog's Cancel (9).
    run("key <Ctrl-P>\nctl 15\nctl 7\nctl 2\natom 1\natom 2\natom 3\natom 4\natom 5\nctl 1\nkey <Ctrl-P>\n"
        "ctl 2\natom 1\natom 2\natom 3\natom 4\natom 5\natom 6\nctl 1\nctl 9\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(step, 3);
}

} // namespace
