// Stand-in for the preferred-orientation procedure until the preliminary
// step provides it: the closed-window behaviour, returning at once.
#include "prelim/opprocedure.hpp"

void opprocedure(int&, int&, int&, Array2<double>&, Array3<int>&, Array3<double>&, Array3<double>&,
                 Array3<double>&, Array3<double>&, int&)
{
}
