#pragma once
// Plot data prepared before each prompt (curves and the reflection ticks of
// reftable) and the snapshot of the correction settings that the user may
// change at a prompt. Not built yet in this program: the stand-ins do
// nothing, which no unattended run notices (no plot is drawn).

#include "engine/workarrays.hpp"

void plotdata(double bkgscale, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1,
              Array3<double>& fobs);
void corrsnapshot();
