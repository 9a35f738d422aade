// Word access to the current cell.
#include "store/curcell.hpp"

#include "platform/recio.hpp"

// Hands back a reference, so assigning through the call changes the named member itself; word 7 is
// astar.
double& Curcell::operator()(int i)
{
    double* const words[12] = {&a, &b, &c, &alpha, &beta, &gamma,
                               &astar, &bstar, &cstar, &cosalphastar, &cosbetastar, &cosgammastar};
    if (i < 1 || i > 12) recio::stopwith("curcell: word out of range");
    return *words[i - 1];
}
