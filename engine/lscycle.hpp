#pragma once
// One least-squares cycle for one cycle slot: the calculated pattern with the
// current values (pass 1), the Le Bail partition, the normal equations and
// their solution, the new values and everything that depends on them
// (pass 2), then acceptance or restore, the damping rescale and the
// convergence test.

// kstage 1..5 (5 user refinement), slot k of nslots, nactot refined
// parameters in the slot.
void lscycle(int kstage, int k, int nslots, int nactot);

// Whether a refinement goes on to the cycle of a slot with n refined
// parameters: more than maxrefined end the run; none leaves the sweep
// (`nothing`); the cycle counted past maxcycles sets KSTOP 1 (`limit`).
enum class cyclego { run, nothing, limit };
cyclego nextcycle(int n, int maxrefined, int maxcycles);

// Rows of the normal equations of slot k without Abs1 and Abs2.
int countlsp(int k);

// Acceptance factor f: a cycle is rejected when f x previous < current.
double acceptfactor();

// Damping multiplier F after an accepted cycle from the previous and the
// current chi-square (before the caps of kstage and tight mode).
int dampmultiplier(double prev, double cur);

// Sets the damping factors from F: general, background 0.1 F, atoms
// min(0.1 F, 0.5), cell min(0.5 F, 1).
void setdamping(int F);

// Test hook: when set, the damping factors stay at this value through every
// cycle (for a linear model that must reach the solution in one step).
extern double lsfixeddamping;
