#pragma once
// Parameter files of the phases: `rdparams` reads the file the DATA
// directives matched to each phase into `phasesets`, `profiletype`,
// `intmodel` and the particle radius (`phabsorb`), writes their listing
// lines and stores the closing words of each phase's list 3 again. Before
// that the phase blocks of an earlier run's list 13 become the starting
// point of the phases they belong to.

// status: unchanged on success, -1 after one reported error.
void rdparams(int& status);

// Takes the phase blocks of a stored list 13 whose phase file is the
// current phase's file (the global words of the directives stay); every
// other phase keeps its defaults and is named in a warning. Nothing happens
// without a list 13.
void preloadphpar();

// The closing words of phase p's block of list 3 in the file: Z, the mass
// absorption coefficient and the particle radius. False when list 3 holds no
// block p.
bool contclosing(int p, double& z, double& mu, double& radius);

// Stores list 3 again with phase p's closing words replaced; every other
// word stays as it is. False when list 3 holds no block p.
bool putcontclosing(int p, double z, double mu, double radius);
