#pragma once
// The warnings of the weight fractions, each given at most once per step.

#include <array>

#include "records/datasettings.hpp"

// Warnings already given in the current step: the non-positive total, and
// per phase the missing cell-content mass.
struct WfWarned {
    int total = 0;
    std::array<int, kMaxPhases + 1> nomass{};
};
inline WfWarned wfwarned;
void wfwarnreset();

// The warnings themselves, each at most once per step.
void wfwarntotal();
void wfwarnnomass(int p);
