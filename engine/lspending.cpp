// Stand-ins of lspending.hpp: the words and a cycle that changes nothing.
#include "engine/lspending.hpp"

int KSTOP = 0;
int cyclecount = 0;
BlockMarks blockmarks;
Array2<double> fobsold;
std::array<std::array<double, 7>, kMaxPhases + 1> startcell{};

void lscycle(int, int, int, int) {}
