// Structure-factor symmetry sums from the 1-degree sine table.

#include "store/fcsums.hpp"

#include "base/cmdfile.hpp"
#include "store/coords.hpp"
#include "store/spacegroup.hpp"

#include <cmath>
#include <numbers>

// Sums the cosine and sine of one atom's phase over the operators, four words of terms each.
// Derivatives are added onto fcderivs, which is not cleared here, and carry no factor 2 pi.
void fcsums(std::span<const double> terms, int atom, double& a, double& b, double w1,
            double w2, int mode)
{
    const double f = symcodes.centric == 1 ? 2.0 : 1.0;
    a = 0.0;
    b = 0.0;
    const double x[3] = {atomtab.par(atom, 1), atomtab.par(atom, 2), atomtab.par(atom, 3)};
    for (int n = 0; n < symcodes.nops; ++n) {
        const double* t = &terms[4 * n];
        const double phi = t[0] * x[0] + t[1] * x[1] + t[2] * x[2] + t[3];
        // fmod keeps the sign of phi, so r lies between -1 and 1 and the degree index needs
        // wrapping both ways.
        const double r = std::fmod(phi, 1.0);
        // Nearest whole degree, rounding halves upward for either sign.
        int i = static_cast<int>(std::floor(360.0 * r + 0.5)) + 1;
        if (i == 361) i = 1;
        // For example r = -0.25 gives i = -89, wrapped to 271, whose entry is sin 270 = -1.
        if (i <= 0) i += 360;
        double c = sintable.entry(i + 90); // sin((i - 1 + 90) degrees)
        double s = sintable.entry(i);      // sin((i - 1) degrees)
        if (fcsumsexact) {
            c = std::cos(2.0 * std::numbers::pi * r);
            s = std::sin(2.0 * std::numbers::pi * r);
        }
        a += c;
        b += s;
        if (mode >= 2) {
            for (int k = 1; k <= 3; ++k) {
                const double u = t[k - 1] * w1 * f;
                const double v = t[k - 1] * w2 * f;
                fcderivs.at(1, atom, k) -= u * s;
                fcderivs.at(3, atom, k) -= v * s;
                if (symcodes.centric != 1) {
                    fcderivs.at(2, atom, k) += u * c;
                    fcderivs.at(4, atom, k) += v * c;
                }
            }
        }
    }
    // The inverse operators are not summed: they double the cosines and cancel the sines.
    if (symcodes.centric == 1) {
        a *= 2.0;
        b = 0.0;
    }
}
