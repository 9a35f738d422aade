#pragma once
// The workflow controller: the single place where the steps hand control to
// the user between their stages (the words it shares with the steps are in
// records/runwords.hpp). While no window is open it returns at once, so
// unattended runs pass every prompt.

#include "base/door.hpp"
#include "records/runwords.hpp"

// stage < 0: wait only; plotmode := 1; waitflag 0 redraws only and -1 comes
// back after Exit; step is the prompt; action receives the action code.
void stagewait(int stage, int& plotmode, int& waitflag, int step, int& action);
