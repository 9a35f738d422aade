// Cell volumes and ZMV of the phases (see calcpat.hpp). The cell-content
// tables from which ZMV is computed are loaded by the data-step loaders;
// until they are in place the table keeps the values it was given.
#include "engine/calcpat.hpp"

void calczmv() {}
