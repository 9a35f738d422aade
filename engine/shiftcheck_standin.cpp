// Stand-in for the width and shape resets of the least-squares cycle until
// the shift checks arrive: the values are left as they are.
#include "engine/shiftcheck.hpp"

void fwhmcaglioti(int) {}
void fwhmrange(int) {}
