// Metric tensor of the selected phase: the metric terms of cells of every
// shape.

#include <gtest/gtest.h>

#include "grouphelp.hpp"

#include "platform/recio.hpp"
#include "prelim/sitetable.hpp"
#include "store/cell.hpp"
#include "store/curcell.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Selects a space group and cell, then compares the metric terms with values worked out by hand.
// The cell goes into both phasecell, entries 7 to 12, and curcell before sitesyminit runs;
// metrictensor then leaves its results in geomstore. A failed assertion here ends only this
// helper, not the calling test.
void selectgroup(const std::string& symbol, const std::array<double, 6>& cell)
{
    ASSERT_EQ(interpretgroup(symbol), 0) << symbol;
    for (int i = 0; i < 6; ++i) phasecell(7 + i) = cell[i];
    curcell.a = cell[0];
    curcell.b = cell[1];
    curcell.c = cell[2];
    curcell.alpha = cell[3];
    curcell.beta = cell[4];
    curcell.gamma = cell[5];
    sitesyminit(-1);
}

TEST(Metrictensor, MetricTermsOfEveryCellShape)
{
    struct Case {
        const char* group;
        std::array<double, 6> cell;
        // The order is a², b², c², 2ab cos gamma, 2ac cos beta, 2bc cos alpha. For a = b = 4.759
        // and gamma = 120 the fourth term is 2 * 22.648081 * -0.5 = -22.648081.
        std::array<double, 6> metric;
    };
    const Case cases[] = {
        {"f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {31.8096, 31.8096, 31.8096, 0, 0, 0}},
        {"r -3 c", {4.759, 4.759, 12.992, 90, 90, 120}, {22.648081, 22.648081, 168.792064, -22.648081, 0, 0}},
        {"p 1 21/c 1", {5.0, 6.0, 7.0, 90, 100, 90}, {25, 36, 49, 0, 2 * 5.0 * 7.0 * std::cos(100 * M_PI / 180), 0}},
        {"p 1", {3, 4, 5, 80, 95, 110},
         {9, 16, 25, 24 * std::cos(110 * M_PI / 180), 30 * std::cos(95 * M_PI / 180), 40 * std::cos(80 * M_PI / 180)}},
    };
    for (const Case& c : cases) {
        selectgroup(c.group, c.cell);
        metrictensor();
        for (int i = 0; i < 6; ++i) {
            // The tolerance is needed because the cosine of 90 degrees comes out as a tiny nonzero
            // number.
            EXPECT_NEAR(geomstore.metric[i], c.metric[i], 1e-9) << c.group << " term " << i + 1;
            EXPECT_DOUBLE_EQ(geomstore.cell[i], c.cell[i]) << c.group;
        }
    }
}

} // namespace
