// The exponential and log(1 + u) of the peak factors against the C library:
// within two units in the last place over the ranges the profiles reach,
// and the ends where the scale leaves the normal numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/profsetup.hpp"
#include "engine/vecmath.hpp"

namespace {

// |a - b| in units of the last place of b
double ulps(double a, double b)
{
    if (a == b) return 0;
    const double b1 = std::fabs(b);
    const double unit = b1 > 0 ? std::nextafter(b1, std::numeric_limits<double>::infinity()) - b1
                               : std::numeric_limits<double>::denorm_min();
    return std::fabs(a - b) / unit;
}

TEST(VecMath, ExpAndLog1pWithinTwoUnitsOfTheLibrary)
{
    struct Range {
        const char* what;
        double lo, hi;
        bool logscale;
    };
    // exp: the arguments of the peaks (-m log1p, -C2 Delta^2) and both
    // signs near the reduction's ends; log1p: from below one rounding of 1
    // to the far tails of a wide window
    const Range expranges[] = {{"small", -1.0, 1.0, false}, {"peak tails", -700.0, -1.0, false},
                               {"positive", 1.0, 709.0, false}, {"tiny", 1e-20, 1e-3, true}};
    const Range logranges[] = {{"below one rounding", 1e-30, 1e-15, true}, {"small", 1e-15, 1e-2, true},
                               {"window", 1e-2, 1e4, true}, {"large", 1e4, 1e300, true}};
    std::mt19937_64 gen(5);
    for (const Range& r : expranges) {
        std::uniform_real_distribution<double> u(r.logscale ? std::log(r.lo) : r.lo, r.logscale ? std::log(r.hi) : r.hi);
        double worst = 0;
        for (int i = 0; i < 200000; ++i) {
            const double x = r.logscale ? std::exp(u(gen)) * (i % 2 ? 1 : -1) : u(gen);
            worst = std::max(worst, ulps(vecmath::expv(x), std::exp(x)));
        }
        EXPECT_LE(worst, 2.0) << "exp, " << r.what;
    }
    for (const Range& r : logranges) {
        std::uniform_real_distribution<double> u(std::log(r.lo), std::log(r.hi));
        double worst = 0;
        for (int i = 0; i < 200000; ++i) {
            const double x = std::exp(u(gen));
            worst = std::max(worst, ulps(vecmath::log1pv(x), std::log1p(x)));
        }
        EXPECT_LE(worst, 2.0) << "log1p, " << r.what;
    }
}

TEST(VecMath, ExpAtTheEndsOfTheRange)
{
    struct Case {
        double x, want;
    };
    // subnormal results; zero below them, also far below, where the scale
    // is held; infinity above the largest double
    for (const Case& c : {Case{-700.0, std::exp(-700.0)}, Case{-740.0, std::exp(-740.0)}, Case{-745.0, std::exp(-745.0)},
                          Case{-746.0, 0.0}, Case{-1500.0, 0.0}, Case{-5000.0, 0.0}, Case{-1e8, 0.0},
                          Case{0.0, 1.0}, Case{709.5, std::exp(709.5)},
                          Case{710.0, std::numeric_limits<double>::infinity()}}) {
        const double got = vecmath::expv(c.x);
        if (c.want == 0 || std::isinf(c.want) || c.want < std::numeric_limits<double>::min())
            EXPECT_EQ(got, c.want) << "x = " << c.x;
        else
            EXPECT_LE(ulps(got, c.want), 2.0) << "x = " << c.x;
    }
    EXPECT_EQ(vecmath::log1pv(0.0), 0.0);
    EXPECT_EQ(vecmath::log1pv(1e-300), 1e-300);
}

TEST(VecMath, PeakFactorsAreThePowers)
{
    // (1 + c d^2)^-m and exp(-c d^2) as the profiles take them
    for (double m : {0.6, 1.0, 1.7, 5.0, 20.0})
        for (double u : {0.0, 1e-9, 0.3, 1.0, 40.0, 1e4}) {
            const double want = std::pow(1.0 + u, -m);
            EXPECT_NEAR(profsetup::pviifactor(2.0, m, u / 2.0), want, 1e-14 * want) << "m " << m << ", u " << u;
        }
    for (double u : {0.0, 0.5, 3.0, 50.0, 700.0})
        EXPECT_NEAR(profsetup::gaussfactor(4.0, u / 4.0), std::exp(-u), 1e-15 * std::exp(-u)) << "u " << u;
}

} // namespace
