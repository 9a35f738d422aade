// The one instance of the current cell.
#include "store/curcell.hpp"

CurCell curcell;
