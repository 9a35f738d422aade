// The instances of the data-step settings read by the pattern calculation.
#include "datain/datasettings.hpp"

PhaseSets phasesets;
WaveCount wavecount;
DataSettings datasettings;
TthRange tthrange;
double patzero = 0;
PhaseFiles phasefiles;
double reductlimit = 1.0;
