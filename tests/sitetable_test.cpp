// Site table and phase geometry: coinciding atoms, normalised positions and
// coordinate codes on special positions against a cctbx fixture
// (tools/make-geomphase-fixture.py), the polar axis, hydrogen and shared
// sites, and the distance metric.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/datasettings.hpp"
#include "platform/recio.hpp"
#include "prelim/sitetable.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "grouphelp.hpp"

namespace fs = std::filesystem;

namespace {

// Makes the group current (its listing goes to a scratch file) and gives
// phase 1 the cell.
void setgroup(const std::string& symbol, const std::array<double, 6>& cell)
{
    // A failed ASSERT leaves only this helper: the calling test goes on, with the phase's earlier
    // cell still in place.
    ASSERT_EQ(interpretgroup(symbol), 0) << symbol;
    // The cell words of a phase are counted from 1, so cell[0], the a axis, goes to word 1 and the
    // gamma angle to word 6.
    for (int i = 0; i < 6; ++i) phcells.cell[1][std::size_t(i + 1)] = cell[std::size_t(i)];
}

// Atoms of phase 1 at the positions, all of element 1 (oxygen unless said).
void setatoms(const std::vector<std::array<double, 3>>& pos, int atomicno = 8)
{
    // Phase 1 is the only phase given atoms here, so its count and the total are the same number.
    phatomcount[1] = int(pos.size());
    atomtab.natoms = int(pos.size());
    cellcont.ntypes = 1;
    cellcont.e(1).atomicno = atomicno;
    for (std::size_t i = 0; i < pos.size(); ++i) {
        const int a = int(i) + 1;
        for (int k = 1; k <= 3; ++k) atomtab.par(a, k) = pos[i][std::size_t(k - 1)];
        atomtab.type(a) = 1;
    }
    // Puts the codes back to their defaults, so nothing is carried over from an earlier case. A
    // test that presets codes must do so after this call.
    atomflags = AtomFlags{};
}

// Distance of two fractional coordinates without regard to whole cells, from 0 to 1/2: 0.98 and
// 0.01 differ by 0.97, which rounds to 1 and leaves 0.03.
double cyclic(double a, double b)
{
    const double d = a - b;
    return std::fabs(d - std::round(d));
}

// One group with its cell and atoms. The three vectors run in parallel: entry i of each belongs to
// atom i + 1.
struct GeomCase {
    std::string symbol;
    std::array<double, 6> cell{};
    std::vector<std::array<double, 3>> given, exact;
    std::vector<std::array<int, 3>> codes;
};

// Each line is sorted by its first word, and lines with another word are skipped. A group line
// opens a new case that the cell and atom lines after it fill, so it has to come first: back()
// needs a case to return. A file that can't be opened gives an empty list.
std::vector<GeomCase> readfixture()
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/geomphase.txt");
    std::vector<GeomCase> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "group") {
            out.emplace_back();
            // The symbol contains blanks, as in "p 4 m m", so the whole rest of the line is taken.
            std::getline(s >> std::ws, out.back().symbol);
        } else if (key == "cell") {
            for (double& v : out.back().cell) s >> v;
        } else if (key == "atom") {
            std::array<double, 3> g{}, e{};
            std::array<int, 3> c{};
            for (double& v : g) s >> v;
            for (double& v : e) s >> v;
            for (int& v : c) s >> v;
            // One check covers all nine numbers, because a stream that has failed stays failed.
            // The atom is stored even then, which keeps the three vectors equally long.
            if (!s) ADD_FAILURE() << "bad fixture line: " << line;
            out.back().given.push_back(g);
            out.back().exact.push_back(e);
            out.back().codes.push_back(c);
        }
    }
    return out;
}

} // namespace

TEST(Geomphase, SpecialPositionsAgreeWithCctbx)
{
    const auto cases = readfixture();
    // Without this check an empty list would pass, since the loop below would have nothing to
    // compare.
    ASSERT_EQ(cases.size(), 4u);
    datasettings.neutron = 0;
    for (const GeomCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        setgroup(c.symbol, c.cell);
        setatoms(c.given);
        sitetable(1);
        geomphase(1);
        for (std::size_t i = 0; i < c.given.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const int a = int(i) + 1;
            for (int k = 1; k <= 3; ++k) {
                // Compared without whole cells, so a coordinate that comes out as 0.999999 still
                // agrees with an exact 0.
                EXPECT_LT(cyclic(atomtab.par(a, k), c.exact[i][std::size_t(k - 1)]), 1e-5) << "coordinate " << k;
                // The indices of sw are phase, code and atom. Codes 1 to 3 belong to the
                // coordinates, 4 to B and 5 to the occupancy.
                EXPECT_EQ(atomflags.sw[1][std::size_t(k)][std::size_t(a)], c.codes[i][std::size_t(k - 1)])
                    << "code " << k;
            }
            EXPECT_EQ(atomflags.sw[1][4][std::size_t(a)], 1); // B refinable
        }
    }
}

TEST(Sitetable, CoincidingAtoms)
{
    // The first atom of a site carries the number of atoms on it and the others carry 0. The
    // others name atom 1 as their partner, while the first has 2 in a pair and 3 in a triple. An
    // atom alone counts 1 and is its own partner.
    struct Row {
        const char* name;
        std::vector<std::array<double, 3>> pos;
        std::vector<int> counts, sites;
    };
    const std::vector<Row> rows = {
        {"identical", {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}}, {2, 0}, {2, 1}},
        {"1e-9 Angstrom apart", {{0.0, 0.5, 0.5}, {1e-9, 0.5, 0.5}}, {1, 1}, {1, 2}},
        {"three on one site", {{0.25, 0.25, 0.25}, {0.25, 0.25, 0.25}, {0.25, 0.25, 0.25}}, {3, 0, 0}, {3, 1, 1}},
        {"apart", {{0.1, 0.1, 0.1}, {0.2, 0.1, 0.1}}, {1, 1}, {1, 2}},
    };
    // With edges of 1 and right angles, fractional differences are lengths in Angstrom. The second
    // row is therefore really 1e-9 Angstrom apart, and that already makes two sites.
    setgroup("p -1", {1.0, 1.0, 1.0, 90, 90, 90});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setatoms(r.pos);
        sitetable(1);
        for (std::size_t i = 0; i < r.pos.size(); ++i) {
            EXPECT_EQ(sitecount[1][i + 1], r.counts[i]) << "atom " << i + 1;
            EXPECT_EQ(sitepartner[1][i + 1], r.sites[i]) << "atom " << i + 1;
        }
    }
}

TEST(Geomphase, HydrogenPolarAxisAndSharedSites)
{
    // hydrogen: never refined with X-rays, a refinable B with neutrons
    setgroup("p -1", {5.0, 6.0, 7.0, 90, 90, 90});
    for (int neutron : {0, 1}) {
        SCOPED_TRACE(neutron);
        datasettings.neutron = neutron;
        setatoms({{0.11, 0.22, 0.33}}, 1);
        // All five codes start at 1, so the zeros expected with X-rays show that they were
        // actively cleared.
        for (int k = 1; k <= 5; ++k) atomflags.sw[1][std::size_t(k)][1] = 1;
        sitetable(1);
        geomphase(1);
        EXPECT_EQ(atomflags.sw[1][1][1], neutron ? 1 : 0);
        EXPECT_EQ(atomflags.sw[1][4][1], neutron ? 1 : 0);
        EXPECT_EQ(atomflags.sw[1][5][1], neutron ? 1 : 0);
    }
    // The setting is global; later cases and tests would otherwise run with neutrons.
    datasettings.neutron = 0;

    // a polar z axis: the first atom's z is fixed, the second's is not
    setgroup("p 4 m m", {5.0, 5.0, 7.0, 90, 90, 90});
    setatoms({{0.11, 0.23, 0.37}, {0.13, 0.31, 0.41}});
    sitetable(1);
    geomphase(1);
    // The digits of the polar code stand for x, y and z, so 1 means that z alone is polar.
    EXPECT_EQ(specsym.polar, 1);
    // A free coordinate carries its own number, 1 for x and 3 for z, and 0 holds it fixed. Both
    // atoms lie on general positions, so only their order makes the difference in z.
    EXPECT_EQ(atomflags.sw[1][3][1], 0);
    EXPECT_EQ(atomflags.sw[1][1][1], 1);
    EXPECT_EQ(atomflags.sw[1][3][2], 3);

    // occupancy codes of atoms that share a site
    setgroup("p -1", {5.0, 6.0, 7.0, 90, 90, 90});
    struct Row {
        int n;
        std::vector<int> occ;
    };
    // All atoms start with occupancy code 1. Three on a site lose it, two keep it.
    for (const Row& r : {Row{3, {0, 0, 0}}, Row{2, {1, 1}}}) {
        SCOPED_TRACE(r.n);
        setatoms(std::vector<std::array<double, 3>>(std::size_t(r.n), {0.11, 0.22, 0.33}));
        for (int a = 1; a <= r.n; ++a) atomflags.sw[1][5][std::size_t(a)] = 1; // tied to atom 1
        sitetable(1);
        geomphase(1);
        for (int a = 1; a <= r.n; ++a) EXPECT_EQ(atomflags.sw[1][5][std::size_t(a)], r.occ[std::size_t(a - 1)]) << a;
        // Atoms after the first give up their coordinates and B, so a shared site is not refined
        // more than once.
        for (int a = 2; a <= r.n; ++a)
            for (int k = 1; k <= 4; ++k) EXPECT_EQ(atomflags.sw[1][std::size_t(k)][std::size_t(a)], 0) << a << k;
    }
}

TEST(Metrictensor, CellMetricAndInverseOperators)
{
    setgroup("p 1 21/c 1", {5.1, 6.3, 7.4, 90, 104, 90});
    setatoms({{0.1, 0.2, 0.3}});
    geomphase(1);
    EXPECT_DOUBLE_EQ(geomstore.metric[0], 5.1 * 5.1);
    EXPECT_DOUBLE_EQ(geomstore.metric[2], 7.4 * 7.4);
    // The mixed terms already contain the factor 2 of the squared length; here the value is 75.48
    // times cos 104, about -18.26.
    EXPECT_NEAR(geomstore.metric[4], 2 * 5.1 * 7.4 * std::cos(104 * M_PI / 180), 1e-12);
    EXPECT_NEAR(geomstore.metric[3], 0.0, 1e-12);
    ASSERT_EQ(geomstore.centric, 1);
    const int n = geomstore.nops;
    // The loop reads operators up to 2n, so a wrong count has to stop the test first.
    ASSERT_EQ(n, 2);
    for (int k = 1; k <= n; ++k) {
        // The inverse of operator k is stored at n + k, so 1 and 2 have theirs at 3 and 4. The
        // nine rotation words change sign, the three translation words after them do not.
        for (int w = 0; w < 9; ++w) EXPECT_EQ(geomstore.op[std::size_t(n + k)][std::size_t(w)], -geomstore.op[std::size_t(k)][std::size_t(w)]);
        for (int w = 9; w < 12; ++w) EXPECT_EQ(geomstore.op[std::size_t(n + k)][std::size_t(w)], geomstore.op[std::size_t(k)][std::size_t(w)]);
    }
}
