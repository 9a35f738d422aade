// Stand-in for the writers of the refined atoms and cells until the
// Rietveld step provides them: nothing is stored.
#include "rietveld/putstate.hpp"

void putcoords(int) {}
void putcells() {}
