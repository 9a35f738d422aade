#pragma once
// Distances-and-angles report of one phase on unit 90: its atoms, the
// symmetry operators as text, the centring translations and, on request,
// the interatomic distances and the bond angles within the limits in
// `distlimits`. The atoms, cell and symmetry are the refinement's current
// ones. A neighbour is a lattice copy of a symmetry image of an atom; every
// copy within the limits is listed. An image is named n(s,t): atom n,
// operator s (negative for s times the inversion of a centrosymmetric
// group) and centring translation t. Two neighbours make an angle only when
// the copies bonded to the central atom are within the distance limits of
// each other.

// Limits of the report: distances in Angstrom, angles in degrees. A
// distance or angle is listed when min < value <= max.
struct Distlimits {
    double dmin = 1.0;
    double dmax = 3.0;
    double angmin = 70.0;
    double angmax = 170.0;
};
inline Distlimits distlimits;

// Most distances kept around one central atom.
inline constexpr int kMaxBondEntries = 250;

// distances, angles: 1 to include that section.
void distangreport(int phase, int distances, int angles);
void bondlengths(double dmin, double dmax);
void bondangles(double angmin, double angmax, double dmin, double dmax);
