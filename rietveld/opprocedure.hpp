#pragma once
// The preferred-orientation procedure inside the refinement. It works only
// with the window open (its own prompt loop and questions); with the window
// closed it returns at once with nothing changed. It may change the strategy
// word and kstage; a non-zero status ends the refinement driver.
//
// askrefinepo and askrepeatpo put their question ("Do you want to refine OP
// parameters? ", "Do you want to repeat the operations? ") in a YES/NO box;
// answer := 1 for YES, 0 for NO. With the window closed answer keeps the
// caller's value.

#include "records/workarrays.hpp"

void opprocedure(int& strategy, int& kstage, int& answer, Array2<double>& derglob, Array3<int>& ihkl,
                 Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs,
                 int& status);
void askrefinepo(int& answer);
void askrepeatpo(int& answer);
