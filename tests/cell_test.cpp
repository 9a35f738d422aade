// Cells: list 1 and 34 blocks, their metric against cctbx, the current cell
// words, the reciprocal cell, 2-theta and the angle between reflections.

#include "bsffixture.hpp"

#include "records/datasettings.hpp"
#include "store/cell.hpp"

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

using namespace bsftest;

namespace {

constexpr double kPi = std::numbers::pi;

// Block word w (1..55) of phase p, read back from the file.
double blockword(listtype k, int p, int w)
{
    float v = 0;
    // Both p and w count from 1 and a block is 55 words long, so word 3 of phase 2 lies 55 + 3 - 1
    // = 57 words after the start of the list.
    bsfget(info(k).first + 55 * (p - 1) + w - 1, &v, 1);
    return v;
}

// 3 x 3 matrix of block words w0 .. w0 + 8 (column by column) as M[row][col].
std::array<std::array<double, 3>, 3> blockmatrix(listtype k, int p, int w0)
{
    std::array<std::array<double, 3>, 3> m{};
    // The file runs down each column first: with w0 = 20, word 21 is M[1][0] and word 25 is
    // M[2][1]. Swapping r and c would go unnoticed for the symmetric G and G*, but not for M and
    // N.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[r][c] = blockword(k, p, w0 + 3 * c + r);
    return m;
}

// Fills words 7 to 12 with three lengths and three angles, and clears words 13 to 15, where a load
// leaves the sines of the angles, so nothing of an earlier load stays there. Words 1 to 6 are not
// touched.
void setcell(std::array<double, 6> c)
{
    for (int i = 0; i < 6; ++i) phasecell(7 + i) = c[i];
    for (int i = 13; i <= 15; ++i) phasecell(i) = 0.0;
}

// One reference cell. cell and recip hold three lengths and then three angles in degrees; g and
// gstar hold six elements in the order that sym6 takes.
struct FixtureCell {
    std::array<double, 6> cell{}, recip{}, g{}, gstar{};
    double volume = 0;
    // dss is 1/d^2, four times (sin theta / lambda)^2, which is why the tests divide it by 4; tt
    // is 2-theta in degrees for lambda2.
    struct Refl {
        std::array<int, 3> h{};
        double dss = 0, tt = 0;
    };
    std::vector<Refl> refl;
};

// A "cell" line starts a new record and the lines after it fill the last record, so "cell" must
// come first in each group. A file that cannot be opened gives an empty vector, which the callers
// check. lambda2 keeps the caller's value if no header names it.
std::vector<FixtureCell> loadcells(double& lambda2)
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/cells.txt");
    std::vector<FixtureCell> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        // The key is a whole word, so the mark must be followed by a blank to be seen here; the
        // value is the word after "lambda2".
        if (key == "#") {
            std::string w;
            while (s >> w)
                if (w == "lambda2") s >> lambda2;
        } else if (key == "cell") {
            out.emplace_back();
            for (double& x : out.back().cell) s >> x;
        } else if (key == "volume") {
            s >> out.back().volume;
        } else if (key == "recip") {
            for (double& x : out.back().recip) s >> x;
        } else if (key == "g") {
            for (double& x : out.back().g) s >> x;
        } else if (key == "gstar") {
            for (double& x : out.back().gstar) s >> x;
        } else if (key == "refl") {
            FixtureCell::Refl r;
            s >> r.h[0] >> r.h[1] >> r.h[2] >> r.dss >> r.tt;
            out.back().refl.push_back(r);
        }
    }
    return out;
}

// Symmetric matrix from (x11, x22, x33, x12, x13, x23).
std::array<std::array<double, 3>, 3> sym6(const std::array<double, 6>& v)
{
    return {{{v[0], v[3], v[4]}, {v[3], v[1], v[5]}, {v[4], v[5], v[2]}}};
}

// The scale is given apart from the wanted value because an off-diagonal element may be close to
// 0, where a limit relative to the element itself would leave no room for rounding. It must be
// positive.
void expectrel(double got, double want, double scale, double tol, const std::string& what)
{
    EXPECT_LE(std::abs(got - want), tol * scale) << what << ": " << got << " vs " << want;
}

class CellList : public BsfFixture {};

} // namespace

TEST_F(CellList, CubicCellBlockAndCurrentCell)
{
    const fs::path bin = file("cubic.bin");
    ASSERT_EQ(openbsf(bin), 1);
    setcell({10, 10, 10, 90, 90, 90});
    wrcell(phasecell.cellargs(), 1);
    recio::closeunit(30);

    // V is word 12 of the first list, which starts at word 1890.
    const std::string bytes = slurp(bin);
    // Word 12 of a list that starts at word 1890 is word 1901, and 4 bytes a word give 4 * 1901 =
    // 7604.
    const std::int32_t bits = intat(bytes, 7604);
    EXPECT_EQ(std::bit_cast<float>(bits), 1000.0f);

    // Opening gives 1 for a new file and 0 here, where the file from above exists already.
    ASSERT_EQ(openbsf(bin), 0);
    EXPECT_FLOAT_EQ(blockword(1, 1, 1), 11111.0f);
    // Word 2 carries the number of the list, 1 here and 34 for the other list.
    EXPECT_FLOAT_EQ(blockword(1, 1, 2), 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(blockword(1, 1, 13 + i), 0.1, 1e-7);
        // The block keeps its angles in radians, direct in words 9 to 11 and reciprocal in 16 to
        // 18, although the cell was given in degrees.
        EXPECT_NEAR(blockword(1, 1, 9 + i), kPi / 2, 1e-6);
        EXPECT_NEAR(blockword(1, 1, 16 + i), kPi / 2, 1e-6);
    }
    EXPECT_NEAR(blockword(1, 1, 19), 0.001, 1e-9);
    const auto g = blockmatrix(1, 1, 20), gs = blockmatrix(1, 1, 29);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(g[r][c], r == c ? 100.0 : 0.0, 1e-4);
            EXPECT_NEAR(gs[r][c], r == c ? 0.01 : 0.0, 1e-9);
        }

    // Cleared so that the values checked below can only come from the load.
    phasecell = Phasecell{};
    ldcell(1);
    // Words 1 to 3 are a*^2 / 4 = 0.01 / 4 = 0.0025 and so on, words 4 to 6 the mixed terms, 7 to
    // 12 the cell with its angles back in degrees, and 13 to 15 the sines of the angles.
    const double want[15] = {0.0025, 0.0025, 0.0025, 0, 0, 0, 10, 10, 10, 90, 90, 90, 1, 1, 1};
    for (int i = 1; i <= 15; ++i) EXPECT_NEAR(phasecell(i), want[i - 1], 1e-5) << "word " << i;
}

TEST_F(CellList, AnglesInDegreesOrAsCosinesGiveTheSameBlock)
{
    struct Case {
        std::array<double, 6> degrees, cosines;
    };
    const double c1 = std::cos(75.0 * kPi / 180), c2 = std::cos(101.5 * kPi / 180),
                 c3 = std::cos(118.0 * kPi / 180);
    const Case cases[] = {
        {{10, 10, 10, 90, 90, 90}, {10, 10, 10, 0, 0, 0}},
        {{6.5, 7.25, 9.0, 75, 101.5, 118}, {6.5, 7.25, 9.0, c1, c2, c3}},
    };
    ASSERT_EQ(openbsf(file("angles.bin")), 1);
    for (const Case& cs : cases) {
        setcell(cs.degrees);
        wrcell(phasecell.cellargs(), 1);
        // One element more than a block has words, so that w serves as the index; element 0 stays
        // unused.
        std::array<double, 56> byangle{};
        for (int w = 1; w <= 55; ++w) byangle[w] = blockword(1, 1, w);
        setcell(cs.cosines);
        wrcell(phasecell.cellargs(), 1);
        // The first five words are left out: word 3 counts the storings and so differs between the
        // two writes. The limit is absolute for values up to 1 and relative above that.
        for (int w = 6; w <= 55; ++w)
            EXPECT_NEAR(blockword(1, 1, w), byangle[w], 2e-6 * std::max(1.0, std::abs(byangle[w])))
                << "word " << w << " of cell " << cs.degrees[0];
    }
}

TEST_F(CellList, LaterPhasesFollowAndTheFirstBlockCountsTheStorings)
{
    // Pairs each list with its own store and load routine, so that both lists go through the same
    // sequence.
    struct Lists {
        listtype k;
        void (*wr)(std::span<const double, 9>, int);
        void (*ld)(int);
    };
    const Lists lists[] = {{1, wrcell, ldcell}, {34, wrcellsav, ldcellsav}};
    for (const Lists& l : lists) {
        SCOPED_TRACE("list " + std::to_string(l.k));
        ASSERT_EQ(openbsf(file("two" + std::to_string(l.k) + ".bin"), true), 1);
        setcell({5, 6, 7, 90, 100, 90});
        l.wr(phasecell.cellargs(), 1);
        setcell({4, 4, 9, 90, 90, 120});
        l.wr(phasecell.cellargs(), 2);
        // Two phases of 55 words each.
        EXPECT_EQ(info(l.k).length, 110);
        EXPECT_FLOAT_EQ(blockword(l.k, 1, 2), static_cast<float>(l.k));
        // Word 3 of the first block goes up with each write to the list, whichever phase is
        // written, while the block of phase 2 starts at 1.
        EXPECT_FLOAT_EQ(blockword(l.k, 1, 3), 2.0f);
        EXPECT_FLOAT_EQ(blockword(l.k, 2, 3), 1.0f);
        EXPECT_FLOAT_EQ(blockword(l.k, 1, 6), 5.0f);
        EXPECT_FLOAT_EQ(blockword(l.k, 2, 6), 4.0f);
        // The argument survives the load of phase 1 that writing phase 2 does.
        EXPECT_EQ(phasecell(7), 4.0);
        EXPECT_EQ(phasecell(12), 120.0);

        l.ld(1);
        EXPECT_NEAR(phasecell(8), 6.0, 1e-6);
        EXPECT_NEAR(phasecell(11), 100.0, 1e-4);
        l.ld(2);
        EXPECT_NEAR(phasecell(12), 120.0, 1e-4);
        EXPECT_NEAR(phasecell(15), std::sin(120.0 * kPi / 180), 1e-6);

        // Rewriting phase 1 drops phase 2.
        l.wr(phasecell.cellargs(), 1);
        // The list is cut back to one block, but its count goes on from 2 to 3 instead of starting
        // again.
        EXPECT_EQ(info(l.k).length, 55);
        EXPECT_FLOAT_EQ(blockword(l.k, 1, 3), 3.0f);
    }
}

TEST_F(CellList, LoadingWithoutTheListChangesNothing)
{
    ASSERT_EQ(openbsf(file("none.bin")), 1);
    setcell({3, 4, 5, 90, 90, 90});
    const Phasecell before = phasecell;
    ldcell(1);
    ldcellsav(1);
    // The whole array is compared exactly, so even a word set to zero by a load that finds no list
    // would show.
    EXPECT_EQ(phasecell.w, before.w);
}

TEST_F(CellList, TriclinicCellsAgreeWithCctbx)
{
    double lambda2 = 0;
    const std::vector<FixtureCell> cells = loadcells(lambda2);
    ASSERT_EQ(cells.size(), 20u);
    ASSERT_GT(lambda2, 0.0);
    // twotheta takes its wavelength from this shared record, so it must be set before the
    // reflections are checked.
    wavecount.lambda2 = lambda2;
    ASSERT_EQ(openbsf(file("tric.bin")), 1);
    int p = 0;
    for (const FixtureCell& fc : cells) {
        SCOPED_TRACE("cell " + std::to_string(fc.cell[0]));
        // Runs 1, 2, 3, 1, 2, 3 and so on. The order matters: writing phase 1 drops the blocks
        // behind it, and phases 2 and 3 are then added again one after the other.
        p = p % 3 + 1; // several phases in the list, not only the first
        setcell(fc.cell);
        wrcell(phasecell.cellargs(), p);

        // Block words are single precision, good to about 7 digits, so 2e-6 leaves some room for
        // rounding.
        constexpr double tol = 2e-6;
        expectrel(blockword(1, p, 12), fc.volume, fc.volume, tol, "V");
        expectrel(blockword(1, p, 19), 1.0 / fc.volume, 1.0 / fc.volume, tol, "V*");
        for (int i = 0; i < 3; ++i) {
            expectrel(blockword(1, p, 13 + i), fc.recip[i], fc.recip[i], tol, "reciprocal length");
            expectrel(blockword(1, p, 16 + i) * 180 / kPi, fc.recip[3 + i], fc.recip[3 + i], tol,
                      "reciprocal angle");
        }
        const auto g = blockmatrix(1, p, 20), gs = blockmatrix(1, p, 29);
        const auto wg = sym6(fc.g), wgs = sym6(fc.gstar);
        // No element of a metric matrix is larger in size than its largest diagonal element, which
        // makes that a fitting scale for all nine.
        const double gscale = std::max({wg[0][0], wg[1][1], wg[2][2]});
        const double gsscale = std::max({wgs[0][0], wgs[1][1], wgs[2][2]});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                expectrel(g[r][c], wg[r][c], gscale, tol, "G");
                expectrel(gs[r][c], wgs[r][c], gsscale, tol, "G*");
            }

        // M and N in their own frame: M M^T = G, N N^T = G*, M N^T = I.
        const auto m = blockmatrix(1, p, 38), n = blockmatrix(1, p, 47);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double mm = 0, nn = 0, mn = 0;
                // The sums run along rows, so the rows of M are the cell edges and the rows of N
                // the reciprocal ones.
                for (int l = 0; l < 3; ++l) {
                    mm += m[r][l] * m[c][l];
                    nn += n[r][l] * n[c][l];
                    mn += m[r][l] * n[c][l];
                }
                EXPECT_NEAR(mm / gscale, wg[r][c] / gscale, 1e-5) << "M M^T " << r << c;
                EXPECT_NEAR(nn / gsscale, wgs[r][c] / gsscale, 1e-5) << "N N^T " << r << c;
                EXPECT_NEAR(mn, r == c ? 1.0 : 0.0, 1e-5) << "M N^T " << r << c;
            }
        // The products above stay the same if M and N are turned together; these exact zeros fix
        // the frame, with c along the third axis and b in the plane of the second and third.
        EXPECT_EQ(m[1][0], 0.0);
        EXPECT_EQ(m[2][0], 0.0);
        EXPECT_EQ(m[2][1], 0.0);

        // The (sin theta / lambda)^2 coefficients and 2-theta for lambda2.
        ldcell(p);
        for (const auto& rf : fc.refl) {
            const double h = rf.h[0], k = rf.h[1], l = rf.h[2];
            // Words 4 to 6 multiply hk, hl and kl once each, so they already hold the factor 2 of
            // the mixed terms.
            const double s2 = phasecell(1) * h * h + phasecell(2) * k * k + phasecell(3) * l * l +
                              phasecell(4) * h * k + phasecell(5) * h * l + phasecell(6) * k * l;
            expectrel(s2, rf.dss / 4, rf.dss / 4, tol, "(sin theta / lambda)^2");
            expectrel(twotheta(rf.dss / 4), rf.tt, rf.tt, tol, "2-theta");
        }

        // The reflection routines' reciprocal cell.
        for (int i = 0; i < 6; ++i) curcell(1 + i) = fc.cell[i];
        recipcell();
        for (int i = 0; i < 3; ++i) {
            expectrel(curcell(7 + i), fc.recip[i], fc.recip[i], tol, "curcell reciprocal length");
            // recipcell leaves cosines in words 10 to 12, not angles. The limit is absolute, since
            // a cosine may be near 0.
            EXPECT_NEAR(curcell(10 + i), std::cos(fc.recip[3 + i] * kPi / 180), 2e-6);
        }
    }
}

TEST(Reflangle, AnglesAgreeWithTheMetric)
{
    struct Case {
        std::array<int, 3> h1, h2;
        int angle;
    };
    const Case cubic[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{2, -1, 3}, {2, -1, 3}, 0},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 1, 0}, {1, 0, 0}, 45},
    };
    // With a* = 0.1, reflections 1 1 0 and 1 0 0 have cosine 0.01 / sqrt(0.02 * 0.01) = 0.7071,
    // hence 45 degrees.
    for (const Case& c : cubic)
        EXPECT_EQ(reflangle(0.01, 0.01, 0.01, 0, 0, 0, c.h1, c.h2), c.angle);

    double lambda2 = 0;
    const std::vector<FixtureCell> cells = loadcells(lambda2);
    ASSERT_FALSE(cells.empty());
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(-5, 5);
    int checked = 0;
    // Only pairs that reach the comparison are counted, so skipped ones are replaced; i walks
    // through the cells in turn.
    for (int i = 0; checked < 50; ++i) {
        const FixtureCell& fc = cells[i % cells.size()];
        const std::array<int, 3> h1{d(rng), d(rng), d(rng)}, h2{d(rng), d(rng), d(rng)};
        // 0 0 0 has no direction, and its zero length would make the cosine 0 / 0.
        if (h1 == std::array<int, 3>{} || h2 == std::array<int, 3>{}) continue;
        const auto gs = sym6(fc.gstar);
        double q1 = 0, q2 = 0, pr = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                q1 += h1[r] * gs[r][c] * h1[c];
                q2 += h2[r] * gs[r][c] * h2[c];
                pr += h1[r] * gs[r][c] * h2[c];
            }
        // Rounding can push the cosine of parallel reflections just past 1, where acos gives NaN.
        const double deg = std::acos(std::clamp(pr / std::sqrt(q1 * q2), -1.0, 1.0)) * 180 / kPi;
        if (std::abs(deg - std::floor(deg) - 0.5) < 1e-6) continue; // a tie says nothing
        const auto& v = fc.gstar;
        // The mixed elements go in as they are, without the factor 2 that words 4 to 6 of
        // phasecell carry.
        EXPECT_EQ(reflangle(v[0], v[1], v[2], v[3], v[4], v[5], h1, h2), std::lround(deg));
        ++checked;
    }
}

TEST(Recipcell, CubicCellAndAnglesLeftInRadians)
{
    curcell = Curcell{};
    for (int i = 1; i <= 3; ++i) curcell(i) = 5.0;
    for (int i = 4; i <= 6; ++i) curcell(i) = 90.0;
    recipcell();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(curcell(7 + i), 0.2, 1e-12);
        EXPECT_NEAR(curcell(10 + i), 0.0, 1e-12);
        EXPECT_DOUBLE_EQ(curcell(4 + i), kPi / 2);
    }
    // A second call converts the radians again.
    recipcell();
    // The angles must be set again before every call: 90 becomes 1.5708 after the first and 0.0274
    // after the second.
    EXPECT_DOUBLE_EQ(curcell(4), kPi / 2 * kPi / 180);
}

TEST(Twotheta, SecondWavelengthAndTheLimit)
{
    wavecount.lambda2 = 1.5444;
    struct Case {
        double s2, tt;
    };
    const double s = 0.3 / 1.5444; // sin theta = 0.3
    // The argument is (sin theta / lambda)^2. The second case has sin theta = 1 exactly at the
    // limit; the third would need 1.5444 * 2 = 3.09, and gives 180 instead of NaN.
    const Case cases[] = {
        {s * s, 2 * std::asin(0.3) * 180 / kPi},
        {1.0 / (1.5444 * 1.5444), 180.0},
        {4.0, 180.0},
        {0.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(twotheta(c.s2), c.tt, 1e-9) << c.s2;
}
