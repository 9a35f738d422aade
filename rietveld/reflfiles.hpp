#pragma once
// R(F) reports of the phases: reflfiles writes one phase's R(F) and, at
// print level 2, its reflection-list files on units 80 to 82; rftable
// writes the R(F) table of every phase to the listing.

#include "engine/workarrays.hpp"

void reflfiles(int phase, Array3<int>& ihkl, Array3<double>& fobs, Array3<double>& setfc, Array3<double>& setfc1,
               int mode, int nrefl, int& slotword);
void rftable();
