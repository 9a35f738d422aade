#pragma once
// Rates of change with the Bragg angle theta (per radian) of the
// Lorentz-polarisation factor and of the surface-roughness factor, for the
// cell derivatives of the profile. The factors follow the intensity terms:
//   Lp = P / D with D = sin(theta) sin(2 theta) (twice that for neutrons),
//   Lp = 1 when |D| <= 1e-4; P = 1 for synchrotron and neutron data, else
//   by the polarization code with c = cos^2(2 theta) and fraction K:
//   0: (1 + c)/2, 1: (1 + K c)/(1 + K), 2: ((1 - K) c + K)/2;
//   SR = (1 - Abs1/s + Abs1 Abs2/s^2) / (1 - Abs1 + Abs1 Abs2), s = sin(theta),
//   used only when roughness is on (datasettings.absorb 1).

namespace thetarates {

double lprate(double theta);
double srrate(double theta);

} // namespace thetarates
