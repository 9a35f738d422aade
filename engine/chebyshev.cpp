// Chebyshev series evaluation (see chebyshev.hpp).
#include "engine/chebyshev.hpp"

#include <cmath>

#include "base/messages.hpp"

// Runs Clenshaw's recurrence from the highest coefficient down to the second and adds half of the
// first at the end; with m = 1 the loop is skipped and c[0] / 2 is returned. a and b must differ.
double chebev(double a, double b, std::span<const double> c, int m, double x, int& status)
{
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
