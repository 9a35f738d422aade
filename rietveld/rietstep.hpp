#pragma once
// The Rietveld step: rietroutine loads the pattern and every phase into the
// working storage, reads the RIETVELD directive, runs the stage driver, and
// hands the work arrays to the least-squares refinement driver.

// status out: 1111 after the normal end of the refinement or Exit at a
// prompt; 0 when the step ended without refining (a queued restart); -1
// after a directive error or an error of the stage driver; any other action
// code of a prompt unchanged.
void rietroutine(int& status);

// Steps 4 to 11 of the step: the pattern (list 12), the reflections (list 6),
// the phase settings (list 13), cells, symmetry, contents and atoms of every
// phase from the open binary structure file into the working storage, with
// the work arrays allocated for them.
void rietload();

// Before the refinement: the Brindley correction stands when every phase
// has a positive particle radius (any radius sets it; a missing one clears
// it with a warning, as does a "brin" request that no radius backs); then
// the classification block of the phases goes to the listing.
void rietbrindley(bool requested);

// Reads the directive lines of the command being dispatched (the RIETVELD
// directive); status out 0, or -1 after an error (reported as an ERROR).
//   noau  no automatic strategy: the user sets the refine flags
//   brin  Brindley correction
//   prin  print level 2
//   find  start with the preferred-orientation search
//   epsc  e   convergence criterion, 0 <= e <= 1
//   weig  n   weighting scheme 0..3, an integer
// Any other word followed by numbers only ends the directive.
void rietdirective(int& status);
