#pragma once

#include <cmath>

// Building blocks of the oscillator shapes, the morph tables and the resonance layers.
// Arguments are formed in double; each sine is taken in single precision.
namespace quorind
{
inline float sineOf (double x) noexcept { return std::sin ((float) x); }

// 1 - 4 |frac(cycles) - 0.5|: -1 at a whole cycle, +1 half-way; the fraction in double.
inline float triangleOfCycles (double cycles) noexcept
{
    return 1.0f - 4.0f * std::abs ((float) (cycles - std::floor (cycles)) - 0.5f);
}

// Four harmonics falling off: 0.58, 0.12, 0.16/3 and 0.025.
inline float harmonicStack (double q) noexcept
{
    return 0.58f * sineOf (q) + 0.12f * sineOf (2.0 * q) + (0.16f / 3.0f) * sineOf (3.0 * q)
         + 0.025f * sineOf (4.0 * q);
}

// harmonicStack when sin q is already at hand.
inline float harmonicStack (double q, float sineOfQ) noexcept
{
    return 0.58f * sineOfQ + 0.12f * sineOf (2.0 * q) + (0.16f / 3.0f) * sineOf (3.0 * q)
         + 0.025f * sineOf (4.0 * q);
}
} // namespace quorind
