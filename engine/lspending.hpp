#pragma once
// Stand-ins, under their final names, for the words and routines of the
// least-squares cycle, the writers of lists 12 and 13 and the reflection
// store that the refinement driver uses and whose own code is not in this
// tree yet. The file goes when those routines arrive; nothing else needs to
// change then but the includes of the driver.

#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

#include "datain/datasettings.hpp"
#include "engine/workarrays.hpp"
#include "rietveld/params.hpp"

// Stop word of the cycle: 1 when the last cycle was rejected or the cycle
// limit was reached.
extern int KSTOP;
extern int cyclecount; // cycles run in this refinement
extern int tightmode;  // 1 tight, 100 normal

// Blocked groups per phase: cell, shape (Asym, m0, m1, m2), width (w, v, u).
struct BlockMarks {
    std::array<int, kMaxPhases + 1> cell{}, shape{}, width{};
};
extern BlockMarks blockmarks;

// Damping factors of the shifts and their bases.
struct DampFac {
    double general = 0.1, cell = 0.5, atoms = 0.1, bkg = 0.1;
};
extern DampFac dampfac;
inline constexpr DampFac shiftbase{0.1, 0.5, 0.1, 0.1};

// Column 1 of fobs before the cycle's Le Bail partition (reflections, phases).
extern Array2<double> fobsold;

// Flags of the four global groups per cycle slot.
namespace globgroup {
inline constexpr int bkg = 1, zero = 2, abs1 = 3, abs2 = 4;
}
struct GlobFlags {
    std::array<std::array<int, 5>, kCycleSlots + 1> f{};
    int& operator()(int slot, int group) { return f.at(slot).at(group); }
};
extern GlobFlags globflags;

extern int ncycslots; // cycle slots in use, at most kCycleSlots
extern std::array<std::array<double, 7>, kMaxPhases + 1> startcell;

// Solution vectors of every refinable value: per phase the 2055 places, and
// the 39 global values as phase 0.
struct ParVector {
    std::vector<double> v = std::vector<double>(std::size_t(parslot::nphase) * (kMaxPhases + 1), 0.0);
    double& operator()(int place, int p)
    {
        assert(place >= 1 && place <= parslot::nphase && p >= 0 && p <= kMaxPhases);
        return v[std::size_t(place - 1) + std::size_t(parslot::nphase) * std::size_t(p)];
    }
};
struct PhPars {
    ParVector prev, newval, shift, esd, esdc, prevesd;
};
extern PhPars phpars;

// One least-squares cycle for slot k of nslots with nactot refined values.
void lscycle(int kstage, int k, int nslots, int nactot);

// putreflarr, the reflection store, is declared with the loaders.
#include "rietveld/loaders.hpp"
