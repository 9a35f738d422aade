#pragma once
// The phases of the project (`phasefiles`): their count and per phase the
// phase file, the matched parameter and external-intensity files (80
// blank-padded characters each) and the number of reflections generated.
// Phases are numbered 1 to 10.

#include "records/datasettings.hpp"

#include <array>
#include <string>

struct Phasefiles {
    int count = 0;
    std::array<std::string, kMaxPhases + 1> name{};
    std::array<std::string, kMaxPhases + 1> param{};
    std::array<std::string, kMaxPhases + 1> ext{};
    std::array<int, kMaxPhases + 1> nrefl{};
    int nparam = 0; // parameter files matched to a phase
    int next = 0;   // external-intensity files matched to a phase
};
inline Phasefiles phasefiles;
