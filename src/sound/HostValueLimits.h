#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// What a host parameter's plain value may be when the sound takes it. A host or an
// automation lane can send anything (a NaN, an infinity, a value past either end): a value
// that is not finite reads as the parameter's default, one outside the range as the nearer
// end. Values inside the range pass with their bits unchanged.
struct HostValueLimits
{
    float fallback = 0.0f;
    float low = 0.0f;
    float high = 0.0f;

    float apply (float value) const noexcept
    {
        if (! std::isfinite (value))
            return fallback;
        return value < low ? low : (value > high ? high : value);
    }

    // The parameter's default and the ends of its range.
    static HostValueLimits of (const juce::RangedAudioParameter& parameter) noexcept;
};

// What a fresh parameter reads as before anything sets it.
float getDefaultPlainValue (const juce::RangedAudioParameter& parameter) noexcept;
