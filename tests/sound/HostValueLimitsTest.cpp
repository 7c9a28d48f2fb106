#include "sound/HostValueLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Through a volatile, so that the compiler cannot fold the comparisons without the
// floating-point mode the test sets.
float applied (const HostValueLimits& limits, float value)
{
    volatile float input = value;
    return limits.apply (input);
}
} // namespace

TEST (HostValueLimits, AnyValueLandsInsideTheRangeInEitherDenormalMode)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min() * 77.0f;
    const HostValueLimits fromZero { 0.25f, 0.0f, 1.0f };
    const HostValueLimits aboveZero { 0.16f, 0.01f, 2.0f };

    struct Case { const HostValueLimits& limits; float value; float expected; };
    const Case cases[] {
        { fromZero, std::numeric_limits<float>::quiet_NaN(), 0.25f },
        { fromZero, inf, 0.25f },
        { fromZero, -inf, 0.25f },
        { fromZero, -0.37f, 0.0f },
        { fromZero, 1.63f, 1.0f },
        { fromZero, 1e30f, 1.0f },
        { fromZero, -1e30f, 0.0f },
        { fromZero, denormal, 0.0f },
        { fromZero, -denormal, 0.0f },
        { fromZero, 0.5f, 0.5f },
        { fromZero, -0.0f, -0.0f },   // inside the range: its bits pass
        { fromZero, 1.0f, 1.0f },
        { aboveZero, -denormal, 0.01f },
        { aboveZero, denormal, 0.01f },
        { aboveZero, 0.0100001f, 0.0100001f },
    };

    for (const bool denormalsAreZero : { false, true })
    {
        std::unique_ptr<juce::ScopedNoDenormals> mode;
        if (denormalsAreZero)
            mode = std::make_unique<juce::ScopedNoDenormals>();

        for (const auto& c : cases)
            EXPECT_TRUE (sameBits (applied (c.limits, c.value), c.expected))
                << c.value << " gave " << applied (c.limits, c.value) << (denormalsAreZero ? " (denormals off)" : "");
    }
}

// A stored value's number rounds to float before the limits: the largest float as printed
// (a shade above the exact largest float as a double) is the largest float, and so the
// range's end; only what rounds past it is no finite float.
TEST (HostValueLimits, AStoredNumberIsRoundedToFloatFirst)
{
    const HostValueLimits limits { 0.25f, -2.0f, 3.0f };
    const double roundsToInfinity = 0x1.ffffffp127;

    const std::pair<double, float> cases[] {
        { 3.4028235e38, 3.0f },
        { 3.40282347e38, 3.0f },
        { (double) std::numeric_limits<float>::max(), 3.0f },
        { std::nextafter (roundsToInfinity, 0.0), 3.0f },
        { -3.4028235e38, -2.0f },
        { 1e30, 3.0f },
        { roundsToInfinity, 0.25f },
        { -roundsToInfinity, 0.25f },
        { 1e39, 0.25f },
        { std::numeric_limits<double>::max(), 0.25f },
        { std::numeric_limits<double>::infinity(), 0.25f },
        { std::numeric_limits<double>::quiet_NaN(), 0.25f },
        { 1e-40, 0.0f },                       // a denormal float
        { 1e-300, 0.0f },
        { 0.30000001192092896, 0.3f },
        { 0.3, 0.3f },
    };

    for (const auto& [number, expected] : cases)
        EXPECT_TRUE (sameBits (limits.applyToNumber (number), expected))
            << number << " gave " << limits.applyToNumber (number);
}
