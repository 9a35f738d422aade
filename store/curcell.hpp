#pragma once
// curcell: the direct and reciprocal cell of the current phase. Lengths in
// Angstrom (reciprocal lengths in 1/Angstrom), direct angles in degrees; the
// reciprocal angles are kept as their cosines. The cell-geometry routines
// own this area and complete it; the profile routines make a phase's
// reciprocal cell current here before they read the anisotropic terms.

struct CurCell {
    double a = 0, b = 0, c = 0, alpha = 90, beta = 90, gamma = 90;
    double astar = 0, bstar = 0, cstar = 0;
    double cosalphastar = 0, cosbetastar = 0, cosgammastar = 0;
};

extern CurCell curcell;
