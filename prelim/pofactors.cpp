// Stand-in of the preferred-orientation factors: nothing changes yet.
#include "prelim/pofactors.hpp"

void pofactors(int, Array3<int>&, Array3<double>&) {}
