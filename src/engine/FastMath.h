#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision sine, cosine, exponentials and tanh without the C library: inline,
// branch-free (so a plain loop over a small array vectorises) and faithful, that is within
// one unit in the last place of the exact value, over the argument ranges stated below.
// Each works in double and rounds once at the end; tests/engine/EngineMathTest.cpp holds
// the dense sweeps that bound their error.
namespace quorind::fastmath
{
namespace detail
{
// Adding and removing 1.5 x 2^52 rounds a double below 2^51 in magnitude to the nearest
// integer (ties to even), without a call and without SSE4.1.
inline constexpr double roundingShifter = 0x1.8p52;

inline double nearestInteger (double x) noexcept
{
    return (x + roundingShifter) - roundingShifter;
}

// 2^n for an integer n in [-1022, 1023], built from its exponent bits.
inline double powerOfTwo (int n) noexcept
{
    const auto bits = (std::uint64_t) (std::int64_t) (n + 1023) << 52;
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// e^r - 1 for |r| <= ln 2 / 2: Taylor series to r^10, relative error below 1e-12, and
// no cancellation for small r.
inline double expm1Reduced (double r) noexcept
{
    constexpr double c3 = 1.0 / 6.0, c4 = 1.0 / 24.0, c5 = 1.0 / 120.0, c6 = 1.0 / 720.0, c7 = 1.0 / 5040.0,
                     c8 = 1.0 / 40320.0, c9 = 1.0 / 362880.0, c10 = 1.0 / 3628800.0;
    const double p = 0.5 + r * (c3 + r * (c4 + r * (c5 + r * (c6 + r * (c7 + r * (c8 + r * (c9 + r * c10)))))));
    return r + r * r * p;
}

inline constexpr double log2OfE = 1.4426950408889634074;
// ln 2 split so that n x ln2High is exact for |n| < 2^20.
inline constexpr double ln2High = 6.93147180369123816490e-01;
inline constexpr double ln2Low = 1.90821492927058770002e-10;

// x = n ln 2 + r with |r| <= ln 2 / 2 (plus rounding), for |x| < 700.
inline double reduceByLn2 (double x, double& n) noexcept
{
    n = nearestInteger (x * log2OfE);
    return (x - n * ln2High) - n * ln2Low;
}

// pi / 2 split so that k x pio2High is exact for |k| < 2^20; the tail carries the rest.
inline constexpr double twoOverPi = 0.63661977236758134308;
inline constexpr double pio2High = 1.57079632673412561417e+00;
inline constexpr double pio2Tail = 6.07710050650619224932e-11;

// Minimax kernels on |r| <= pi / 4 for results that end in single precision:
// |sin(r)/r - s(r)| < 5e-12, |cos(r) - c(r)| < 5.4e-11.
inline double sineKernel (double r) noexcept
{
    constexpr double s1 = -0x15555554cbac77.0p-55, s2 = 0x111110896efbb2.0p-59, s3 = -0x1a00f9e2cae774.0p-65,
                     s4 = 0x16cd878c3b46a7.0p-71;
    const double z = r * r;
    const double w = z * z;
    const double s = z * r;
    return (r + s * (s1 + z * s2)) + s * w * (s3 + z * s4);
}

inline double cosineKernel (double r) noexcept
{
    constexpr double c0 = -0x1ffffffd0c5e81.0p-54, c1 = 0x155553e1053a42.0p-57, c2 = -0x16c087e80f1e27.0p-62,
                     c3 = 0x199342e0ee5069.0p-68;
    const double z = r * r;
    const double w = z * z;
    return ((1.0 + z * c0) + w * c1) + (w * z) * (c2 + z * c3);
}

// sin(x + quarterTurns x pi / 2) for |x| <= 2^20, rounded to float.
inline float sineQuadrant (double x, int quarterTurns) noexcept
{
    const double k = nearestInteger (x * twoOverPi);
    const double r = (x - k * pio2High) - k * pio2Tail;
    const int quadrant = (int) k + quarterTurns;
    const double s = sineKernel (r);
    const double c = cosineKernel (r);
    const double v = (quadrant & 1) != 0 ? c : s;
    return (float) ((quadrant & 2) != 0 ? -v : v);
}
} // namespace detail

// sin(x) for |x| <= 2^20 (the engine's arguments stay within a few hundred radians).
inline float sine (float x) noexcept { return detail::sineQuadrant ((double) x, 0); }

// cos(x) for |x| <= 2^20.
inline float cosine (float x) noexcept { return detail::sineQuadrant ((double) x, 1); }

// The float sine of a double argument, as (float) sin(x), for |x| <= 2^20.
inline float sineOfDouble (double x) noexcept { return detail::sineQuadrant (x, 0); }

// e^x for x in [-104, 88.7]: 0 or a float denormal at the low end, as the library gives.
inline float exponential (float x) noexcept
{
    double n;
    const double r = detail::reduceByLn2 ((double) x, n);
    return (float) ((1.0 + detail::expm1Reduced (r)) * detail::powerOfTwo ((int) n));
}

// 2^x for x in [-126, 127].
inline float exponential2 (float x) noexcept
{
    const double n = detail::nearestInteger ((double) x);
    const double r = ((double) x - n) * 0.69314718055994530942;
    return (float) ((1.0 + detail::expm1Reduced (r)) * detail::powerOfTwo ((int) n));
}

// tanh(x) for every float: (e^2a - 1) / (e^2a + 1) on a = |x| without cancellation, the
// sign restored (also on -0); from 9.1 on the nearest float is 1. NaN stays NaN.
inline float hyperbolicTangent (float x) noexcept
{
    double a = std::fabs ((double) x);
    a = a > 9.1 ? 9.1 : a;
    double n;
    const double r = detail::reduceByLn2 (2.0 * a, n);
    const double m = (1.0 + detail::expm1Reduced (r)) * detail::powerOfTwo ((int) n) - 1.0;
    const double q = (int) n == 0 ? detail::expm1Reduced (r) : m;
    const double t = q / (q + 2.0);
    return std::copysign ((float) t, x);
}
} // namespace quorind::fastmath
