#pragma once
// The phases of the project (`phasefiles`): their count and per phase the
// phase file, the matched parameter and external-intensity files (80
// blank-padded characters each) and the number of reflections generated.
// Phases are numbered 1 to 10.

#include "datain/datasettings.hpp"

#include <array>
#include <string>

// `phasefiles` itself is declared with the data-step settings.
using Phasefiles = PhaseFiles;
