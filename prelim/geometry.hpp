#pragma once
// Phase geometry for the distances-and-angles report, prepared after a
// phase's atoms were selected: sitetable finds the atoms of phase p that
// sit on the same point; geomphase makes p's cell current, sets up its site
// symmetry and metric tensor and moves every atom to its normalised position.

void sitetable(int phase);
void geomphase(int phase);
