#pragma once
// curcell: the direct and reciprocal cell of the current phase, words 1 to 12:
// a b c (Angstrom); alpha beta gamma (degrees as the loaders store them;
// recipcell turns them into radians in place); a* b* c* (1/Angstrom); the
// cosines of alpha*, beta*, gamma*. The cell-geometry routines own this area;
// the profile routines make a phase's reciprocal cell current here before
// they read the anisotropic terms. Members and word numbers name the same
// storage.

struct Curcell {
    double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    double astar = 0, bstar = 0, cstar = 0;
    double cosalphastar = 0, cosbetastar = 0, cosgammastar = 0;
    double& operator()(int i); // word i, 1..12
};
inline Curcell curcell;
