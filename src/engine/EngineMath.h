#pragma once

#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Small numeric helpers shared by every engine stage. Kept free of framework calls so
// the DSP reads the same on any host.
namespace quorind
{
inline constexpr double twoPi = 6.283185307179586476925286766559;
inline constexpr double pi = 3.1415926535897932384626433832795;
inline constexpr float twoPiF = 6.2831854820251465f;
inline constexpr float piF = 3.1415927f;

// The bits of x as a value of type To of the same size (std::bit_cast before C++20).
template <typename To, typename From>
inline To bitCast (From x) noexcept
{
    static_assert (sizeof (To) == sizeof (From), "a bit cast keeps the size");
    To y;
    std::memcpy (&y, &x, sizeof y);
    return y;
}

// clamp(x, lo, hi): min(x, hi), raised to lo when below it.
template <typename T>
constexpr T clampValue (T x, T lo, T hi) noexcept
{
    x = x < hi ? x : hi;
    return x < lo ? lo : x;
}

constexpr float clamp01 (float x) noexcept { return clampValue (x, 0.0f, 1.0f); }

// Nearest integer, ties to even (juce::roundToInt and std::lround differ on halves).
inline int roundHalfEven (float x) noexcept
{
    return (int) std::nearbyint (x);
}

// One step of the engine's 32-bit xorshift generator; a draw in -1..1.
inline float xorshiftNoise (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) (state & 0xFFFFFFu) / 8388607.5f - 1.0f;
}

// The parabolic sine of a phase in radians, any range.
inline float fastSine (double phase) noexcept
{
    // fmod's exact result without the library call for the arguments the engine gives
    // (within one period either side of 0): a - b is exact for b <= a < 2b.
    constexpr double period = (double) twoPiF;
    const double a = phase + pi;
    double wrapped;
    if (a > -period && a < period)
        wrapped = a;
    else if (a >= period && a < 2.0 * period)
        wrapped = a - period;
    else if (std::abs (a) < 268435456.0)
    {
        // fmod's exact remainder by a truncated quotient: n period and a - n period are
        // exact below 2^28, and one step mends a quotient that rounding put one off.
        const double n = (double) (std::int64_t) (a / period);
        const double step = a > 0.0 ? period : -period;
        wrapped = a - n * period;
        if (a > 0.0 ? wrapped < 0.0 : wrapped > 0.0)
            wrapped += step;
        else if (std::abs (wrapped) >= period)
            wrapped -= step;
    }
    else
        wrapped = std::fmod (a, period);

    auto x = (float) wrapped;
    if (x < 0.0f)
        x += twoPiF;
    x -= piF;
    const float y = 1.27323949f * x - 0.405284703f * x * std::abs (x);
    return 0.225f * (y * std::abs (y) - y) + y;
}

// Single-precision tanh, within a unit in the last place of the exact value at a fraction
// of the C library's cost, which matters where a stage saturates every sample of every voice.
inline float floatTanh (float x) noexcept
{
    return fastmath::hyperbolicTangent (x);
}

// Brings an advanced phase back into [0, 2 pi). A single subtraction while the step was
// below 2 pi (bit for bit the same result); a step of 2 pi or more (high notes at low
// sample rates) would otherwise leave the phase growing without bound.
inline double wrapPhase (double phase) noexcept
{
    if (phase >= twoPi)
    {
        phase -= twoPi;
        if (phase >= twoPi)
            phase -= twoPi * std::floor (phase / twoPi);
    }
    return phase;
}

inline double advancePhase (double phase, double increment) noexcept
{
    return wrapPhase (phase + increment);
}

// Smoother coefficient for a time constant: 1 / (seconds x rate), floored, at most 1.
inline float timeCoefficient (float seconds, float sampleRate, float floorValue) noexcept
{
    const float c = 1.0f / (seconds * sampleRate);
    return c < floorValue ? floorValue : (c < 1.0f ? c : 1.0f);
}

// One-pole coefficient of a corner frequency: 1 - exp(-2 pi f / sr), the frequency held
// below 0.45 sr, computed in double and kept within [0.000001, 1].
inline float onePoleCoefficient (double frequency, double sampleRate) noexcept
{
    const double sr = sampleRate > 1.0 ? sampleRate : 1.0;
    const double f = frequency < 0.45 * sr ? frequency : 0.45 * sr;
    const auto c = (float) (1.0 - std::exp (-twoPi * f / sr));
    return clampValue (c, 0.000001f, 1.0f);
}
} // namespace quorind
