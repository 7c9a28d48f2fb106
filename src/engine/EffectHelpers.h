#pragma once

#include "engine/EngineMath.h"

#include <array>
#include <cmath>
#include <cstddef>

// Helpers the effect stages share beyond EngineMath.
namespace quorind
{
// The scale a rate or time takes from a shift of `semitones` semitones.
inline float semitoneScale (float semitones) noexcept
{
    return std::exp2 (semitones / 12.0f);
}

// The followers and tail estimates that the chain moves once per block were set for
// blocks of this many samples; a block of another length moves them as far as that
// length of time would, so every host block size follows the same curves.
constexpr int followerReferenceBlockLength = 512;

// A per-block decay factor of the reference length, for a block of numSamples; the
// reference length gives the factor itself.
inline float decayOverBlock (float factorPerReferenceBlock, int numSamples) noexcept
{
    return (float) std::pow ((double) factorPerReferenceBlock, (double) numSamples / followerReferenceBlockLength);
}

// A one-pole follower's per-block step of the reference length, for a block of
// numSamples; the reference length gives the step itself.
inline float followerStepOverBlock (float stepPerReferenceBlock, int numSamples) noexcept
{
    const double keptPerReferenceBlock = 1.0 - (double) stepPerReferenceBlock;
    return (float) (1.0 - std::pow (keptPerReferenceBlock, (double) numSamples / followerReferenceBlockLength));
}

// Reads a float delay line of `length` samples `delay` samples behind the write position,
// interpolating linearly; every index stays inside the line.
inline float readFractionalDelay (const float* line, int length, int writeIndex, float delay) noexcept
{
    float position = (float) writeIndex - delay;
    while (position < 0.0f)
        position += (float) length;

    const int i = clampValue ((int) position, 0, length - 1);
    const int j = i + 1 < length ? i + 1 : 0;
    return line[i] + (line[j] - line[i]) * (position - (float) i);
}

// The phase step of an effect oscillator running at `rate` Hz.
inline double effectPhaseStep (double rate, double sampleRate) noexcept
{
    return twoPi * rate / (sampleRate > 1.0 ? sampleRate : 1.0);
}

// True when every state is exactly +0. A stage fed exact zeros from such states writes
// +0 and leaves them as they are, so it may be skipped; a -0 state would become +0.
template <std::size_t N>
inline bool allPositiveZero (const std::array<float, N>& states) noexcept
{
    for (auto state : states)
        if (state != 0.0f || std::signbit (state))
            return false;
    return true;
}

// Zeroes filter states too small ever to be heard again. Under flush-to-zero a one-pole
// step stops moving a state once the step itself would be denormal, so a silent input
// would otherwise leave a constant trace near 1e-37 in the output instead of zeros.
template <std::size_t N>
inline void flushInaudibleStates (std::array<float, N>& states) noexcept
{
    for (auto& state : states)
        if (std::abs (state) < 1.0e-15f)
            state = 0.0f;
}
} // namespace quorind
