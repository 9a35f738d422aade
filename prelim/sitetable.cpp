// Stand-ins of the site table and the phase geometry: nothing changes yet.
#include "prelim/sitetable.hpp"

void sitetable(int) {}
void geomphase(int) {}
