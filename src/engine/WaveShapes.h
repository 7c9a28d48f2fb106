#pragma once

#include "engine/FastMath.h"

#include <cmath>

// Building blocks of the oscillator shapes, the morph tables and the resonance layers.
// Arguments are formed in double; each sine is taken in single precision.
namespace quorind
{
// Through the faithful kernel: within a unit in the last place of the library sine.
inline float sineOf (double x) noexcept { return fastmath::sine ((float) x); }

// Sine and cosine of one single-precision angle from one reduction.
struct SineCosine
{
    float sine, cosine;
};

inline SineCosine sineCosineOf (float x) noexcept
{
    SineCosine result;
    fastmath::sineAndCosine (x, result.sine, result.cosine);
    return result;
}

// floor(x) for |x| < 2^51 without a library call or a branch, so loops over it vectorise:
// round to nearest through the shifter, then step down by one (a sign mask on 1.0) where
// that went up.
inline double floorOf (double x) noexcept
{
    using namespace fastmath::detail;
    const double nearest = (x + roundingShifter) - roundingShifter;
    // nearest - x is above zero (never -0) just where the rounding went up.
    const std::uint64_t wentUp = 0 - ((0 - bitsOf (nearest - x)) >> 63);
    return nearest - fromBits (bitsOf (1.0) & wentUp);
}

// 1 - 4 |frac(cycles) - 0.5|: -1 at a whole cycle, +1 half-way; the fraction in double.
inline float triangleOfCycles (double cycles) noexcept
{
    return 1.0f - 4.0f * std::abs ((float) (cycles - floorOf (cycles)) - 0.5f);
}

// Four harmonics falling off: 0.58, 0.12, 0.16/3 and 0.025.
inline float harmonicStack (double q) noexcept
{
    return 0.58f * sineOf (q) + 0.12f * sineOf (2.0 * q) + (0.16f / 3.0f) * sineOf (3.0 * q)
         + 0.025f * sineOf (4.0 * q);
}

// harmonicStack from the sine and cosine of q: the upper harmonics by the multiple-angle
// identities, within a few units in the last place of their own sines.
inline float harmonicStackOf (float s, float c) noexcept
{
    const float s2 = 2.0f * s * c;
    const float c2 = (c - s) * (c + s);
    const float s3 = s * (3.0f - 4.0f * s * s);
    const float s4 = 2.0f * s2 * c2;
    return 0.58f * s + 0.12f * s2 + (0.16f / 3.0f) * s3 + 0.025f * s4;
}
// sin(first + k step) for k = 0 .. count-1 through the three-term recurrence
// s(k+1) = 2 cos(step) s(k) - s(k-1): three faithful single-precision kernel calls for the
// whole series, each term within a few units in the last place of its direct sine.
inline void sineSeries (float first, float step, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    out[0] = fastmath::sine (first);
    if (count == 1)
        return;
    out[1] = fastmath::sine (first + step);
    const float twiceCosine = 2.0f * fastmath::cosine (step);
    for (int k = 2; k < count; ++k)
        out[k] = twiceCosine * out[k - 1] - out[k - 2];
}

// The float sines of the double angles first + k step, each taken directly (a recurrence
// would drift in float); the loop has no branch, so it vectorises.
inline void sineSeriesOfDouble (double first, double step, int count, float* out) noexcept
{
    for (int k = 0; k < count; ++k)
        out[k] = fastmath::sineOfDouble (first + (double) k * step);
}
} // namespace quorind
