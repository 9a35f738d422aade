// Metric tensor and distance operators of the selected phase.
#include "prelim/geometry.hpp"

#include <cmath>
#include <numbers>

#include "store/curcell.hpp"

// Prepares one phase for length and angle work in fractional coordinates. metrictensor rebuilds
// geomstore from curcell and specsym, so it has to run again after either changes; norm2 and dot
// then read only the stored metric.
double Geomstore::norm2(const double (&v)[3]) const
{
    return dot(v, v);
}

double Geomstore::dot(const double (&u)[3], const double (&v)[3]) const
{
    // metric[3..5] hold twice the off-diagonal terms
    return metric[0] * u[0] * v[0] + metric[1] * u[1] * v[1] + metric[2] * u[2] * v[2] +
           0.5 * metric[3] * (u[0] * v[1] + u[1] * v[0]) + 0.5 * metric[4] * (u[0] * v[2] + u[2] * v[0]) +
           0.5 * metric[5] * (u[1] * v[2] + u[2] * v[1]);
}

void metrictensor()
{
    Geomstore& g = geomstore;
    // A full reset, so that no operators of a previous phase with more of them remain.
    g = Geomstore{};
    const double cell[6] = {curcell.a, curcell.b, curcell.c, curcell.alpha, curcell.beta, curcell.gamma};
    for (int i = 0; i < 6; ++i) g.cell[i] = cell[i];
    const double rad = std::numbers::pi / 180.0;
    g.metric[0] = cell[0] * cell[0];
    g.metric[1] = cell[1] * cell[1];
    g.metric[2] = cell[2] * cell[2];
    // The angle is the one between the two edges multiplied: a and b go with gamma, which is
    // cell[5].
    g.metric[3] = 2.0 * cell[0] * cell[1] * std::cos(cell[5] * rad);
    g.metric[4] = 2.0 * cell[0] * cell[2] * std::cos(cell[4] * rad);
    g.metric[5] = 2.0 * cell[1] * cell[2] * std::cos(cell[3] * rad);

    g.nops = specsym.nops;
    g.centric = specsym.centric;
    g.lattice = specsym.lattice;
    g.nlatt = specsym.nlatt;
    for (int k = 0; k < g.nops; ++k)
        for (int w = 0; w < 12; ++w) g.op[k][w] = specsym.op[k][w];
    // nops keeps counting the original operators only. With nops = 4 the copies fill op[4] to
    // op[7], which rot and trans reach as operators 5 to 8.
    if (g.centric == 1)
        for (int k = 0; k < g.nops; ++k) {
            for (int w = 0; w < 9; ++w) g.op[g.nops + k][w] = -specsym.op[k][w];
            for (int w = 9; w < 12; ++w) g.op[g.nops + k][w] = specsym.op[k][w];
        }
}
