// Stand-in of the background model: the background stays as it is.
#include "prelim/bkgmodel.hpp"

void bkgmodel(int, int&) {}
