#pragma once
// Background re-estimate and the Rietveld-stage rebuild of the background
// model: bkgestimate refits the coefficients of the current polynomial or
// Chebyshev model after the number of terms changed; bkgrietveld rebuilds
// the whole model on the Rietveld step's arrays after the model changed.

#include "records/workarrays.hpp"

void bkgestimate();
void bkgrietveld(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs,
                 Array3<double>& phkl);
