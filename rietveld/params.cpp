// Instances of the parameter values and flags.
#include "rietveld/params.hpp"

std::array<double, 40> globpars{};
RefFlags refflags;
AnisoFlags anisoflags;
