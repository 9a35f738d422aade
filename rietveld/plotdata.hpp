#pragma once
// Before a prompt: plotdata prepares the curves and the all-phase reflection
// table `reftable` that the pattern plot draws (the background scaled by
// bkgscale); corrsnapshot records the user's correction settings for the
// later comparison by usercorrect.

#include "engine/workarrays.hpp"

void plotdata(double bkgscale, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1,
              Array3<double>& fobs);
void corrsnapshot();
