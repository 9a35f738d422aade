#pragma once
// Words of the Rietveld step that the pattern calculation reads or sets:
// the per-phase switches of the calculated pattern (`phaseon`, `profredo`),
// the RIETVELD directive words (`printlevel`, the Brindley flag) and the
// per-reflection widths `reflwidths`. The Rietveld step fills and completes these areas.
// Phases are numbered 1 to kMaxPhases.

#include <array>

#include "records/datasettings.hpp"
#include "records/params.hpp"  // wfraction
#include "records/results.hpp" // weightscheme

// 1: the phase takes part in the calculated pattern.
inline std::array<int, kMaxPhases + 1> phaseon{};
// 1: calcpattern recomputes the phase's profile.
inline std::array<int, kMaxPhases + 1> profredo{};

// The weight fractions `wfraction` (params.hpp) and `weightscheme`
// (results.hpp) are declared once with the other refinement words.

// RIETVELD "prin": 0 quiet, 1 default, 2 reflection lists, 10 trace.
inline int printlevel = 1;
// RIETVELD "find": how the refinement chooses its first strategy (0, 1 or 2).
inline int findflag = 0;
// RIETVELD "brin": 1 when the Brindley correction is asked for.
inline int brindley = 0;

// 1 when some phase takes its intensities from the Le Bail partition in the
// current stage.
inline int anylebail = 0;

// Lower limit of the Pearson VII shape parameter m of the profile routines:
// 1.6 for neutron data, 1.0 otherwise, set at the start of a step; the
// reflection, window and plot routines leave in it the bound of the phase
// they last worked on.
inline double mixlow = 1.0;

// Per phase the 2-theta (degrees), mixing value and FWHM (degrees) of its
// reflections, by reflection number within the phase.
inline constexpr int kMaxWidths = 5000;
struct ReflWidths {
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> tth{};
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> mix{};
    std::array<std::array<double, kMaxWidths + 1>, kMaxPhases + 1> fwhm{};
};
inline ReflWidths reflwidths;

// Words of the refinement driver (rietveld/rietrefine.hpp) shared with the
// least-squares cycle and the first strategy.
inline int kstopp = 0;     // repeat rounds of the stage; 2 after the cycle limit
inline int Nactot = 0;     // parameters refined in the current cycle slot
inline int refinedone = 0; // 1 once the driver has run
