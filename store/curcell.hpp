#pragma once
// curcell: the direct and reciprocal cell of the current phase, declared with
// the unit cells (store/cell.hpp).

#include "store/cell.hpp"
