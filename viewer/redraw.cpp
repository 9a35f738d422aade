// The structure picture's colours until the drawing lands.

#include "viewer/scene.hpp"

#include <cmath>

int viewcolour(int item)
{
    constexpr int defaults[14] = {0, 12, 4, 9, 10, 14, 13, 11, 6, 8, 7, 15, 1, 14};
    return item >= 1 && item <= 13 ? defaults[item] : 4;
}

Vec3 ellsurf(const Vec3& u, const Mat3& m)
{
    const double len = std::max(std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), 0.0001);
    const Vec3 v = {u[0] / len, u[1] / len, u[2] / len};
    const Vec3 mv = matvec(m, v);
    const double q = std::max(v[0] * mv[0] + v[1] * mv[1] + v[2] * mv[2], 0.0001);
    const double s = std::sqrt(q);
    return {v[0] / s, v[1] / s, v[2] / s};
}
