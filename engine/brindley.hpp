#pragma once
// Brindley microabsorption correction. Coarse particles of a strongly
// absorbing phase diffract less than their weight fraction suggests; with a
// particle radius R (micrometres, `phabsorb.radius`, the `partradius` of
// each phase) and a mass absorption coefficient mu_m (cm^2/g,
// `phabsorb.mu`, the `massabs` of each phase) every phase is classified by
// mu*D and gets the particle-absorption factor tau of Brindley's table.
//
//   density           rho  = 1.66 ZMV / V^2      (g/cm^3; V in A^3, masses in u)
//   linear absorption mu   = rho mu_m            (1/cm)
//   class by          mu*D = 2 mu R / 10000      (D = 2R in cm)
//   table argument    x    = (mu - mu_mix) R / 10000
//
// meanabsorb computes the mixture's mu_mix from the weight fractions, calls
// brindleycls and fills the corrected fractions S ZMV / tau normalised to 1;
// print switch 1 writes the classification to the listing.

#include <array>

#include "records/datasettings.hpp"

// Brindley's table: tau against x, one column for x >= 0 and one for x <= 0,
// each from 0 outwards in steps of 0.01 to 0.1, then 0.1 to 0.5.
struct BrindleyTable {
    std::array<double, 15> xpos, taupos, xneg, tauneg;
};
inline constexpr BrindleyTable brindleytable{
    {0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.2, 0.3, 0.4, 0.5},
    {1.0, 0.986, 0.972, 0.959, 0.945, 0.932, 0.918, 0.905, 0.892, 0.878, 0.865, 0.742, 0.64, 0.545, 0.468},
    {0.0, -0.01, -0.02, -0.03, -0.04, -0.05, -0.06, -0.07, -0.08, -0.09, -0.1, -0.2, -0.3, -0.4, -0.5},
    {1.0, 1.014, 1.028, 1.043, 1.059, 1.074, 1.09, 1.107, 1.124, 1.142, 1.159, 1.352, 1.508, 1.813, 2.068},
};

// Particle-absorption factor of every phase (1.0 when not applicable).
inline std::array<double, kMaxPhases + 1> brindleytau{};

// Brindley terms t'(p) = S ZMV / tau and the corrected fractions W(p).
struct BrindleyW {
    std::array<double, kMaxPhases + 1> t{};
    std::array<double, kMaxPhases + 1> w{};
};
inline BrindleyW brindleyw;

// Linear absorption coefficient of the mixture (1/cm) of the classification
// that meanabsorb prints; kept when no weight fractions exist yet.
inline double mumix = 0;

// Brindley classes by mu*D.
namespace brindleyclass {
inline constexpr int fine = 1;       // mu*D < 0.01
inline constexpr int medium = 2;     // 0.01 <= mu*D <= 0.1
inline constexpr int coarse = 3;     // 0.1 < mu*D <= 1
inline constexpr int verycoarse = 4; // mu*D > 1
} // namespace brindleyclass

// The class of mu*D.
int brindleyclassof(double mud);

// tau for the table argument x by linear interpolation in Brindley's
// table; 0.468 above 0.5 and 2.068 below -0.5.
double brindleytauof(double x);

// Sets `brindleytau` of every phase for the mixture coefficient mumixin;
// print 1 writes the class of every phase to the listing. sumwrho and
// wfrac are not read.
void brindleycls(double mumixin, double sumwrho, int print, const std::array<double, kMaxPhases + 1>& wfrac);

// mu_mix from the weight fractions, tau of every phase, and the corrected
// weight fractions in brindleyw; print 1 writes the classification.
void meanabsorb(int print);
