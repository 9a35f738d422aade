/*
 * Reports each weight-fraction problem through msgreport and raises its flag in the shared
 * wfwarned, which silences repeats until wfwarnreset puts back a zeroed record.
 */
#include "engine/wfwarn.hpp"

#include <string>

#include "base/messages.hpp"

void wfwarnreset() { wfwarned = WfWarned{}; }

void wfwarntotal()
{
    if (wfwarned.total) return;
    wfwarned.total = 1;
    msgreport(0, "Weight fractions not computed: the sum of Scale x ZMV is not positive", 2);
}

void wfwarnnomass(int p)
{
    if (wfwarned.nomass[p]) return;
    wfwarned.nomass[p] = 1;
    msgreport(0, "Phase # " + std::to_string(p) + " has no cell content mass: its weight fraction is set to 0", 2);
}
