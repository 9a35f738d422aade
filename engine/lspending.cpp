// Stand-ins of lspending.hpp: the words, and a cycle that changes nothing.
#include "engine/lspending.hpp"

int KSTOP = 0;
int cyclecount = 0;
int tightmode = 100;
BlockMarks blockmarks;
DampFac dampfac = shiftbase;
Array2<double> fobsold;
GlobFlags globflags;
int ncycslots = 0;
std::array<std::array<double, 7>, kMaxPhases + 1> startcell{};
PhPars phpars;

void lscycle(int, int, int, int) {}
