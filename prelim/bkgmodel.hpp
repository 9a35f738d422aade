#pragma once
// The first background over the whole pattern (`bkgmodel`): mode 0 starts
// from default interpolation points and prompts afterwards (the preliminary
// step), mode 1 from the user's points without a prompt. status receives
// the action of the prompt. Not built yet in this program: the stand-in
// leaves the background as it is.

void bkgmodel(int mode, int& status);
