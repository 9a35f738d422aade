#pragma once
// Convergence criterion eps of the refinement (RIETVELD "epsc", default
// 0.3), read by the background least squares. Declared with the refinement
// words; this declaration is the same.
extern double epsconv;
