// Instances of the shared words of the least-squares refinement.
#include "engine/lsstate.hpp"

ChiSq chisq;
DampFac dampfac = shiftbase;
int KSTOP = 0;
int cyclecount = 0;
int tightmode = 100;
std::array<int, kMaxPhases + 1> phaseon{};
BlockMarks blockmarks;
