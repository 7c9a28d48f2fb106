#pragma once

#include "engine/WideKernels.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Single-precision sine, cosine, exponentials and tanh without the C library: inline,
// branch-free (so a plain loop over a small array vectorises) and faithful, that is within
// one unit in the last place of the exact value, over the argument ranges stated below.
// Each works in double and rounds once at the end; tests/engine/EngineMathTest.cpp holds
// the dense sweeps that bound their error.
namespace quorind::fastmath
{
namespace detail
{
// Adding 1.5 x 2^52 to a double below 2^51 in magnitude rounds it to an integer (ties to
// even) and leaves that integer in the low bits of the sum, without a call or SSE4.1.
inline constexpr double roundingShifter = 0x1.8p52;

inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// 2^(j / 32) for j = 0 .. 31, each the nearest double.
inline constexpr double twoToThirtySecondths[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0,
};

// 2^(k / 32) from a shifted sum holding k with k / 32 in [-1022, 1023]: the table entry
// for k mod 32 with floor(k / 32) added to its exponent field.
inline double powerOfTwoThirtySeconds (double shifted) noexcept
{
    const std::uint64_t k = bitsOf (shifted);
    return fromBits (bitsOf (twoToThirtySecondths[k & 31]) + ((k >> 5) << 52));
}

#if defined(__SSE2__)
// powerOfTwoThirtySeconds of two shifted sums at once, given as their bits.
inline __m128d powersOfTwoThirtySeconds (__m128i kBits) noexcept
{
    const auto lowIndex = (std::uint64_t) _mm_cvtsi128_si64 (kBits) & 31;
    const auto highIndex = (std::uint64_t) _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (kBits, kBits)) & 31;
    const __m128d entries = _mm_loadh_pd (_mm_load_sd (&twoToThirtySecondths[lowIndex]), &twoToThirtySecondths[highIndex]);
    return _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (entries), _mm_slli_epi64 (_mm_srli_epi64 (kBits, 5), 52)));
}
#endif

// e^r - 1 for |r| <= ln 2 / 64: Taylor series to r^4, relative error below 2e-10, and no
// cancellation for small r; short, because the whole exponential is one dependent chain.
inline double expm1Reduced (double r) noexcept
{
    constexpr double c2 = 1.0 / 2.0, c3 = 1.0 / 6.0, c4 = 1.0 / 24.0;
    const double r2 = r * r;
    return r + r2 * ((c2 + c3 * r) + r2 * c4);
}

inline constexpr double thirtyTwoOverLn2 = 46.166241308446828384;
// A single reduction constant: for |x| < 128 the rounding of k x ln2 / 32 moves the result
// by less than 3e-14 of itself, far below a float's unit.
inline constexpr double ln2OverThirtyTwo = 0.021660849392498290194;

// e^x as 2^(k / 32) (1 + q) for |x| < 128: returns q = e^r - 1 and sets the power.
inline double expSplit (double x, double& power) noexcept
{
    const double shifted = x * thirtyTwoOverLn2 + roundingShifter;
    const double k = shifted - roundingShifter;
    power = powerOfTwoThirtySeconds (shifted);
    return expm1Reduced (x - k * ln2OverThirtyTwo);
}

// pi / 2 split so that k x pio2High is exact for |k| < 2^20; the tail carries the rest.
inline constexpr double twoOverPi = 0.63661977236758134308;
inline constexpr double pio2High = 1.57079632673412561417e+00;
inline constexpr double pio2Tail = 6.07710050650619224932e-11;

// Minimax kernels on |r| <= pi / 4 for results that end in single precision:
// |sin(r)/r - s(r)| < 5e-12, |cos(r) - c(r)| < 5.4e-11. The four-wide forms in
// WideKernels.cpp take the same steps.
inline constexpr double sineS1 = -0x15555554cbac77.0p-55, sineS2 = 0x111110896efbb2.0p-59,
                        sineS3 = -0x1a00f9e2cae774.0p-65, sineS4 = 0x16cd878c3b46a7.0p-71;
inline constexpr double cosineC0 = -0x1ffffffd0c5e81.0p-54, cosineC1 = 0x155553e1053a42.0p-57,
                        cosineC2 = -0x16c087e80f1e27.0p-62, cosineC3 = 0x199342e0ee5069.0p-68;

inline double sineKernel (double r) noexcept
{
    const double z = r * r;
    const double w = z * z;
    const double s = z * r;
    return (r + s * (sineS1 + z * sineS2)) + s * w * (sineS3 + z * sineS4);
}

inline double cosineKernel (double r) noexcept
{
    const double z = r * r;
    const double w = z * z;
    return ((1.0 + z * cosineC0) + w * cosineC1) + (w * z) * (cosineC2 + z * cosineC3);
}

// sin(x + quarterTurns x pi / 2) for |x| <= 2^20, rounded to float. The quadrant picks
// the kernel and the sign through bit masks, so nothing branches.
inline float sineQuadrant (double x, std::uint64_t quarterTurns) noexcept
{
    const double shifted = x * twoOverPi + roundingShifter;
    const double k = shifted - roundingShifter;
    const double r = (x - k * pio2High) - k * pio2Tail;
    const std::uint64_t quadrant = bitsOf (shifted) + quarterTurns;
    const std::uint64_t useCosine = 0 - (quadrant & 1);
    const std::uint64_t v = (bitsOf (cosineKernel (r)) & useCosine) | (bitsOf (sineKernel (r)) & ~useCosine);
    return (float) fromBits (v ^ ((quadrant & 2) << 62));
}
} // namespace detail

// sin(x) for |x| <= 2^20 (the engine's arguments stay within a few hundred radians).
inline float sine (float x) noexcept { return detail::sineQuadrant ((double) x, 0); }

// cos(x) for |x| <= 2^20.
inline float cosine (float x) noexcept { return detail::sineQuadrant ((double) x, 1); }

// The float sine of a double argument, as (float) sin(x), for |x| <= 2^20.
inline float sineOfDouble (double x) noexcept { return detail::sineQuadrant (x, 0); }

// sin(x) and cos(x) for |x| <= 2^20 from one reduction and one pair of kernels, bit for
// bit the results of sine and cosine.
inline void sineAndCosine (float x, float& sineOut, float& cosineOut) noexcept
{
    using namespace detail;
    const double shifted = (double) x * twoOverPi + roundingShifter;
    const double k = shifted - roundingShifter;
    const double r = ((double) x - k * pio2High) - k * pio2Tail;
    const std::uint64_t sineBits = bitsOf (sineKernel (r)), cosineBits = bitsOf (cosineKernel (r));
    const std::uint64_t quadrant = bitsOf (shifted);
    const std::uint64_t odd = 0 - (quadrant & 1);
    // cos x = sin(x + pi / 2): the next quadrant, so the kernels swap where sin x takes cosine's.
    const std::uint64_t forSine = (cosineBits & odd) | (sineBits & ~odd);
    const std::uint64_t forCosine = (sineBits & odd) | (cosineBits & ~odd);
    sineOut = (float) fromBits (forSine ^ ((quadrant & 2) << 62));
    cosineOut = (float) fromBits (forCosine ^ (((quadrant + 1) & 2) << 62));
}

// e^x for x in [-104, 88.7]: 0 or a float denormal at the low end, as the library gives.
inline float exponential (float x) noexcept
{
    double twoToN;
    const double q = detail::expSplit ((double) x, twoToN);
    return (float) (twoToN + twoToN * q);
}

// 2^x for x in [-126, 127].
inline float exponential2 (float x) noexcept
{
    const double shifted = (double) x * 32.0 + detail::roundingShifter;
    // Exact: x and k / 32 lie within 1 / 64 of each other.
    const double r = ((double) x - (shifted - detail::roundingShifter) * 0.03125) * 0.69314718055994530942;
    const double power = detail::powerOfTwoThirtySeconds (shifted);
    return (float) (power + power * detail::expm1Reduced (r));
}

namespace detail
{
// Sine and cosine on |r| <= pi / 4 to double precision (fdlibm's kernels, a few units in
// the last place of a double), for results that must decide a float rounding.
inline double preciseSineKernel (double r) noexcept
{
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    const double z = r * r;
    return r + z * r * (s1 + z * (s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)))));
}

inline double preciseCosineKernel (double r) noexcept
{
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double z = r * r;
    return 1.0 - (0.5 * z - z * z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6))))));
}

// The range where tangentsRoundedToFloat takes its own value: there the tangent stays
// below 15 and its relative error below 2^-50.
inline constexpr double tangentLow = 0x1p-20, tangentHigh = 1.5;

// A double tangent of x within that range: tan r or -1 / tan r of x reduced by pi / 2.
inline double tangentOf (double x) noexcept
{
    const double shifted = x * twoOverPi + roundingShifter;
    const double k = shifted - roundingShifter; // 0 or 1 within the range
    const double r = (x - k * pio2High) - k * pio2Tail;
    const double s = preciseSineKernel (r), c = preciseCosineKernel (r);
    const bool secondQuadrant = k != 0.0;
    return (secondQuadrant ? -c : s) / (secondQuadrant ? s : c);
}

// All ones where (float) t, t = tangentOf (x), could differ from (float) std::tan (x): x
// outside the range, or t within 2^-40 of itself of the midpoint between two floats (bits
// 0..28 of a double are those that rounding to float drops). The library's value and t
// both lie far closer than that to the exact tangent, so elsewhere they round alike.
inline std::int64_t tangentRoundingInDoubt (double x, double t) noexcept
{
    constexpr std::int64_t midpoint = std::int64_t (1) << 28, margin = std::int64_t (1) << 13;
    const std::int64_t fromMidpoint = (std::int64_t) (bitsOf (t) & ((std::uint64_t (1) << 29) - 1)) - midpoint;
    const bool inRange = x >= tangentLow && x <= tangentHigh;
    return (inRange && (fromMidpoint <= -margin || fromMidpoint >= margin)) ? 0 : -1;
}

// (float) std::tan (x) of every angle: tangentOf where its rounding is certain (all but
// about one in 30,000 angles of the range), else the library's. The kernel's loop has no
// call in it, so it vectorises; always inlined, so a caller built for a wider instruction
// set gets its own copy.
[[gnu::always_inline]] inline void tangentsRoundedToFloat (const double* angles, float* out, int count) noexcept
{
    constexpr int most = 64;
    const int taken = count < most ? count : most;
    std::int64_t inDoubt[most];
    for (int i = 0; i < taken; ++i)
    {
        const double t = tangentOf (angles[i]);
        out[i] = (float) t;
        inDoubt[i] = tangentRoundingInDoubt (angles[i], t);
    }
    std::int64_t anyInDoubt = count > most ? -1 : 0;
    for (int i = 0; i < taken; ++i)
        anyInDoubt |= inDoubt[i];
    if (anyInDoubt != 0)
        for (int i = 0; i < count; ++i)
            if (i >= most || inDoubt[i] != 0)
                out[i] = (float) std::tan (angles[i]);
}

// tanh(a) for a = |x| already held within [0, 9.1] (or NaN), with the sign of x:
// (e^2a - 1) / (e^2a + 1), e^2a - 1 formed as (2^n - 1) + 2^n q so that small arguments
// lose nothing, and e^2a + 1 alongside it rather than after it.
inline float signedTanh (double a, float x) noexcept
{
    const double shifted = a * (2.0 * thirtyTwoOverLn2) + roundingShifter;
    const double k = shifted - roundingShifter;
    const double power = powerOfTwoThirtySeconds (shifted);
    const double scaledQ = power * expm1Reduced ((a + a) - k * ln2OverThirtyTwo);
    return std::copysign ((float) (((power - 1.0) + scaledQ) / ((power + 1.0) + scaledQ)), x);
}
} // namespace detail

// tanh(x) for every float; from 9.1 on the nearest float is 1, NaN stays NaN.
inline float hyperbolicTangent (float x) noexcept
{
    const double magnitude = std::fabs ((double) x);
    return detail::signedTanh (magnitude > 9.1 ? 9.1 : magnitude, x);
}

namespace detail
{
// The loops of the array kernels below, shared by their baseline forms here and their
// four-wide forms in WideKernels.cpp, which compiles them for AVX2: the same operations
// in the same order, so both give the same bits. Always inlined, so each form gets its
// own copy vectorised for its instruction set.

// tanh of every value in place, with the same results as hyperbolicTangent. The limit at
// 9.1 is taken by a bit mask instead: a compare lets the compiler branch to the constant
// result, which keeps the loop from vectorising.
[[gnu::always_inline]] inline void hyperbolicTangentsLoop (float* values, int count) noexcept
{
    constexpr std::uint64_t limit = 0x4022333333333333ull, infinity = 0x7FF0000000000000ull; // 9.1, inf
    for (int i = 0; i < count; ++i)
    {
        const float x = values[i];
        const std::uint64_t magnitude = bitsOf (std::fabs ((double) x));
        const std::uint64_t saturated = 0 - (((limit - magnitude) >> 63) & ((magnitude - infinity - 1) >> 63));
        values[i] = signedTanh (fromBits ((magnitude & ~saturated) | (limit & saturated)), x);
    }
}

// sin(x) (quarterTurns 0) or cos(x) (quarterTurns 1) of every float angle. The angles stay
// floats up to the loop: this compiler's block vectoriser (GCC 12) drops a
// (double) (float) round trip, so an angle rounded to float and held as a double can reach
// the kernel unrounded.
[[gnu::always_inline]] inline void sinesLoop (const float* angles, float* out, int count,
                                              std::uint64_t quarterTurns) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = sineQuadrant ((double) angles[i], quarterTurns);
}

[[gnu::always_inline]] inline void sinesLoop (const double* angles, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = sineQuadrant (angles[i], 0);
}

// sin and cos of every angle held as a double and taken as a float, as sineAndCosine
// ((float) angle) gives them.
[[gnu::always_inline]] inline void sinesAndCosinesLoop (const double* angles, float* sinesOut, float* cosinesOut,
                                                        int count) noexcept
{
    for (int i = 0; i < count; ++i)
        sineAndCosine ((float) angles[i], sinesOut[i], cosinesOut[i]);
}

// Below this many values the call to a four-wide form costs more than it saves.
inline constexpr int wideFormMinimumCount = 4;

inline bool runsWide (int count) noexcept { return count >= wideFormMinimumCount && wideKernelsChosen(); }
} // namespace detail

// tanh of every value in place, with the same results as hyperbolicTangent. The four-wide
// form is the hand-written one: the compiler's vectorisation of the shared loop spends much
// of its work on the 64-bit masks of the 9.1 limit.
inline void hyperbolicTangents (float* values, int count) noexcept
{
    if (detail::runsWide (count))
        wide::hyperbolicTangentQuads (values, count);
    else
        detail::hyperbolicTangentsLoop (values, count);
}

template <std::size_t size>
inline void hyperbolicTangents (std::array<float, size>& values) noexcept
{
    hyperbolicTangents (values.data(), (int) size);
}

// sin(x) of every float angle (|x| <= 2^20), each the bits of sine; nothing in the loop
// branches, so the sines of one sample vectorise.
inline void sines (const float* angles, float* out, int count) noexcept
{
    if (detail::runsWide (count))
        wide::sines (angles, out, count);
    else
        detail::sinesLoop (angles, out, count, 0);
}

// cos(x) of every float angle the same way, each the bits of cosine.
inline void cosines (const float* angles, float* out, int count) noexcept
{
    if (detail::runsWide (count))
        wide::cosines (angles, out, count);
    else
        detail::sinesLoop (angles, out, count, 1);
}

// sin(x) of every double angle (|x| <= 2^20), each the bits of sineOfDouble.
inline void sines (const double* angles, float* out, int count) noexcept
{
    if (detail::runsWide (count))
        wide::sines (angles, out, count);
    else
        detail::sinesLoop (angles, out, count);
}

// sin and cos of every double angle rounded to float (|x| <= 2^20), each pair the bits of
// sineAndCosine ((float) angle).
inline void sinesAndCosines (const double* angles, float* sinesOut, float* cosinesOut, int count) noexcept
{
    if (detail::runsWide (count))
        wide::sinesAndCosines (angles, sinesOut, cosinesOut, count);
    else
        detail::sinesAndCosinesLoop (angles, sinesOut, cosinesOut, count);
}

// tanh of every value in place, bit for bit hyperbolicTangent, with the kernel's operations
// written out for SSE2's two double lanes (baseline x86-64): the compiler's vectorisation
// of hyperbolicTangents spends much of its work on the 64-bit masks of the 9.1 limit and on
// moving lanes, where here the limit is one minimum (minimum (9.1, NaN) keeps the NaN, as
// the scalar form does). An odd count's last value, and every value without SSE2, takes the
// scalar kernel.
inline void hyperbolicTangentPairs (float* values, int count) noexcept
{
    if (detail::runsWide (count))
    {
        wide::hyperbolicTangentQuadsOfSingles (values, count);
        return;
    }

    int i = 0;
#if defined(__SSE2__)
    using namespace detail;
    const __m128d limit = _mm_set1_pd (9.1);
    const __m128d magnitudeMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFFll));
    const __m128d exponentScale = _mm_set1_pd (2.0 * thirtyTwoOverLn2);
    const __m128d shifter = _mm_set1_pd (roundingShifter);
    const __m128d reduction = _mm_set1_pd (ln2OverThirtyTwo);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d c2 = _mm_set1_pd (1.0 / 2.0), c3 = _mm_set1_pd (1.0 / 6.0), c4 = _mm_set1_pd (1.0 / 24.0);
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u));

    for (; i + 2 <= count; i += 2)
    {
        // Two single loads: the values were mostly just stored one by one, and a load
        // spanning two such stores waits for both to reach the cache instead of forwarding.
        const __m128 x = _mm_unpacklo_ps (_mm_load_ss (values + i), _mm_load_ss (values + i + 1));
        const __m128d a = _mm_min_pd (limit, _mm_and_pd (_mm_cvtps_pd (x), magnitudeMask));

        // signedTanh: e^2a as 2^(k / 32) (1 + q), then ((2^n - 1) + 2^n q) / ((2^n + 1) + 2^n q).
        const __m128d shifted = _mm_add_pd (_mm_mul_pd (a, exponentScale), shifter);
        const __m128d k = _mm_sub_pd (shifted, shifter);
        const __m128d power = powersOfTwoThirtySeconds (_mm_castpd_si128 (shifted));

        const __m128d r = _mm_sub_pd (_mm_add_pd (a, a), _mm_mul_pd (k, reduction));
        const __m128d r2 = _mm_mul_pd (r, r);
        const __m128d q = _mm_add_pd (r, _mm_mul_pd (r2, _mm_add_pd (_mm_add_pd (c2, _mm_mul_pd (c3, r)), _mm_mul_pd (r2, c4))));
        const __m128d scaledQ = _mm_mul_pd (power, q);
        const __m128d ratio = _mm_div_pd (_mm_add_pd (_mm_sub_pd (power, one), scaledQ),
                                          _mm_add_pd (_mm_add_pd (power, one), scaledQ));

        const __m128 magnitude = _mm_cvtpd_ps (ratio);
        _mm_storel_pi (reinterpret_cast<__m64*> (values + i),
                       _mm_or_ps (_mm_andnot_ps (signMask, magnitude), _mm_and_ps (signMask, x)));
    }
#endif
    for (; i < count; ++i)
        values[i] = hyperbolicTangent (values[i]);
}
} // namespace quorind::fastmath
