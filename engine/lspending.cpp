// Stand-ins of lspending.hpp: the words, a cycle that changes nothing and
// list writers that store nothing.
#include "engine/lspending.hpp"

int KSTOP = 0;
int cyclecount = 0;
BlockMarks blockmarks;
Array2<double> fobsold;
std::array<std::array<double, 7>, kMaxPhases + 1> startcell{};

void lscycle(int, int, int, int) {}
void putreflarr(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
