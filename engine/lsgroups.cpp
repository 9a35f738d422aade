// Instance of the refined-group words.
#include "engine/lsgroups.hpp"

#include "records/params.hpp"

// Counts the places of one phase whose refine flag is set in a cycle slot and keeps the result per
// group in lsgroups, which restorecycle reads to decide what to put back.
LsGroups lsgroups;

int setlsgroups(int k, int p, int atoms)
{
    // Only a flag of exactly 1 counts as refined.
    auto on = [&](int place) { return refflags(k, place, p) == 1 ? 1 : 0; };
    int cell = 0, prof = 0, aw = 0, ab = 0, dirs = 0, fracs = 0;
    for (int j = 0; j < 6; ++j) cell += on(parslot::cell + j);
    for (int j = 0; j < 8; ++j) prof += on(parslot::asym + j);
    for (int j = 0; j < 18; ++j) aw += on(parslot::aniso + j);
    for (int j = 18; j < 36; ++j) ab += on(parslot::aniso + j);
    for (int place : {parslot::po1, parslot::po2, parslot::po3}) dirs += on(place);
    for (int place : {parslot::f02, parslot::f03}) fracs += on(place);
    const std::size_t q = std::size_t(p);
    lsgroups.cell[q] = cell > 0;
    lsgroups.profile[q] = prof > 0;
    lsgroups.atoms[q] = atoms > 0;
    lsgroups.anisow[q] = aw > 0;
    lsgroups.anisob[q] = ab > 0;
    lsgroups.poplanes[q] = dirs;
    lsgroups.pofracs[q] = fracs;
    // The total adds the counts, not the 0/1 marks: three cell places and ten atom places give
    // cell 1, atoms 1 and total 13.
    lsgroups.total[q] = cell + prof + aw + ab + dirs + fracs + atoms;
    return lsgroups.total[q];
}
