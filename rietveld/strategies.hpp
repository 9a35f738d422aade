#pragma once
// The automatic refinement strategies: each fills the 10 cycle slots of the
// refine flags (`refflags`, `globflags`) with the same set of parameters for
// one stage `kstage` of the automatic refinement and leaves the four shift
// limits (`dampfac`) for it.
//   autostratinit (strategy 0): scale, background and zero, then cells,
//     widths and shapes; at kstage >= 3 it hands over to strategy 1 (or 5
//     when `strat5req` is set) from stage 1.
//   autostrat1: preferred orientation alone, the planes of a phase taken in
//     turn when only some of them left their band; at kstage 4 it hands
//     over to strategy 2 from stage 1.
//   autostrat2: preferred orientation with the fractions, then with cells
//     and profiles; at kstage 4 it changes nothing.
//   autostrat3: phases with orientation planes first, then the others, then
//     all; minor phases (weight fraction below 0.05) keep cell and profile.
//   autostrat4: scales, then cells, widths and shapes, then full profiles.
// The profile types without a shape parameter lose m0, m1, m2 (and the
// Lorentzian u) in strategies 3 and 4.

// Alternation word of strategy 1: 1 once stage 2 has refined the blocked
// planes of a phase alone, so that its next call refines the fractions.
inline int strat1turn = 0;

void autostratinit(int& strategy, int& kstage);
void autostrat1(int& strategy, int& kstage);
void autostrat2(int& strategy, int& kstage);
void autostrat3(int& kstage);
void autostrat4(int& kstage, int savedrestart);
