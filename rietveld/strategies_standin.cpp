// Stand-in for the automatic strategies until the Rietveld step provides
// them: the slots keep the flags they hold.
#include "rietveld/strategies.hpp"

void autostratinit(int&, int&) {}
void autostrat1(int&, int&) {}
void autostrat2(int&, int&) {}
void autostrat3(int&) {}
void autostrat4(int&, int) {}
