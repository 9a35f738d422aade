#pragma once
// The dispatcher of the listed commands and its table of job steps. Each
// step takes the run status and returns its own: 0 go on, 1 prompt again,
// 2 or 3 a project chosen at one of its prompts, 1111 the step ended the run,
// negative an error. Tests may replace the entries.

using stepentry = void (*)(int& status);

struct Steptable {
    stepentry data;     // command code 4
    stepentry prelim;   // 5
    stepentry rietveld; // 6
};

// The steps of this build.
Steptable defaultsteps();
inline Steptable steptable = defaultsteps();

// Runs cmdlist from its first command while the status stays 0.
void dispatchcmd(int& status);

// Entry of a step this build does not hold: reports it as an error, status -1.
void stepmissing(int& status);
