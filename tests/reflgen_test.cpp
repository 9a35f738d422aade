// Reflection generation: the 230 groups against an independent reference,
// multiplicities, the long-axis case and the second wavelength.
#include <gtest/gtest.h>

#include "grouphelp.hpp"

#include "listcapture.hpp"
#include "records/datasettings.hpp"
#include "datain/reflgen.hpp"
#include "platform/recio.hpp"
#include "store/spacegroup.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>


namespace {

constexpr double kPi = 3.14159265358979323846;

// Interprets a symbol with its group listing sent to a scratch file.
void makegroup(const std::string& sym)
{
    // ASSERT_EQ can stand only in a function returning void, hence this helper apart from
    // generate. On failure it leaves makegroup alone and the caller goes on.
    ASSERT_EQ(interpretgroup(sym), 0) << sym;
}

// The (sin theta / lambda)^2 coefficients of a cell (edges in Angstrom,
// angles in degrees): a quarter of the reciprocal metric, cross terms doubled.
Metric metricof(double a, double b, double c, double al, double be, double ga)
{
    const double ca = std::cos(al * kPi / 180), cb = std::cos(be * kPi / 180),
                 cg = std::cos(ga * kPi / 180);
    // The metric tensor of the direct cell. Its determinant below is the squared cell volume.
    const double G[3][3] = {{a * a, a * b * cg, a * c * cb},
                            {a * b * cg, b * b, b * c * ca},
                            {a * c * cb, b * c * ca, c * c}};
    const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                       G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                       G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
    // Element (i, j) of the inverse of G. Taking the indices cyclically gives each cofactor its
    // sign, so no factor of -1 is needed.
    auto cof = [&](int i, int j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        return (G[j1][i1] * G[j2][i2] - G[j1][i2] * G[j2][i1]) / det;
    };
    // Counted from 1: h^2, k^2, l^2, hk, hl, kl. A cubic cell of edge 5 gives g[1] = 1/25/4 = 0.01
    // and zero cross terms, apart from rounding.
    Metric g{};
    g[1] = cof(0, 0) / 4;
    g[2] = cof(1, 1) / 4;
    g[3] = cof(2, 2) / 4;
    // An off-diagonal element occurs twice in the quadratic form, so a quarter of it doubled is a
    // half.
    g[4] = cof(0, 1) / 2;
    g[5] = cof(0, 2) / 2;
    g[6] = cof(1, 2) / 2;
    return g;
}

double s2of(double tth, double lambda)
{
    // Dividing by 360 instead of 180 takes 2-theta to theta as well as degrees to radians. For 30
    // degrees and 1.5406: (0.25882 / 1.5406)^2 = 0.02822.
    const double s = std::sin(tth * kPi / 360) / lambda;
    return s * s;
}

// The rows of one phase for a range in degrees (the upper limit one degree
// beyond it), sorted by 2-theta.
std::vector<Reflrow> generate(const std::string& sym, const std::array<double, 6>& cell,
                              double lambda, double tmin, double tmax)
{
    // The group and the wavelength are not arguments of genreflph, so both must be set in the
    // shared state before the call.
    makegroup(sym);
    wavecount.lambda1 = lambda;
    std::vector<Reflrow> rows;
    genreflph(1, metricof(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]), cell[0], cell[1],
              cell[2], s2of(tmin, lambda), s2of(tmax + 1.0, lambda), rows);
    sortrefl(rows);
    return rows;
}

using Hkl = std::tuple<int, int, int>;

// Matches the exact indices, so an equivalent reflection listed under other indices gives nullptr.
// The pointer leads into rows and is valid only while that vector lives unchanged.
const Reflrow* find(const std::vector<Reflrow>& rows, int h, int k, int l)
{
    for (const auto& r : rows)
        if (r.i[1] == h && r.i[2] == k && r.i[3] == l) return &r;
    return nullptr;
}

TEST(Reflgen, AllGroupsMatchTheReference)
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/reflections.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int groups = 0;
    while (std::getline(in, line)) {
        // Each entry is a "group" line with number and symbol, then cell, range and count lines
        // that start with a label, then one line per reflection. Anything between entries is
        // skipped.
        if (line.rfind("group ", 0) != 0) continue;
        std::istringstream gs(line.substr(6));
        int number;
        gs >> number;
        std::string sym;
        std::getline(gs, sym);
        // Reading the number leaves the blank before the symbol, which is cut off here.
        sym = sym.substr(1);
        std::array<double, 6> cell{};
        double tmin, tmax, lambda;
        int count;
        std::string word;
        std::getline(in, line);
        std::istringstream(line) >> word >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5];
        std::getline(in, line);
        std::istringstream(line) >> word >> tmin >> tmax >> lambda;
        std::getline(in, line);
        std::istringstream(line) >> word >> count;
        // Keyed by h k l, so the order of reflections with equal 2-theta does not matter in the
        // comparison.
        std::map<Hkl, std::pair<int, double>> want;
        for (int n = 0; n < count; ++n) {
            std::getline(in, line);
            int h, k, l, m;
            double t;
            std::istringstream(line) >> h >> k >> l >> m >> t;
            want[{h, k, l}] = {m, t};
        }
        SCOPED_TRACE("group " + std::to_string(number) + " " + sym);
        const auto rows = generate(sym, cell, lambda, tmin, tmax);
        std::map<Hkl, std::pair<int, double>> got;
        for (const auto& r : rows) {
            const Hkl key{r.i[1], r.i[2], r.i[3]};
            // The map would silently merge a repeated reflection, so it is tested before the
            // insertion.
            EXPECT_TRUE(got.find(key) == got.end()) << "listed twice";
            got[key] = {r.i[6], r.r[12]};
        }
        // Together with the search below for each expected key, equal sizes mean there are no
        // extra reflections either.
        EXPECT_EQ(got.size(), want.size());
        for (const auto& [key, val] : want) {
            const auto it = got.find(key);
            if (it == got.end()) {
                ADD_FAILURE() << "missing " << std::get<0>(key) << " " << std::get<1>(key) << " "
                              << std::get<2>(key);
                continue;
            }
            EXPECT_EQ(it->second.first, val.first)
                << "multiplicity of " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key);
            EXPECT_NEAR(it->second.second, val.second, 1e-4);
        }
        for (std::size_t n = 1; n < rows.size(); ++n) EXPECT_LE(rows[n - 1].r[12], rows[n].r[12]);
        ++groups;
        // Stops after the first group with a failure, which keeps the output short. The count
        // below then usually fails too.
        if (HasFailure()) break;
    }
    // Also catches a fixture that is cut short or whose group lines are not recognised.
    EXPECT_EQ(groups, 230);
}

TEST(Reflgen, CubicAndTriclinicMultiplicities)
{
    const auto cubic = generate("p m 3 m", {5, 5, 5, 90, 90, 90}, 1.5406, 10, 120);
    struct Case {
        int h, k, l, mult;
    };
    // From 6 for an axis reflection to 48 for three different nonzero indices, the full order of
    // the cubic point group.
    const Case cases[] = {{1, 0, 0, 6},  {1, 1, 1, 8},  {1, 1, 0, 12},
                          {2, 1, 0, 24}, {2, 1, 1, 24}, {3, 2, 1, 48}};
    for (const auto& c : cases) {
        const Reflrow* r = find(cubic, c.h, c.k, c.l);
        ASSERT_NE(r, nullptr) << c.h << c.k << c.l;
        EXPECT_EQ(r->i[6], c.mult) << c.h << c.k << c.l;
    }
    EXPECT_EQ(find(cubic, 0, 0, 1), nullptr); // listed once, as 1 0 0

    // Without symmetry a reflection is joined only by its opposite -h -k -l, hence 2 throughout.
    const auto p1 = generate("p 1", {5.1, 6.3, 7.2, 80, 95, 105}, 1.5406, 10, 60);
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(p1.empty());
    for (const auto& r : p1) EXPECT_EQ(r.i[6], 2);
}

TEST(Reflgen, QuartzLinesAndTheUpperMargin)
{
    const auto q = generate("p 31 2 1", {4.9134, 4.9134, 5.4052, 90, 90, 120}, 1.5406, 15, 40);
    const Reflrow* r100 = find(q, 1, 0, 0);
    const Reflrow* r101 = find(q, 1, 0, 1);
    // Both pointers are checked before they are used below.
    ASSERT_TRUE(r100 && r101);
    EXPECT_NEAR(r100->r[12], 20.859, 2e-3);
    EXPECT_NEAR(r101->r[12], 26.640, 2e-3);
    EXPECT_EQ(r100->i[6], 6);
    EXPECT_EQ(r101->i[5], 0);
    EXPECT_EQ(r101->i[4], 1);

    // Up to one degree beyond the maximum: 1 0 2 at 2-theta 39.47 is
    // generated for a maximum of 39.0, not for 38.4.
    const auto cut = generate("p 31 2 1", {4.9134, 4.9134, 5.4052, 90, 90, 120}, 1.5406, 15, 39.0);
    const auto none = generate("p 31 2 1", {4.9134, 4.9134, 5.4052, 90, 90, 120}, 1.5406, 15, 38.4);
    const Reflrow* r102 = find(cut, 1, 0, 2);
    ASSERT_NE(r102, nullptr);
    EXPECT_GT(r102->r[12], 39.0);
    EXPECT_EQ(find(none, 1, 0, 2), nullptr);
}

TEST(Reflgen, LongAxisBeyondIndexThirty)
{
    // With a = 25 and lambda = 0.7, sin theta = 0.014 h. Index 36 gives 60.53 degrees, inside the
    // limit of 61 (60 plus the margin), and index 37 about 62.4, beyond it.
    const auto rows = generate("p m m m", {25, 5, 5, 90, 90, 90}, 0.7, 5, 60);
    const Reflrow* r31 = find(rows, 31, 0, 0);
    const Reflrow* r36 = find(rows, 36, 0, 0);
    ASSERT_TRUE(r31 && r36);
    EXPECT_NEAR(r31->r[12], 51.443, 1e-3);
    EXPECT_NEAR(r36->r[12], 60.530, 1e-3);
    EXPECT_EQ(find(rows, 37, 0, 0), nullptr);
}

} // namespace
