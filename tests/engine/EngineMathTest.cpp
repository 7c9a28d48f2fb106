#include "engine/EngineMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace quorind;

namespace
{
// The parabolic sine exactly as written: the phase wrapped with the library's fmod.
float referenceFastSine (double phase)
{
    auto x = (float) std::fmod (phase + pi, (double) twoPiF);
    if (x < 0.0f)
        x += twoPiF;
    x -= piF;
    const float y = 1.27323949f * x - 0.405284703f * x * std::abs (x);
    return 0.225f * (y * std::abs (y) - y) + y;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

TEST (EngineMathTest, FastSineMatchesItsFmodFormBitForBit)
{
    for (double phase = -40.0; phase < 40.0; phase += 0.000731)
        ASSERT_TRUE (sameBits (fastSine (phase), referenceFastSine (phase))) << phase;

    for (double phase : { 0.0, -0.0, pi, -pi, twoPi, (double) twoPiF - pi, 2.0 * (double) twoPiF - pi, 1.0e6, -1.0e6 })
        EXPECT_TRUE (sameBits (fastSine (phase), referenceFastSine (phase))) << phase;

    EXPECT_NEAR (fastSine (pi / 2.0), 1.0f, 0.002f);
    EXPECT_NEAR (fastSine (-pi / 2.0), -1.0f, 0.002f);
}

TEST (EngineMathTest, PhaseWrapEqualsOneSubtractionForSmallStepsAndBoundsLargeOnes)
{
    double wrapped = 0.0, subtracted = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double step = 0.001 + 6.28 * (double) (i % 97) / 97.0;
        wrapped = advancePhase (wrapped, step);
        subtracted += step;
        if (subtracted >= twoPi)
            subtracted -= twoPi;
        ASSERT_EQ (wrapped, subtracted) << i;
    }

    // A step of several periods (a high note at a low rate) stays within one period.
    double phase = 0.0;
    for (int i = 0; i < 1000; ++i)
    {
        phase = advancePhase (phase, 3.7 * twoPi + 0.1);
        ASSERT_GE (phase, 0.0);
        ASSERT_LT (phase, twoPi);
    }
}

TEST (EngineMathTest, FloatTanhStaysWithinAUnitInTheLastPlace)
{
    for (float x = -12.0f; x < 12.0f; x += 0.000371f)
    {
        const auto exact = std::tanh ((long double) x);
        const float value = floatTanh (x);
        const float ulp = std::nextafter (std::abs (value), 2.0f) - std::abs (value);
        ASSERT_LE (std::abs ((long double) value - exact), (long double) ulp) << x;
    }

    for (float x : { 0.0f, 1.0e-30f, -1.0e-7f, 0.0003999f, 0.0004f, 9.1f, 30.0f, -30.0f })
        EXPECT_NEAR (floatTanh (x), std::tanh ((double) x), 1.0e-7) << x;
    EXPECT_EQ (floatTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE (std::isnan (floatTanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (EngineMathTest, SharedHelpersFollowTheirLaws)
{
    std::uint32_t state = 0x2468ACE1u;
    const float first = xorshiftNoise (state);
    std::uint32_t expected = 0x2468ACE1u;
    expected ^= expected << 13;
    expected ^= expected >> 17;
    expected ^= expected << 5;
    EXPECT_EQ (state, expected);
    EXPECT_EQ (first, (float) (expected & 0xFFFFFFu) / 8388607.5f - 1.0f);

    EXPECT_EQ (roundHalfEven (1.5f), 2);
    EXPECT_EQ (roundHalfEven (2.5f), 2);
    EXPECT_EQ (roundHalfEven (4.5f), 4);
    EXPECT_EQ (roundHalfEven (-0.5f), 0);

    EXPECT_EQ (onePoleCoefficient (30000.0, 44100.0), onePoleCoefficient (0.45 * 44100.0, 44100.0));
    EXPECT_EQ (onePoleCoefficient (0.0, 44100.0), 0.000001f);
    EXPECT_EQ (timeCoefficient (0.0035f, 48000.0f, 0.0002f), 1.0f / (0.0035f * 48000.0f));
    EXPECT_EQ (timeCoefficient (100.0f, 48000.0f, 0.0002f), 0.0002f);
}
