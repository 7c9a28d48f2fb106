#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// What a host parameter's plain value may be when the sound takes it. A host or an
// automation lane can send anything (a NaN, an infinity, a value past either end): a value
// that is not finite reads as the parameter's default, one outside the range as the nearer
// end. A denormal reads as 0: the audio thread runs with denormals taken as zero, so a
// negative one would slip past the comparison with a low end of 0 and reach the power
// functions of the safety step as a negative number. Normal values inside the range pass
// with their bits unchanged.
struct HostValueLimits
{
    float fallback = 0.0f;
    float low = 0.0f;
    float high = 0.0f;

    float apply (float value) const noexcept
    {
        if (! std::isfinite (value))
            return fallback;
        if (isDenormal (value))
            value = 0.0f;
        return value < low ? low : (value > high ? high : value);
    }

    // The same for a number read from a stored text (a host state's or a preset file's
    // value), rounded to the nearest float first as the parameter would round it: the
    // largest float as printed (3.4028235e38) reads as the largest float, and only what
    // rounds past it is no finite float.
    float applyToNumber (double number) const noexcept
    {
        return apply (roundedToFloat (number));
    }

    // Spelled out because C++ leaves a conversion past the largest float undefined.
    static float roundedToFloat (double number) noexcept
    {
        // Halfway between the largest float and the next power of two; a tie rounds to
        // the even neighbour, the infinity.
        constexpr double roundsToInfinity = 0x1.ffffffp127;
        constexpr auto infinity = std::numeric_limits<float>::infinity();
        if (std::abs (number) >= roundsToInfinity)
            return number > 0 ? infinity : -infinity;
        return (float) number;
    }

    // By the bits, which a denormals-are-zero mode leaves alone.
    static bool isDenormal (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
    }

    // The parameter's default and the ends of its range.
    static HostValueLimits of (const juce::RangedAudioParameter& parameter) noexcept;
};

// What a fresh parameter reads as before anything sets it.
float getDefaultPlainValue (const juce::RangedAudioParameter& parameter) noexcept;
