// Stand-in for the final listings until the results listing provides them:
// nothing is written.
#include "rietveld/finalres.hpp"

void finalresults(int) {}
void finalparams(int) {}
