#pragma once
// Which results of the refinement exist, and the requests of the RIETVELD
// directive that the run control clears.

// Set to 1 once the short results, the correlation matrix and the reflection
// lists exist; cleared at start-up.
struct Resultflags {
    int shortres = 0;
    int corrmatrix = 0;
    int refllists = 0;
};
inline Resultflags resultflags;

// The automatic-strategy-5 word: 1 when the refinement driver is to
// finish with strategy 5. The RIETVELD directive clears it; only the driver
// sets it. (The directive's "noau" is the no-automatic word of runflags.)
inline int strat5req = 0;

// Point weights of the fits: 0 the loaded 1/sigma^2, 1 unit weights, 2 1/y,
// 3 1/y^2. Default 2.
inline int weightscheme = 2;

// Step being run: (1, 0) preliminary, (0, 1) Rietveld, (0, 0) otherwise.
struct Steprun {
    int prelim = 0;
    int rietveld = 0;
};
inline Steprun steprun;
