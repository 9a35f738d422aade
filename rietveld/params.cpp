// Instances of the parameter values and flags.
#include "rietveld/params.hpp"

std::array<double, 40> globpars{};
RefFlags refflags;
AnisoFlags anisoflags;
GlobFlags globflags;
int ncycslots = kCycleSlots;
PhPars phpars;
double epsconv = 0.3;
AnisoBroad anisobroad;
std::array<std::array<int, 6>, kMaxPhases + 1> pomarks{};
int tightmode = 100;
AtomFlags atomflags;
DampFac dampfac;
