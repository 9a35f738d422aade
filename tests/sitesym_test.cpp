// Site symmetry: the point-operator table, applyop and nearcopy, the set-up
// with its polar-axis code, the site analysis on known positions, and every
// Wyckoff position of eleven groups against the cctbx reference in
// tests/fixtures/wyckoff.txt (tools/make-wyckoff-fixture.py).

#include <gtest/gtest.h>

#include "grouphelp.hpp"

#include "platform/recio.hpp"
#include "store/cell.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "stophelp.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes `symbol` the current group (its listing goes to a scratch file) and
// the cell the current cell, then sets the library up.
void setphase(const std::string& symbol, const std::array<double, 6>& cell)
{
    ASSERT_EQ(interpretgroup(symbol), 0) << symbol;
    for (int i = 0; i < 6; ++i) phasecell(7 + i) = cell[i];
    sitesyminit(0);
}

struct Result {
    int rc = 0;
    double pos[11] = {};
    int codes[10] = {};
    Siteops ops;
};

Result analyse(double x, double y, double z, int mode)
{
    Result r;
    double in[11] = {x, y, z, 4, 5, 6, 7, 8, 9, 10, 11};
    r.rc = sitesym(r.ops, in, r.pos, r.codes, mode);
    return r;
}

// Difference of two fractional coordinates reduced to (-1/2, 1/2].
double cyclic(double a, double b)
{
    const double d = a - b;
    return d - std::round(d);
}

TEST(PointOperators, EveryEntryIsFoundAgainWithItsElementCode)
{
    for (int n = 1; n <= 64; ++n) {
        int m[3][3];
        int element = 0;
        pointop(n, m, element);
        int entry = 0, code = 0;
        xdepac(m, entry, code);
        EXPECT_EQ(entry, n);
        EXPECT_EQ(code, element);
        if (n > 32) {
            int pm[3][3];
            int pe = 0;
            pointop(n - 32, pm, pe);
            EXPECT_EQ(element, -pe) << n;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], -pm[i][j]) << n;
            continue;
        }
        // A proper rotation's element code is its order: the smallest power
        // that gives the identity.
        int power[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        int order = 0;
        for (int k = 1; k <= 6 && order == 0; ++k) {
            int next[3][3] = {};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int l = 0; l < 3; ++l) next[i][j] += m[i][l] * power[l][j];
            bool identity = true;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    power[i][j] = next[i][j];
                    if (next[i][j] != (i == j ? 1 : 0)) identity = false;
                }
            if (identity) order = k;
        }
        EXPECT_EQ(order, element) << "entry " << n;
    }
}

TEST(PointOperatorsDeathTest, AnUnknownRotationEndsTheRun)
{
    const int shear[3][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EXIT(
        asmain([&] {
            int entry = 0;
            int code = 0;
            xdepac(shear, entry, code);
            std::_Exit(2);
        }),
        ::testing::ExitedWithCode(1), "");
}

TEST(Nearcopy, ShortestLatticeCopyWithTheCellMetric)
{
    struct Case {
        std::array<double, 6> cell;
        double x2[3];
        double dist;
        double vec[3];
    };
    const Case cases[] = {
        // plain reduction towards zero
        {{5, 5, 5, 90, 90, 90}, {0.9, 0.2, -0.7}, 5 * std::sqrt(0.01 + 0.04 + 0.09), {-0.1, 0.2, 0.3}},
        // a difference of exactly one half: the first of the two ties wins
        {{4, 4, 4, 90, 90, 90}, {0.5, 0, 0}, 2.0, {-0.5, 0, 0}},
        // hexagonal: both reduced components count together
        {{3, 3, 5, 90, 90, 120}, {0.6, 0.6, 0}, 3 * 0.4, {-0.4, -0.4, 0}},
        // monoclinic with beta 120: the neighbour one cell away is nearer
        // than the reduced difference
        {{1, 1, 1, 90, 120, 90}, {0.4, 0, -0.4}, std::sqrt(0.28), {0.4, 0, 0.6}},
    };
    for (const Case& c : cases) {
        setphase("p 1", c.cell);
        const double x1[3] = {0.1, 0.3, 0.2};
        const double x2[3] = {0.1 + c.x2[0], 0.3 + c.x2[1], 0.2 + c.x2[2]};
        double d = 0, v[3] = {};
        nearcopy(x1, x2, d, v);
        EXPECT_NEAR(d, c.dist, 1e-9);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.vec[i], 1e-9);
    }
}

TEST(Applyop, RotationTranslationSignAndLatticeVector)
{
    setphase("r -3 m", {5, 5, 14, 90, 90, 120});
    ASSERT_EQ(specsym.nlatt, 3);
    ASSERT_EQ(specsym.centric, 1);
    // operator 2 of the interpreter for r -3 m is the threefold -y, x-y, z
    const double x[3] = {0.1, 0.2, 0.3};
    double out[3];
    applyop(x, 2, 1, out, 1);
    EXPECT_NEAR(out[0], -0.2, 1e-12);
    EXPECT_NEAR(out[1], -0.1, 1e-12);
    EXPECT_NEAR(out[2], 0.3, 1e-12);
    applyop(x, 2, -1, out, 2);
    EXPECT_NEAR(out[0], 0.2 + 2.0 / 3, 1e-12);
    EXPECT_NEAR(out[1], 0.1 + 1.0 / 3, 1e-12);
    EXPECT_NEAR(out[2], -0.3 + 1.0 / 3, 1e-12);
}

TEST(Sitesyminit, PolarAxisCodeAndCopiedWords)
{
    struct Case {
        const char* symbol;
        int polar;
        int nops, centric, nlatt;
    };
    const Case cases[] = {
        {"p 1", 111, 1, 0, 1},       {"p 1 2 1", 10, 2, 0, 1},  {"p 4", 1, 4, 0, 1},
        {"c 1 2 1", 10, 2, 0, 2},    {"p 63 m c", 1, 12, 0, 1}, {"p -1", 0, 1, 1, 1},
        {"p 1 21/c 1", 0, 2, 1, 1},  {"p m 3 m", 0, 24, 1, 1}, {"f d 3 m", 0, 24, 1, 4},
        {"i 41/a m d", 0, 8, 1, 2},
    };
    for (const Case& c : cases) {
        setphase(c.symbol, {5, 6, 7, 90, 100, 90});
        EXPECT_EQ(specsym.polar, c.polar) << c.symbol;
        EXPECT_EQ(specsym.nops, c.nops) << c.symbol;
        EXPECT_EQ(specsym.centric, c.centric) << c.symbol;
        EXPECT_EQ(specsym.nlatt, c.nlatt) << c.symbol;
        EXPECT_EQ(specsym.mode, 2);
    }
    EXPECT_NEAR(specsym.metric[0], 25, 1e-12);
    EXPECT_NEAR(specsym.metric[4], 2 * 5 * 7 * std::cos(100 * M_PI / 180), 1e-12);
    EXPECT_NEAR(specsym.metric[3], 0, 1e-12);

    // A positive mode keeps the copy and only records the mode.
    const int nops = specsym.nops;
    sitesyminit(1);
    EXPECT_EQ(specsym.mode, 1);
    EXPECT_EQ(specsym.nops, nops);
}

TEST(Sitesym, KnownPositions)
{
    struct Case {
        const char* symbol;
        std::array<double, 6> cell;
        double x, y, z;
        int order;
        std::array<int, 3> codes;
        int rc;
        double ex, ey, ez; // averaged position
    };
    const double t = 1.0 / 3;
    const Case cases[] = {
        {"p m 3 m", {5, 5, 5, 90, 90, 90}, 0.3, 0, 0, 8, {1, 0, 0}, -1, 0.3, 0, 0},
        {"p m 3 m", {5, 5, 5, 90, 90, 90}, 0.3, 0.3, 0.3, 6, {1, 1, 1}, -1, 0.3, 0.3, 0.3},
        {"p m 3 m", {5, 5, 5, 90, 90, 90}, 0.3, 0.3, 0, 4, {1, 1, 0}, -1, 0.3, 0.3, 0},
        {"p m 3 m", {5, 5, 5, 90, 90, 90}, 0.5, 0.5, 0.5, 48, {0, 0, 0}, -1, 0.5, 0.5, 0.5},
        {"p 63/m m c", {6, 6, 9, 90, 90, 120}, t, 2 * t, 0.25, 12, {0, 0, 0}, -1, t, 2 * t, 0.25},
        {"p 63/m m c", {6, 6, 9, 90, 90, 120}, 0.2, 0.4, 0.25, 4, {1, 21, 0}, -1, 0.2, 0.4, 0.25},
        {"p 63/m m c", {6, 6, 9, 90, 90, 120}, 0.2, 0.1, 0.25, 4, {21, 1, 0}, -1, 0.2, 0.1, 0.25},
        {"p 1 21/c 1", {5, 6, 7, 90, 100, 90}, 0, 0, 0, 2, {0, 0, 0}, -1, 0, 0, 0},
        {"p 1 21/c 1", {5, 6, 7, 90, 100, 90}, 0.12, 0.34, 0.21, 1, {1, 2, 3}, 1, 0.12, 0.34, 0.21},
        // b = 5: y = 0.05 is 0.25 A from the mirror, its image 0.5 A away:
        // one site on the plane. y = 0.07 puts the image 0.7 A away.
        {"p 1 m 1", {4, 5, 6, 90, 95, 90}, 0.1, 0.05, 0.2, 2, {1, 0, 3}, -1, 0.1, 0, 0.2},
        {"p 1 m 1", {4, 5, 6, 90, 95, 90}, 0.1, 0.07, 0.2, 1, {1, 2, 3}, 1, 0.1, 0.07, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " at " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                     std::to_string(c.z));
        setphase(c.symbol, c.cell);
        const Result r = analyse(c.x, c.y, c.z, 2);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.codes[9], c.order);
        EXPECT_EQ((std::array<int, 3>{r.codes[0], r.codes[1], r.codes[2]}), c.codes);
        for (int i = 3; i < 9; ++i) EXPECT_EQ(r.codes[i], i + 1);
        EXPECT_NEAR(r.pos[0], c.ex, 1e-9);
        EXPECT_NEAR(r.pos[1], c.ey, 1e-9);
        EXPECT_NEAR(r.pos[2], c.ez, 1e-9);
        for (int i = 3; i < 10; ++i) EXPECT_EQ(r.pos[i], i + 1);
        EXPECT_NEAR(r.pos[10], 1.0 / c.order, 1e-12);

        // Mode 1 gives the same operators, order and position, without codes.
        const Result m1 = analyse(c.x, c.y, c.z, 1);
        EXPECT_EQ(m1.rc, c.rc);
        EXPECT_EQ(m1.codes[9], c.order);
        EXPECT_EQ((std::array<int, 3>{m1.codes[0], m1.codes[1], m1.codes[2]}), (std::array<int, 3>{1, 2, 3}));
        EXPECT_EQ(m1.ops.opnum, r.ops.opnum);
        EXPECT_EQ(m1.pos[0], r.pos[0]);
    }
}

TEST(Sitesym, SiteOperatorLists)
{
    // P 1 21/c 1 at the origin: the inversion alone, entry 33, element -1,
    // operator -1. A general position lists the identity.
    setphase("p 1 21/c 1", {5, 6, 7, 90, 100, 90});
    Result r = analyse(0, 0, 0, 1);
    EXPECT_EQ(r.ops.opnum[0], -1);
    EXPECT_EQ(r.ops.entry[0], 33);
    EXPECT_EQ(r.ops.element[0], -1);
    r = analyse(0.1, 0.2, 0.3, 1);
    EXPECT_EQ(r.ops.opnum[0], 1);
    EXPECT_EQ(r.ops.entry[0], 1);
    EXPECT_EQ(r.ops.element[0], 1);

    // On the mirror of P 1 m 1: operator 2 (x, -y, z) is entry 38, element -2.
    setphase("p 1 m 1", {4, 5, 6, 90, 95, 90});
    r = analyse(0.1, 0, 0.2, 1);
    EXPECT_EQ(r.ops.opnum[0], 2);
    EXPECT_EQ(r.ops.entry[0], 38);
    EXPECT_EQ(r.ops.element[0], -2);
}

// One Wyckoff position of the reference.
struct Wyckoff {
    std::string symbol;
    std::array<double, 6> cell{};
    std::string letter;
    int order = 0;
    double site[3] = {};
    double special[3][3] = {};
    double disp[3] = {};
    int dorder = 0;
    double exact[3] = {};
};

std::vector<Wyckoff> readwyckoff()
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/wyckoff.txt");
    std::vector<Wyckoff> out;
    std::string symbol;
    std::array<double, 6> cell{};
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "group") {
            std::getline(s >> std::ws, symbol);
        } else if (key == "cell") {
            for (double& v : cell) s >> v;
        } else if (key == "site") {
            Wyckoff w;
            w.symbol = symbol;
            w.cell = cell;
            s >> w.letter >> w.order;
            for (double& v : w.site) s >> v;
            for (auto& row : w.special)
                for (double& v : row) s >> v;
            for (double& v : w.disp) s >> v;
            s >> w.dorder;
            for (double& v : w.exact) s >> v;
            if (!s) ADD_FAILURE() << "bad fixture line: " << line;
            out.push_back(w);
        }
    }
    return out;
}

// Rank of a 3 x 3 matrix by elimination.
int rank3(double m[3][3])
{
    int rank = 0;
    bool used[3] = {false, false, false};
    for (int col = 0; col < 3; ++col) {
        int piv = -1;
        for (int r = 0; r < 3; ++r)
            if (!used[r] && std::fabs(m[r][col]) > 1e-9 && (piv < 0 || std::fabs(m[r][col]) > std::fabs(m[piv][col])))
                piv = r;
        if (piv < 0) continue;
        used[piv] = true;
        ++rank;
        for (int r = 0; r < 3; ++r) {
            if (r == piv) continue;
            const double f = m[r][col] / m[piv][col];
            for (int c = 0; c < 3; ++c) m[r][c] -= f * m[piv][c];
        }
    }
    return rank;
}

TEST(Sitesym, EveryWyckoffPositionAgreesWithCctbx)
{
    const std::vector<Wyckoff> ref = readwyckoff();
    ASSERT_EQ(ref.size(), 97u); // the Wyckoff positions of the eleven groups
    std::string current;
    for (const Wyckoff& w : ref) {
        SCOPED_TRACE(w.symbol + " position " + w.letter);
        if (w.symbol != current) {
            setphase(w.symbol, w.cell);
            current = w.symbol;
        }
        const Result r = analyse(w.site[0], w.site[1], w.site[2], 2);
        EXPECT_EQ(r.codes[9], w.order);
        EXPECT_EQ(r.rc, w.order == 1 ? 1 : -1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cyclic(r.pos[i], w.site[i]), 0, 1e-5);

        // The codes allow the directions d with d_i = factor of the free
        // parameter coordinate i follows: they must span exactly the image
        // of cctbx's special operation (a projector).
        double dirs[3][3] = {};
        for (int i = 0; i < 3; ++i) {
            const int c = r.codes[i];
            if (c == 0) continue;
            const int m = c > 20 ? c - 20 : std::abs(c);
            ASSERT_TRUE(m >= 1 && m <= 3) << "code " << c;
            dirs[i][m - 1] = c > 20 ? 2 : c < 0 ? -1 : 1;
        }
        for (int col = 0; col < 3; ++col)
            for (int i = 0; i < 3; ++i) {
                double sd = 0;
                for (int k = 0; k < 3; ++k) sd += w.special[i][k] * dirs[k][col];
                EXPECT_NEAR(sd, dirs[i][col], 1e-9) << "direction " << col + 1 << " leaves the site";
            }
        double a[3][3], b[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                a[i][j] = dirs[i][j];
                b[i][j] = w.special[i][j];
            }
        EXPECT_EQ(rank3(a), rank3(b)) << "codes " << r.codes[0] << " " << r.codes[1] << " " << r.codes[2];

        // The same site seen from 0.2 A away.
        const Result d = analyse(w.disp[0], w.disp[1], w.disp[2], 1);
        EXPECT_EQ(d.codes[9], w.dorder);
        EXPECT_EQ(w.dorder, w.order);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cyclic(d.pos[i], w.exact[i]), 0, 1e-5);
    }
}

} // namespace
