#pragma once
// lsgroups: per phase the parameter groups refined in the current cycle
// slot, set by the refinement driver before each cycle. cell, profile,
// anisow (anisotropic width tensors), anisob (anisotropic shape tensors):
// 1 when on; atoms: above 0 when on; poplanes and pofracs: the numbers of
// refined orientation planes and fractions; total: refined places.

#include <array>

#include "records/datasettings.hpp"

struct LsGroups {
    std::array<int, kMaxPhases + 1> cell{}, profile{}, atoms{}, anisow{}, anisob{};
    std::array<int, kMaxPhases + 1> poplanes{}, pofracs{}, total{};
};
extern LsGroups lsgroups;

// Records the groups of phase p refined in cycle slot k (refine flag 1)
// in lsgroups, with atoms the caller's count of refined atom places, and
// returns the phase's refined places.
int setlsgroups(int k, int p, int atoms);
