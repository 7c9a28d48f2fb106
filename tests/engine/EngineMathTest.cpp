#include "engine/EngineMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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

float floatFromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Faithful rounding: the value is one of the two floats that bracket the exact one, so
// it is less than a unit in the last place away.
bool isFaithful (float value, long double exact)
{
    if (std::isnan (exact))
        return std::isnan (value);
    const float nearest = (float) exact;
    if ((long double) nearest == exact)
        return value == nearest;
    const float other = (long double) nearest < exact ? std::nextafter (nearest, std::numeric_limits<float>::infinity())
                                                      : std::nextafter (nearest, -std::numeric_limits<float>::infinity());
    return value == nearest || value == other;
}

// Every stride-th float from `from` to `to` (same sign), both ends included.
template <typename Check>
void sweepFloats (float from, float to, std::uint32_t stride, Check check)
{
    auto first = bitsOf (std::copysign (from, to)), last = bitsOf (to);
    if (first > last)
        std::swap (first, last);
    for (std::uint64_t bits = first; bits <= last; bits += stride)
        check (floatFromBits ((std::uint32_t) bits));
    check (from);
    check (to);
}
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

// The kernels' ranges as the engine uses them, swept densely on both signs (every 61st or
// 101st float; an exhaustive run over every float of each range passes as well).
TEST (EngineMathTest, SineAndCosineAreFaithfulOverTheirRange)
{
    // The pair form gives the very bits of the two single forms.
    const auto pairMatches = [] (float x)
    {
        float s, c;
        fastmath::sineAndCosine (x, s, c);
        return bitsOf (s) == bitsOf (fastmath::sine (x)) && bitsOf (c) == bitsOf (fastmath::cosine (x));
    };

    for (float end : { 4096.0f, -4096.0f })
        sweepFloats (0.0f, end, 101, [&] (float x)
        {
            ASSERT_TRUE (isFaithful (fastmath::sine (x), std::sin ((long double) x))) << x;
            ASSERT_TRUE (isFaithful (fastmath::cosine (x), std::cos ((long double) x))) << x;
            ASSERT_TRUE (pairMatches (x)) << x;
        });

    // Far out, where the reduction by pi / 2 needs its tail.
    sweepFloats (4096.0f, 1048576.0f, 4099, [&] (float x)
    {
        ASSERT_TRUE (isFaithful (fastmath::sine (x), std::sin ((long double) x))) << x;
        ASSERT_TRUE (isFaithful (fastmath::cosine (x), std::cos ((long double) x))) << x;
        ASSERT_TRUE (pairMatches (x)) << x;
    });

    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000000; ++i)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double x = ((double) (state >> 11) * 0x1p-53 - 0.5) * 2000.0;
        ASSERT_TRUE (isFaithful (fastmath::sineOfDouble (x), std::sin ((long double) x))) << x;
    }

    EXPECT_EQ (fastmath::sine (0.0f), 0.0f);
    EXPECT_EQ (fastmath::sine (-0.0f), 0.0f);
    EXPECT_EQ (fastmath::cosine (0.0f), 1.0f);
}

TEST (EngineMathTest, ExponentialsAreFaithfulOverTheirRange)
{
    for (float end : { 88.7f, -104.0f })
        sweepFloats (0.0f, end, 101, [] (float x)
        {
            ASSERT_TRUE (isFaithful (fastmath::exponential (x), std::exp ((long double) x))) << x;
        });

    for (float end : { 127.0f, -126.0f })
        sweepFloats (0.0f, end, 101, [] (float x)
        {
            ASSERT_TRUE (isFaithful (fastmath::exponential2 (x), std::exp2 ((long double) x))) << x;
        });

    EXPECT_EQ (fastmath::exponential (0.0f), 1.0f);
    EXPECT_EQ (fastmath::exponential2 (-3.0f), 0.125f);
    EXPECT_EQ (fastmath::exponential2 (12.0f), 4096.0f);
}

TEST (EngineMathTest, FloatTanhIsFaithfulForEveryArgument)
{
    for (float end : { 12.0f, -12.0f })
        sweepFloats (0.0f, end, 61, [] (float x)
        {
            ASSERT_TRUE (isFaithful (floatTanh (x), std::tanh ((long double) x))) << x;
        });

    // Beyond 9.1 the nearest float is 1; the smallest arguments return themselves.
    for (float x : { 9.1f, 30.0f, 3.0e38f })
    {
        EXPECT_EQ (floatTanh (x), 1.0f);
        EXPECT_EQ (floatTanh (-x), -1.0f);
    }
    for (float x : { 1.0e-30f, -1.0e-7f, 0x1p-13f })
        EXPECT_EQ (floatTanh (x), x);
    EXPECT_TRUE (std::signbit (floatTanh (-0.0f)));
    EXPECT_EQ (floatTanh (-std::numeric_limits<float>::infinity()), -1.0f);
}

// The array forms, whose limit is a bit mask or a two-lane minimum, give the scalar form's
// bits everywhere, saturation, infinities, NaN and the sign of zero included; the pair form
// at every position of a batch of seven and of the short last batch.
TEST (EngineMathTest, TanhOverAnArrayMatchesTheScalarForm)
{
    std::array<float, 7> values {};
    std::size_t filled = 0;
    const auto flush = [&]
    {
        auto batch = values, pairs = values;
        fastmath::hyperbolicTangents (batch);
        fastmath::hyperbolicTangentPairs (pairs.data(), (int) filled);
        for (std::size_t i = 0; i < filled; ++i)
        {
            ASSERT_TRUE (sameBits (batch[i], floatTanh (values[i]))) << values[i];
            ASSERT_TRUE (sameBits (pairs[i], floatTanh (values[i]))) << values[i] << " at " << i << " of " << filled;
        }
        filled = 0;
    };

    for (float end : { 1.0e6f, -1.0e6f })
        sweepFloats (0.0f, end, 997, [&] (float x)
        {
            values[filled++] = x;
            if (filled == values.size())
                flush();
        });
    for (float x : { 9.1f, std::nextafter (9.1f, 10.0f), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -0.0f })
    {
        values[filled++] = x;
        if (filled == values.size())
            flush();
    }
    flush();
}

// The array sines and cosines give the scalar kernels' bits: float angles those of sine
// and cosine, double angles (here the floats and the doubles between them) those of
// sineOfDouble, at every position of a batch and for a short batch.
TEST (EngineMathTest, SinesAndCosinesOverAnArrayMatchTheScalarKernels)
{
    std::array<float, 12> floatAngles {};
    std::array<double, 11> doubleAngles {};
    std::size_t filledFloats = 0, filledDoubles = 0;

    const auto flushFloats = [&]
    {
        std::array<float, 12> sineValues {}, cosineValues {};
        fastmath::sines (floatAngles.data(), sineValues.data(), (int) filledFloats);
        fastmath::cosines (floatAngles.data(), cosineValues.data(), (int) filledFloats);
        for (std::size_t i = 0; i < filledFloats; ++i)
        {
            ASSERT_TRUE (sameBits (sineValues[i], fastmath::sine (floatAngles[i]))) << floatAngles[i];
            ASSERT_TRUE (sameBits (cosineValues[i], fastmath::cosine (floatAngles[i]))) << floatAngles[i];
        }
        filledFloats = 0;
    };
    const auto flushDoubles = [&]
    {
        std::array<float, 11> sineValues {};
        fastmath::sines (doubleAngles.data(), sineValues.data(), (int) filledDoubles);
        for (std::size_t i = 0; i < filledDoubles; ++i)
            ASSERT_TRUE (sameBits (sineValues[i], fastmath::sineOfDouble (doubleAngles[i]))) << doubleAngles[i];
        filledDoubles = 0;
    };
    const auto add = [&] (float x)
    {
        floatAngles[filledFloats++] = x;
        if (filledFloats == floatAngles.size())
            flushFloats();

        for (const double between : { (double) x, (double) x + 0.3 * (double) (std::nextafter (x, 2.0f * x) - x) })
        {
            doubleAngles[filledDoubles++] = between;
            if (filledDoubles == doubleAngles.size())
                flushDoubles();
        }
    };

    for (float end : { 1048576.0f, -1048576.0f })
        sweepFloats (0.0f, end, 613, add);
    for (float x : { -0.0f, piF / 4.0f, piF / 2.0f, piF, 1.5f * piF, twoPiF, 1.0e-30f })
        add (x);
    flushFloats();
    flushDoubles();
}

// The tangents give the library's value rounded to float, bit for bit: state-variable
// angles swept over the cutoffs at two rates; angles whose tangent lies on or next to a
// midpoint between floats, and angles outside the kernel's range, which are handed to the
// library; a run longer than one pass.
TEST (EngineMathTest, TangentsRoundedToFloatAreTheLibrarysFloat)
{
    std::vector<double> angles;
    for (const double rate : { 44100.0, 192000.0 })
        sweepFloats (20.0f, (float) (0.45 * rate), 101, [&] (float cutoff) { angles.push_back (pi * cutoff / rate); });

    int inDoubt = 0;
    for (const float low : { 0.001f, 0.5f, 1.0f, 2.0f, 7.0f })
    {
        // The exact midpoint above low, and the doubles around its arctangent.
        const long double midpoint = ((long double) low + (long double) std::nextafter (low, 10.0f)) / 2;
        double angle = (double) std::atan (midpoint);
        for (int step = 0; step < 3; ++step)
            angle = std::nextafter (angle, 0.0);
        for (int step = 0; step < 7; ++step, angle = std::nextafter (angle, 2.0))
        {
            inDoubt += fastmath::detail::tangentRoundingInDoubt (angle, fastmath::detail::tangentOf (angle)) != 0;
            angles.push_back (angle);
        }
    }
    EXPECT_EQ (inDoubt, 35);
    for (const double angle : { 0.0, -0.0, 1.0e-9, -0.25, 1.5000001, 1.5707963267948966, 3.0, 1.0e6,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
        angles.push_back (angle);

    std::vector<float> tangents (angles.size());
    for (std::size_t start = 0; start < angles.size(); start += 100)
    {
        const int count = (int) std::min<std::size_t> (100, angles.size() - start);
        fastmath::detail::tangentsRoundedToFloat (angles.data() + start, tangents.data() + start, count);
    }
    for (std::size_t i = 0; i < angles.size(); ++i)
        ASSERT_TRUE (sameBits (tangents[i], (float) std::tan (angles[i]))) << angles[i];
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
