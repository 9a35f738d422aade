// Stand-in for the plot preparation and the correction snapshot until the
// Rietveld step provides them: nothing is changed.
#include "rietveld/plotdata.hpp"

void plotdata(double, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
