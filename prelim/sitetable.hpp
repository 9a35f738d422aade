#pragma once
// Site table and phase geometry of the selected phase (coinciding atoms,
// normalised positions, distance metric). Not built yet in this program:
// the stand-ins do nothing; nothing the data step stores depends on them.

void sitetable(int p);
void geomphase(int p);
