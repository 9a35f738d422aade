// Stand-in for the reflection routines of the phases until the Rietveld
// step provides them: nothing is changed.
#include "rietveld/phaseprof.hpp"

void phaseprofiles(int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void peakwindows(int, int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
