#include "plot/patplot.hpp"

void plotlogo() {}
