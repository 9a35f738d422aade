#pragma once
// Per-phase words of the preliminary fit and the pattern state
// (`prelimtable`): a table of six columns, one row per phase, and eight
// further per-phase words (the last also read by the pattern plot). List 12
// keeps them in its per-phase header blocks. Phases are numbered 1 to 10.

#include "records/datasettings.hpp"

#include <array>

struct Prelimtable {
    std::array<std::array<double, 7>, kMaxPhases + 1> col{};   // columns 1 to 6
    std::array<std::array<double, 9>, kMaxPhases + 1> extra{}; // words 1 to 8
};
inline Prelimtable prelimtable;
