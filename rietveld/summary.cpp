// Per-cycle summary (see summary.hpp). The summary lines themselves are
// written by the results listing of the Rietveld step.
#include "rietveld/summary.hpp"

void cyclesummary()
{
    if (cyclesummaryhook) cyclesummaryhook();
}
