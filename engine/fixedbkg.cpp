// Fixed background subtraction and restore (see fixedbkg.hpp).
#include "engine/fixedbkg.hpp"

#include "records/background.hpp"
#include "records/params.hpp"

// Switches the observed column between raw and net counts. The two calls must alternate: a second
// subbkg in a row would overwrite the kept counts with net ones, and restorebkg copies back
// whatever was kept last.
void subbkg()
{
    const double zero = globpars[globslot::zero];
    int lowest = 0;
    for (int i = 1; i <= patarrays.npts; ++i) {
        rawcounts[i] = patarrays.y[i];
        double net = patarrays.y[i] - patarrays.fixbkg[i];
        if (net < 0.0) net = 0.0;
        patarrays.y[i] = net;
        // Points clipped to 0 are passed over; without a positive one reftth stays.
        if (net > 0.0 && (lowest == 0 || net < patarrays.y[lowest])) lowest = i;
    }
    if (lowest > 0) bkgmode.reftth = patarrays.tth[lowest] - 2.0 * zero;
}

void restorebkg()
{
    const double zero = globpars[globslot::zero];
    int lowest = 0;
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.y[i] = rawcounts[i];
        if (lowest == 0 || rawcounts[i] < rawcounts[lowest]) lowest = i;
    }
    if (lowest > 0) bkgmode.reftth = patarrays.tth[lowest] - 2.0 * zero;
}
