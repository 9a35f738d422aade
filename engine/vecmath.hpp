#pragma once
// The exponential and log(1 + u) of the peak factors, written without
// branches or calls so that a loop of them runs on vectors (SSE2, AVX2): a
// window of points takes one pass of each, four points to an instruction
// where the processor has AVX2. Both agree with the C library to within two
// units in the last place and give the same bits on every instruction set
// (no fused multiply-add is used).

#include <bit>
#include <cstdint>

namespace vecmath {

// e^x for finite x of magnitude below 1e9: the reduction x = n ln 2 + r
// with |r| <= ln 2 / 2 and the rational form 1 + 2 r P / (Q - r P) of the
// Cephes library. Below about -745.1 the result is 0, above 709.8 infinity.
inline double expv(double x)
{
    constexpr double kMagic = 6755399441055744.0;         // 1.5 x 2^52
    constexpr double kLog2e = 1.4426950408889634073599;
    constexpr double kC1 = 6.93145751953125E-1;           // ln 2 in two parts
    constexpr double kC2 = 1.42860682030941723212E-6;
    const double t = x * kLog2e + kMagic;
    const double n = t - kMagic;                           // nearest integer to x / ln 2
    std::int64_t k = std::bit_cast<std::int64_t>(t) - std::bit_cast<std::int64_t>(kMagic);
    k = k < -2046 ? -2046 : k;
    k = k > 2046 ? 2046 : k;
    double r = x - n * kC1;
    r = r - n * kC2;
    const double rr = r * r;
    const double p = r * ((1.26177193074810590878E-4 * rr + 3.02994407707441961300E-2) * rr +
                          9.99999999999999999910E-1);
    const double q = ((3.00198505138664455042E-6 * rr + 2.52448340349684104192E-3) * rr +
                      2.27265548208155028766E-1) * rr + 2.00000000000000000009E0;
    const double e = 1.0 + 2.0 * (p / (q - p));
    // 2^k in two factors, so that the scale reaches the subnormal numbers
    const std::int64_t k1 = k >> 1, k2 = k - k1;
    const double s1 = std::bit_cast<double>((k1 + 1023) << 52);
    const double s2 = std::bit_cast<double>((k2 + 1023) << 52);
    return e * s1 * s2;
}

// log(1 + u) for u > -1: log of w = 1 + u by the reduction w = 2^e m, m
// in [sqrt(1/2), sqrt(2)), and the series in s = (m - 1)/(m + 1) of fdlibm,
// plus what the rounding of 1 + u lost, (u - (w - 1)) / w.
inline double log1pv(double u)
{
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kTwo52 = 4503599627370496.0;
    const double w = 1.0 + u;
    // what the rounding of 1 + u lost, relative to w
    const double c = (u - (w - 1.0)) / w;
    // w = 2^e m with m in [sqrt(1/2), sqrt(2)), by integer steps on the bits
    const std::uint64_t hb = std::bit_cast<std::uint64_t>(w) + ((0x3ff00000ULL - 0x3fe6a09eULL) << 32);
    const double e = std::bit_cast<double>((hb >> 52) | std::bit_cast<std::uint64_t>(kTwo52)) - (kTwo52 + 1023.0);
    const double m = std::bit_cast<double>((hb & 0x000fffffffffffffULL) + (0x3fe6a09eULL << 32));
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s, z2 = z * z;
    const double t1 = z2 * (3.999999999940941908e-01 + z2 * (2.222219843214978396e-01 + z2 * 1.531383769920937332e-01));
    const double t2 = z * (6.666666666666735130e-01 +
                           z2 * (2.857142874366239149e-01 + z2 * (1.818357216161805012e-01 + z2 * 1.479819860511658591e-01)));
    const double R = t2 + t1;
    const double hfsq = 0.5 * f * f;
    return e * kLn2Hi - ((hfsq - (s * (hfsq + R) + (e * kLn2Lo + c))) - f);
}

} // namespace vecmath
