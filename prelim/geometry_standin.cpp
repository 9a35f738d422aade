// Stand-in for the phase geometry until issue 16 provides it: nothing is
// prepared.
#include "prelim/geometry.hpp"

void sitetable(int) {}
void geomphase(int) {}
