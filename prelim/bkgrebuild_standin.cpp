// Stand-in for the background re-estimate and rebuild until the background
// step provides them: the background is left as it is.
#include "prelim/bkgrebuild.hpp"

void bkgestimate() {}
void bkgrietveld(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
