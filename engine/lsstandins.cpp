// Stand-in for the atomic-parameter derivatives of the cycle until they are
// built: no atom parameter gets a derivative column.
#include "engine/lsservices.hpp"

void atomderivs(int, int) {}
