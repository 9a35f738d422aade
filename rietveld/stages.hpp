#pragma once
// The stage driver of the Rietveld step: the starting pattern, the Le Bail
// set-up of the phases that ask for it, the stage listing and the workflow
// prompt, until the user (or an unattended run at once) goes on to the
// refinement.

#include "records/workarrays.hpp"

// status in/out: 0 with the restart-request word 0 on return: refine now;
// 0 with the word set: the next pass is queued, no refinement; 1111 Exit;
// -1 a no-automatic run without window; any other action code unchanged.
// restartcopy: the restart-request word as it was when the prompt was first
// reached.
void rietstages(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, Array3<double>& fobs, int& restartcopy, int& status);

// Restart > Preliminary starts the profiles again: the first 38 global values
// (background, zero, Abs1) 0; every phase's profile record 0 but w 0.1
// (0.003 for synchrotron data) and m0 1.5 for Pearson VII, 0.5 for
// pseudo-Voigt.
void restartreset();

// Queues the next pass after the current command: "%prelim" (restart 1)
// and "%rietveld". status < 0 when the directive queue failed.
void queuerestart(int restart, int& status);
