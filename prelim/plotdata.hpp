#pragma once
// Before a prompt: plotdata copies the working pattern into the plot's
// pattern block `obspattern` (and the background curve `plotbkg`), resets
// the ten zoom levels to the whole pattern with the curve factor given,
// computes the width and mixing value of every reflection (fwhmmix, into
// `reflwidths`) and rebuilds the all-phase reflection table `reftable`
// sorted by 2-theta; with two wavelengths each reflection has a second row
// whose column 7 is negative. In background modes 2 and 4 the plotted
// counts are those before the fixed background was subtracted, with the
// fixed background added to the plotted background. More rows than
// `reftable` holds, or more reflections of a phase than `reflwidths` holds,
// end the run (" OVERFLOW in plotdata", " OVERFLOW in fwhmmix").
// corrsnapshot records the user's correction settings for the later
// comparison by usercorrect.

#include "records/workarrays.hpp"

void plotdata(double factor, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1,
              Array3<double>& fobs);
// Per phase and reflection: 2-theta, the mixing value (Pearson VII m,
// pseudo-Voigt eta; 0 for a Gaussian and 1 for a Lorentzian phase) and the
// FWHM sqrt(|u t^2 + v t + w|), t = tan(theta).
void fwhmmix(Array3<double>& setfc);
void corrsnapshot();
