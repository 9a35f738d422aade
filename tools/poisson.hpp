#pragma once
// Poisson counts for the synthetic patterns: a uniform deviate and a
// Poisson sampler of our own on std::mt19937_64, so that a fixed seed gives
// the same counts with every standard library (its distributions are not
// specified bit for bit).

#include <cmath>
#include <cstdint>
#include <random>

namespace cfzgen {

// Uniform in (0, 1) from the top 53 bits.
inline double uniform(std::mt19937_64& g)
{
    return (double(g() >> 11) + 0.5) * 0x1.0p-53;
}

// Poisson deviate of mean mu: multiplication of uniforms below 10, above it
// Hormann's transformed rejection with squeeze (PTRS), which is exact.
inline long poisson(double mu, std::mt19937_64& g)
{
    if (mu <= 0) return 0;
    if (mu < 10.0) {
        const double L = std::exp(-mu);
        long k = 0;
        double p = uniform(g);
        while (p > L) {
            ++k;
            p *= uniform(g);
        }
        return k;
    }
    const double slam = std::sqrt(mu), loglam = std::log(mu);
    const double b = 0.931 + 2.53 * slam;
    const double a = -0.059 + 0.02483 * b;
    const double invalpha = 1.1239 + 1.1328 / (b - 3.4);
    const double vr = 0.9277 - 3.6224 / (b - 2);
    for (;;) {
        const double U = uniform(g) - 0.5;
        const double V = uniform(g);
        const double us = 0.5 - std::fabs(U);
        const long k = long(std::floor((2 * a / us + b) * U + mu + 0.43));
        if (us >= 0.07 && V <= vr) return k;
        if (k < 0 || (us < 0.013 && V > us)) continue;
        if (std::log(V) + std::log(invalpha) - std::log(a / (us * us) + b) <=
            -mu + double(k) * loglam - std::lgamma(double(k) + 1))
            return k;
    }
}

} // namespace cfzgen
