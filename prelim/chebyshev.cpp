// Chebyshev series evaluation and expansion (see chebyshev.hpp).
#include "prelim/chebyshev.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "base/messages.hpp"
#include "prelim/bkgmodel.hpp"

// Converts between a background curve and its Chebyshev coefficients: chebcoef samples the target
// at n nodes and projects it on the cosines, and chebev sums such a series at one x. The two share
// the convention that the first coefficient is stored doubled.
double chebev(double a, double b, std::span<const double> c, int m, double x, int& status)
{
    // The product is positive only when x lies beyond one end; x equal to a or b gives 0 and
    // passes.
    if ((x - a) * (x - b) > 0.0) {
        status = -1;
        if (chebreported == 0) {
            chebreported = 1;
            msgreport(-1, "Error in subroutine chebev: x not in range", 1);
        }
    }
    const double y = (2.0 * x - a - b) / (b - a);
    const double y2 = 2.0 * y;
    double d = 0.0, dd = 0.0;
    for (int j = m; j >= 2; --j) {
        const double sv = d;
        d = y2 * d - dd + c[std::size_t(j - 1)];
        dd = sv;
    }
    return y * d - dd + 0.5 * c[0];
}

void chebcoef(double a, double b, std::span<double> coef, int n)
{
    const double pi = std::numbers::pi;
    const double bma = 0.5 * (b - a), bpa = 0.5 * (b + a);
    std::vector<double> f(std::size_t(n) + 1);
    for (int k = 1; k <= n; ++k) f[std::size_t(k)] = bkgsample(std::cos(pi * (k - 0.5) / n) * bma + bpa);
    for (int j = 1; j <= n; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= n; ++k) sum += f[std::size_t(k)] * std::cos(pi * (j - 1) * (k - 0.5) / n);
        // For a constant target of 5 the first coefficient becomes 10, and chebev's 0.5 * c[0]
        // brings back 5.
        coef[std::size_t(j - 1)] = 2.0 / n * sum;
    }
}
