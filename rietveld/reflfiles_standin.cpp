// Stand-in for the R(F) reports until the results listing provides them:
// nothing is written.
#include "rietveld/reflfiles.hpp"

void reflfiles(int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, int, int, int&) {}
void rftable() {}
