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
#include "store/patlists.hpp"

// Stop word of the cycle: 1 when the last cycle was rejected or the cycle
// limit was reached.
extern int KSTOP;
extern int cyclecount; // cycles run in this refinement

// Blocked groups per phase: cell, shape (Asym, m0, m1, m2), width (w, v, u).
struct BlockMarks {
    std::array<int, kMaxPhases + 1> cell{}, shape{}, width{};
};
extern BlockMarks blockmarks;

// Column 1 of fobs before the cycle's Le Bail partition (reflections, phases).
extern Array2<double> fobsold;

extern std::array<std::array<double, 7>, kMaxPhases + 1> startcell;

// One least-squares cycle for slot k of nslots with nactot refined values.
void lscycle(int kstage, int k, int nslots, int nactot);

// The reflections of all phases back in list 6 (rietveld/loaders.hpp).
#include "rietveld/loaders.hpp"
