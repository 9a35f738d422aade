// Theta rates of the Lorentz-polarisation and roughness factors (see
// thetarates.hpp).
#include "engine/thetarates.hpp"

#include <cmath>

#include "records/datasettings.hpp"
#include "records/params.hpp"

namespace thetarates {

// Gives the theta derivatives of two intensity factors in closed form, from the angle and the
// global settings, keeping no state. lprate applies the quotient rule to P / D; srrate
// differentiates the roughness expression and divides by its normalisation, which does not depend
// on theta.
double lprate(double theta)
{
    const double s = std::sin(theta), c = std::cos(theta);
    const double s2 = std::sin(2 * theta), c2 = std::cos(2 * theta);
    const double nf = datasettings.neutron == 1 ? 2.0 : 1.0;
    const double D = nf * s * s2;
    // Lp is held at 1 here, so its rate is 0 and the division by D * D is avoided.
    if (std::fabs(D) <= 1e-4)
        return 0.0;
    const double dD = nf * (c * s2 + 2.0 * s * c2);
    const double cc = c2 * c2;
    const double dcc = -4.0 * s2 * c2; // d cos^2(2 theta) / d theta
    double P = 1, dPdc = 0;
    if (datasettings.synchrotron != 1 && datasettings.neutron != 1) {
        const double K = datasettings.polfrac;
        switch (datasettings.polcode) {
        case 1: P = (1 + K * cc) / (1 + K); dPdc = K / (1 + K); break;
        case 2: P = ((1 - K) * cc + K) / 2; dPdc = (1 - K) / 2; break;
        default: P = (1 + cc) / 2; dPdc = 0.5; break;
        }
    }
    // For X-rays with code 0 at 45 degrees, P is 0.5, D and dD are 0.707 and dcc is 0, giving
    // -0.707.
    return (dPdc * dcc * D - P * dD) / (D * D);
}

double srrate(double theta)
{
    if (datasettings.absorb != 1)
        return 0.0;
    const double p1 = globpars[globslot::abs1], q = globpars[globslot::abs2];
    const double N = 1 - p1 + p1 * q;
    const double s = std::sin(theta);
    // dR/dtheta with R = 1 - p1/s + p1 q/s^2
    const double dR = (p1 / (s * s) - 2 * p1 * q / (s * s * s)) * std::cos(theta);
    return dR / N;
}

} // namespace thetarates
