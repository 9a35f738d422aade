// The instances of the data-step settings read by the pattern calculation.
#include "records/datasettings.hpp"

PhaseSets phasesets;
WaveCount wavecount;
DataSettings datasettings;
double patzero = 0;
double reductlimit = 1.0;
