// Chebyshev series evaluation (see chebyshev.hpp).
#include "prelim/chebyshev.hpp"

#include "control/listing.hpp"
#include "gui/msgbox.hpp"

double chebev(double a, double b, std::span<const double> c, int m, double x)
{
    if ((x - a) * (x - b) > 0.0) {
        listline(" Error in subroutine chebev");
        int answer = 0;
        msgbox("Pause", "x not in range", msg_ok, answer);
    }
    const double y = (2.0 * x - a - b) / (b - a);
    const double y2 = 2.0 * y;
    double d = 0.0, dd = 0.0;
    for (int j = m; j >= 2; --j) {
        const double sv = d;
        d = y2 * d - dd + c[j - 1];
        dd = sv;
    }
    return y * d - dd + 0.5 * c[0];
}
