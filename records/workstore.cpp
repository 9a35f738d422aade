// Instances of the refinement working storage.
#include "records/workstore.hpp"

// Holds the refinement step's shared work areas and resets them together.
NPhaseWork nphasework;
PatArrays patarrays;
PhCells phcells;
std::array<int, kMaxPhases + 1> phfamily{};
std::array<int, kMaxPhases + 1> phatomcount{};

void workstorereset()
{
    // A fresh object restores maxatoms to -999, not 0.
    nphasework = NPhaseWork{};
    patarrays = PatArrays{};
    phcells = PhCells{};
    phfamily.fill(0);
    phatomcount.fill(0);
    phatomuse.fill(0);
}
