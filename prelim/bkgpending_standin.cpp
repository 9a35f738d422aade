// Stand-in definition of the refinement's convergence criterion until the
// least-squares cycle's words are in this tree; it goes with them.
#include "prelim/bkgpending.hpp"

double epsconv = 0.3;
