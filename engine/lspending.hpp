#pragma once
// The routines the refinement driver takes from other headers: the cycle and
// its words, and the reflection store of the loaders. Kept so that the
// driver's includes stay as they are.

#include <array>

#include "datain/datasettings.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "engine/workarrays.hpp"
#include "rietveld/loaders.hpp"
#include "rietveld/params.hpp"
