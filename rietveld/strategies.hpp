#pragma once
// The automatic refinement strategies: each fills the 10 cycle slots of the
// refine flags for one stage `kstage` of the automatic refinement.
// autostratinit chooses the first strategy (kstage >= 3: strategy 5 when
// `strat5req` is set, else 1, and kstage 1) or clears the slots and, at
// kstage 1, flags background, zero and every phase's Scale in every slot.
// autostrat1 at kstage 4 switches to strategy 2 from stage 1 instead, and
// autostrat2 at kstage 4 changes nothing.

void autostratinit(int& strategy, int& kstage);
void autostrat1(int& strategy, int& kstage);
void autostrat2(int& strategy, int& kstage);
void autostrat3(int& kstage);
void autostrat4(int& kstage, int savedrestart);
