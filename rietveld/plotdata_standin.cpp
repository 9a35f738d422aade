// Stand-in for the correction snapshot until the user corrections provide
// it: nothing is recorded.
#include "rietveld/plotdata.hpp"

void corrsnapshot() {}
