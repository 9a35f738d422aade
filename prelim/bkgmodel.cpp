// Instance of the background model settings.
#include "prelim/bkgmodel.hpp"

BkgModel bkgmode;
