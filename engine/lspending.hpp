#pragma once
// Stand-ins, under their final names, for the writers of lists 12 and 13
// and the reflection store that the refinement driver uses and whose own
// code is not in this tree yet; and the words and routines of the
// least-squares cycle, which now come from their own headers. The file goes
// when those routines arrive; nothing else needs to change then but the
// includes of the driver.

#include <array>

#include "datain/datasettings.hpp"
#include "engine/workarrays.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "rietveld/params.hpp"

// The reflections of all phases back in list 6.
void putreflarr(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1);
