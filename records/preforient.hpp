#pragma once
// Preferred orientation: the working word of `pofactors` that list 6 keeps a
// copy of (its header word 21).

inline double pofactwork = 0.0;
