// Gamma and digamma functions (see specfun.hpp).
#include "platform/specfun.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace specfun {

namespace {

bool ispole(double x)
{
    return x <= 0.0 && x == std::floor(x);
}

double nan()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// The error code of an argument that neither function takes: not finite,
// or a pole (0, -1, -2, ...); 0 for any other.
int argerror(double x)
{
    if (!std::isfinite(x)) return kSpecDomain;
    if (ispole(x)) return kSpecPole;
    return 0;
}

// psi(x) for x >= 10 by the asymptotic series
// ln x - 1/(2x) - sum B_2k / (2k x^2k); the terms kept bring the error
// below 1e-17 at x = 10.
double digammaasym(double x)
{
    const double r = 1.0 / (x * x);
    const double series =
        r * (1.0 / 12 -
        r * (1.0 / 120 -
        r * (1.0 / 252 -
        r * (1.0 / 240 -
        r * (1.0 / 132 -
        r * (691.0 / 32760 -
        r * (1.0 / 12)))))));
    return std::log(x) - 0.5 / x - series;
}

} // namespace

double gammafn(double x, int& ierr)
{
    ierr = argerror(x);
    if (ierr != 0) return nan();
    const double g = std::tgamma(x);
    if (!std::isfinite(g)) {
        ierr = kSpecDomain;
        return nan();
    }
    return g;
}

double digamma(double x, int& ierr)
{
    ierr = argerror(x);
    if (ierr != 0) return nan();
    double reflected = 0.0;
    if (x < 0.0) {
        // psi(x) = psi(1 - x) - pi cot(pi x); the cotangent is taken on the
        // fractional part so that large negative arguments keep their digits
        const double frac = x - std::floor(x);
        reflected = -std::numbers::pi / std::tan(std::numbers::pi * frac);
        x = 1.0 - x;
    }
    // recurrence psi(x) = psi(x + 1) - 1/x up to the range of the series
    double shift = 0.0;
    while (x < 10.0) {
        shift -= 1.0 / x;
        x += 1.0;
    }
    return reflected + shift + digammaasym(x);
}

} // namespace specfun
