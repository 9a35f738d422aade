// Stand-ins of the plot data and the correction snapshot.
#include "rietveld/plotdata.hpp"

void plotdata(double, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
