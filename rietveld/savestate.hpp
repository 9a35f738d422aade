#pragma once
// The saved refinement state: savestate keeps a copy of the pattern, the
// phase-dependent refinement data, the atoms, the cells and the reflections
// in lists 32 to 36 of the binary structure file (the layouts of lists 12,
// 13, 15, 1 and 6); restorestate brings the copy back, marks every phase's
// profile for recomputation and recomputes the calculated pattern. The
// structure file persists, so a state saved in one run can be restored in a
// later run of the same project. The working lists are not touched.
//
// A saved state that no longer fits the work area (another phase count, a
// pattern of another length, more reflections of a phase than the arrays
// hold, or a saved list missing) is refused with a message and nothing
// changes.

#include "records/workarrays.hpp"

void savestate(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);

// Returns true when the state was restored, false when it was refused.
bool restorestate(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1);

// True when the saved lists exist and fit the current work area.
bool savedstatefits(const Array3<int>& ihkl);
