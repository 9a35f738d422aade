#pragma once
// Words of the Rietveld step that the pattern calculation reads or sets:
// the per-phase switches of the calculated pattern (`phaseon`, `profredo`),
// the weight fractions `wfraction`, the RIETVELD directive words
// (`printlevel`, the Brindley flag, `weightscheme`) and the per-reflection
// widths `reflwidths`. The Rietveld step fills and completes these areas.
// Phases are numbered 1 to kMaxPhases.

#include <array>

#include "datain/datasettings.hpp"

// 1: the phase takes part in the calculated pattern.
inline std::array<int, kMaxPhases + 1> phaseon{};
// 1: calcpattern recomputes the phase's profile.
inline std::array<int, kMaxPhases + 1> profredo{};

// Weight fraction of each phase, 0 to 1; the fractions sum to 1.
inline std::array<double, kMaxPhases + 1> wfraction{};

// RIETVELD "prin": 0 quiet, 1 default, 2 reflection lists, 10 trace.
inline int printlevel = 1;
// RIETVELD "find": how the refinement chooses its first strategy (0, 1 or 2).
inline int findflag = 0;
// RIETVELD "brin": 1 when the Brindley correction is asked for.
inline int brindley = 0;
// Point weights: 1 unit, 2 1/counts, 3 1/counts^2, other values keep the
// weights the pattern loader set (1/sigma^2 with sigmas). Default 2.
inline int weightscheme = 2;

// Per phase the 2-theta (degrees), mixing value and FWHM (degrees) of its
// reflections, by reflection number within the phase.
inline constexpr int kMaxWidths = 5000;
struct ReflWidths {
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> tth{};
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> mix{};
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> fwhm{};
};
inline ReflWidths reflwidths;
