#pragma once
// Storage of the preliminary step: its own copy of the stored pattern
// `prelimcopy`, the reference ranges `refranges` (reference-reflection list
// and count table; the per-phase range record lives in `prelimtable`), and
// the per-phase progress words `phasedone` and `rangezero`. Phases are
// numbered 1 to kMaxPhases, list positions and points from 1.

#include <array>

#include "records/datasettings.hpp"
#include "records/prelimtable.hpp"
#include "records/workstore.hpp"

// The stored pattern as the step read it: 2-theta (degrees), observed
// counts, and weight 1/sigma^2 (1 when sigma^2 is not above 0.001).
struct Prelimcopy {
    int npts = 0;
    std::array<double, kMaxPoints + 1> tth{};
    std::array<double, kMaxPoints + 1> counts{};
    std::array<double, kMaxPoints + 1> weight{};
};
inline Prelimcopy prelimcopy;

// Places of a phase's range record in `prelimtable`: columns 1-6 and the
// first three further words.
namespace rangecol {
inline constexpr int range = 1;    // range number, 0 while the phase has none
inline constexpr int first = 2;    // first list position of its reflection group
inline constexpr int last = 3;     // last list position
inline constexpr int ptfirst = 4;  // first pattern point of its window
inline constexpr int ptlast = 5;   // last pattern point
inline constexpr int bkglevel = 6; // lowest count in the window
} // namespace rangecol
namespace rangeextra {
inline constexpr int bkgtth = 1;   // 2-theta of that lowest point
inline constexpr int lowtth = 2;   // corrected 2-theta at the window's first point
inline constexpr int hightth = 3;  // corrected 2-theta at the window's last point
} // namespace rangeextra

inline int rangeno(int p) { return int(prelimtable.col.at(p)[rangecol::range]); }
inline int rangefirst(int p) { return int(prelimtable.col.at(p)[rangecol::first]); }
inline int rangelast(int p) { return int(prelimtable.col.at(p)[rangecol::last]); }
inline int windowfirst(int p) { return int(prelimtable.col.at(p)[rangecol::ptfirst]); }
inline int windowlast(int p) { return int(prelimtable.col.at(p)[rangecol::ptlast]); }

inline constexpr int kMaxRefList = 10000;

// The reference list taken into ranges, indexed by list position (six
// parallel columns), and count(P, q): reference reflections of phase q in
// the group of phase P.
struct Refranges {
    int n = 0; // entries of the sorted reference list
    std::array<int, kMaxRefList + 1> h{}, k{}, l{}, mult{}, phase{};
    std::array<double, kMaxRefList + 1> value{}; // |F| or the stored amplitude
    std::array<std::array<int, kMaxPhases + 1>, kMaxPhases + 1> count{};
    int nranges = 0;                             // range numbers given so far
    // gap limits tried by the last search, in order (at most five)
    std::array<double, 6> gapstried{};
    int ngaps = 0;
};
inline Refranges refranges;

// -1 waiting, 0 in the range being fitted, 1 fitted.
inline std::array<int, kMaxPhases + 1> phasedone{};
// Zero shift found by the fit of the range that held the phase.
inline std::array<double, kMaxPhases + 1> rangezero{};
