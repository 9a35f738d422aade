// Stand-in for the Brindley correction until issue 14 provides it: nothing
// is computed or written.
#include "rietveld/brindley.hpp"

void meanabsorb(int) {}
