// Gamma and digamma functions of the platform layer.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/specfun.hpp"

namespace {

struct Case {
    double x;
    double value;
};

TEST(Digamma, MatchesReferenceValues)
{
    // the textbook values, the reflection branch, the recurrence near 0 and
    // the asymptotic series beyond its threshold
    const Case cases[] = {
        {0.5, -1.963510026021423}, {1.0, -0.5772156649015329}, {1.5, 0.03648997397857652},
        {10.0, 2.251752589066721}, {100.5, 4.605174352581845},  {1e-3, -1000.575571931810},
        {-0.25, 2.914139120213528}, {-0.5, 0.03648997397857652}, {-2.7, -1.115347129140690},
    };
    for (const auto& c : cases) {
        // A start value of -1 makes the check below prove that digamma itself writes 0 on success;
        // with 0 here a routine that leaves err alone would pass.
        int err = -1;
        const double v = specfun::digamma(c.x, err);
        EXPECT_EQ(err, 0) << c.x;
        // The tolerance is relative for values above 1 in size and absolute below: 1e-12 at 1.5,
        // where the value is about 0.036, and about 1e-9 at 1e-3, where it is about -1000.6.
        EXPECT_NEAR(v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.x;
    }
}

TEST(Digamma, PolesAndBadArgumentsGiveErrorCodes)
{
    const struct {
        double x;
        int err;
    } cases[] = {
        {0.0, specfun::kSpecPole}, {-1.0, specfun::kSpecPole}, {-7.0, specfun::kSpecPole},
        {INFINITY, specfun::kSpecDomain}, {NAN, specfun::kSpecDomain},
    };
    for (const auto& c : cases) {
        int err = 0;
        const double v = specfun::digamma(c.x, err);
        EXPECT_EQ(err, c.err) << c.x;
        EXPECT_TRUE(std::isnan(v)) << c.x;
    }
}

TEST(Gamma, ValuesAndPoles)
{
    const Case cases[] = {{1.0, 1.0}, {4.5, 11.63172839656745}, {-1.5, 2.363271801207355},
                          {0.1, 9.513507698668731}};
    for (const auto& c : cases) {
        int err = -1;
        // The tolerance is purely relative, so reference values in this table must be positive; a
        // negative one would give a negative tolerance and fail.
        EXPECT_NEAR(specfun::gammafn(c.x, err), c.value, 1e-12 * c.value) << c.x;
        EXPECT_EQ(err, 0);
    }
    for (double x : {0.0, -2.0}) {
        int err = 0;
        EXPECT_TRUE(std::isnan(specfun::gammafn(x, err)));
        EXPECT_EQ(err, specfun::kSpecPole);
    }
    int err = 0;
    // Gamma(200) is 199!, about 3.9e372, against a largest double of about 1.8e308. The expected
    // code is the one digamma gives for an infinite argument, not the pole code.
    specfun::gammafn(200.0, err); // overflows the double range
    EXPECT_EQ(err, specfun::kSpecDomain);
}

} // namespace
