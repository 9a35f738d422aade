// Instances of the shared words of the least-squares refinement.
#include "engine/lsstate.hpp"

DampFac dampfac = shiftbase;
int KSTOP = 0;
int cyclecount = 0;
int tightmode = 100;
BlockMarks blockmarks;
