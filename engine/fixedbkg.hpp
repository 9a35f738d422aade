#pragma once
// Fixed background of background modes 2 and 4: subbkg subtracts the
// interpolated background fixbkg of the working pattern from the observed
// counts (negative results become 0) and keeps the counts in `rawcounts`;
// restorebkg puts them back. Both move the reference 2-theta of the
// background polynomial: subbkg to the point of the smallest positive net
// count, restorebkg to the point of the smallest raw count (the first one
// on ties), each as corrected 2-theta (2-theta - 2 x zero).

#include <array>

#include "records/workstore.hpp"

inline std::array<double, kMaxPoints + 1> rawcounts{};

void subbkg();
void restorebkg();
