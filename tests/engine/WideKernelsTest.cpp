/*
 * Checks that the AVX2 wide kernels in fastmath give bit-identical results to the baseline
 * kernels. The fixture skips when wideKernelsAvailable is false and holds a KernelChoiceGuard for
 * each test. Each test switches paths with chooseWideKernels, runs the same inputs on both and
 * compares raw bits. floatSweep supplies inputs across the float range plus special values.
 * runOnPath feeds them in slices of varying length so both the vector bodies and their tails are
 * exercised, and expectPathsAgree reports up to five mismatches. A whole-processor render per
 * performance mode finishes the file, comparing both paths' output byte for byte.
 */
#include "OfflineHost.h"
#include "engine/FastMath.h"
#include "engine/WideKernels.h"
#include "processor/PluginProcessor.h"
#include "support/KernelChoiceGuard.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace fastmath = quorind::fastmath;

namespace
{
// memcpy copies the bit pattern into a float, the defined way to reinterpret bits in C++.
float floatOfBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// Every stride-th float bit pattern of one sign from 0 to its upper bound, then the values
// that the kernels treat apart.
std::vector<float> floatSweep (std::uint32_t upperBits, std::uint32_t stride)
{
    std::vector<float> values;
    // The counter is 64-bit, so bits + stride cannot wrap past 0xFFFFFFFF and loop forever when
    // upperBits is near the top. Each pattern is pushed with both signs.
    for (std::uint64_t bits = 0; bits <= upperBits; bits += stride)
        for (float sign : { 1.0f, -1.0f })
            values.push_back (sign * floatOfBits ((std::uint32_t) bits));
    // 1e-40 is subnormal, and 9.1 comes with its float neighbours just below and just above it.
    for (float special : { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 9.1f, -9.1f, std::nextafter (9.1f, 0.0f),
                           std::nextafter (9.1f, 10.0f), 1.0e30f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        values.push_back (special);
    return values;
}

// Runs kernel over the values on one path, in slices of every length from 1 to 9 and then
// long ones, so that the four-wide loops' remainders and whole vectors both meet every value.
template <typename In, typename Kernel>
std::vector<float> runOnPath (bool wide, const std::vector<In>& inputs, Kernel kernel)
{
    // Sets the global path before running; the returned choice is not used here.
    fastmath::chooseWideKernels (wide);
    std::vector<float> out (inputs.size());
    std::size_t start = 0;
    // Slice lengths run 1, 2, …, 9, which covers the first 45 values, and then stay at 1021. Once
    // slice is 9 it becomes 1021, and 1021 is not below 9, so it stays.
    for (int slice = 1; start < inputs.size(); slice = slice < 9 ? slice + 1 : 1021)
    {
        // The last slice is cut to whatever remains.
        const int count = (int) std::min<std::size_t> ((std::size_t) slice, inputs.size() - start);
        kernel (inputs.data() + start, out.data() + start, count);
        start += (std::size_t) count;
    }
    return out;
}

template <typename In, typename Kernel>
void expectPathsAgree (const char* name, const std::vector<In>& inputs, Kernel kernel)
{
    // The baseline runs first, then the wide path, over the same inputs. Outputs are compared
    // bitwise, so signed zeros and NaN bits must match too.
    const auto baseline = runOnPath (false, inputs, kernel);
    const auto wide = runOnPath (true, inputs, kernel);
    ASSERT_EQ (baseline.size(), wide.size());

    // Stops after five mismatches to keep failure output short.
    int mismatches = 0;
    for (std::size_t i = 0; i < inputs.size() && mismatches < 5; ++i)
        if (std::memcmp (&baseline[i], &wide[i], sizeof (float)) != 0)
        {
            ++mismatches;
            ADD_FAILURE() << name << " of " << (double) inputs[i] << ": baseline " << baseline[i] << ", wide " << wide[i];
        }
}

class WideKernelsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Skips, rather than fails, when the wide kernels are unavailable.
        if (! fastmath::wideKernelsAvailable())
            GTEST_SKIP() << "this processor has no AVX2";
    }

    KernelChoiceGuard guard;
};

TEST_F (WideKernelsTest, TheChoiceCanBeForcedBothWays)
{
    // The return value is the choice now in force. Availability was already checked in SetUp, so
    // forcing true must succeed.
    EXPECT_FALSE (fastmath::chooseWideKernels (false));
    EXPECT_FALSE (fastmath::wideKernelsChosen());
    EXPECT_TRUE (fastmath::chooseWideKernels (true));
    EXPECT_TRUE (fastmath::wideKernelsChosen());
}

TEST_F (WideKernelsTest, SinesAndCosinesMatchTheBaselineBitForBit)
{
    // Angles up to 2^20 (bits 0x49800000), the kernels' range; doubles between the floats.
    std::vector<float> angles;
    std::vector<double> doubleAngles;
    // Stride 509 through bit patterns up to 2^20, keeping only magnitudes within 2^20. This drops
    // 1e30 and the infinities, and NaN fails the comparison, so it drops too.
    for (float x : floatSweep (0x49800000u, 509))
        if (std::fabs (x) <= 1048576.0f)
        {
            angles.push_back (x);
            // Scaling by 1 + 2^-40 moves each double slightly off its float, so the double
            // overload sees values that are not exactly floats.
            doubleAngles.push_back ((double) x * (1.0 + 0x1p-40));
        }

    expectPathsAgree ("sine", angles, [] (const float* in, float* out, int n) { fastmath::sines (in, out, n); });
    expectPathsAgree ("cosine", angles, [] (const float* in, float* out, int n) { fastmath::cosines (in, out, n); });
    expectPathsAgree ("sine of double", doubleAngles,
                      [] (const double* in, float* out, int n) { fastmath::sines (in, out, n); });
}

TEST_F (WideKernelsTest, SinesAndCosinesOfDoublesRoundTheAngleToFloatOnBothPaths)
{
    // Angles between floats: a form that skipped the rounding to float would differ.
    std::vector<double> angles;
    for (float x : floatSweep (0x49800000u, 1021))
        if (std::fabs (x) <= 1048576.0f)
            angles.push_back ((double) x * (1.0 + 0x1p-30));

    for (bool wide : { false, true })
    {
        fastmath::chooseWideKernels (wide);
        std::vector<float> sines (angles.size()), cosines (angles.size());
        // Slice lengths cycle 1..9 via slice % 9 + 1, so each call length meets many starting
        // offsets.
        for (std::size_t start = 0, slice = 1; start < angles.size(); start += slice, slice = slice % 9 + 1)
        {
            const int count = (int) std::min (slice, angles.size() - start);
            fastmath::sinesAndCosines (angles.data() + start, sines.data() + start, cosines.data() + start, count);
        }

        for (std::size_t i = 0; i < angles.size(); ++i)
        {
            float sine, cosine;
            // The reference is the scalar sineAndCosine of the angle rounded to float; bit
            // equality shows the batch form rounds as well.
            fastmath::sineAndCosine ((float) angles[i], sine, cosine);
            ASSERT_EQ (std::memcmp (&sine, &sines[i], sizeof (float)), 0) << "sine of " << angles[i] << (wide ? ", wide" : "");
            ASSERT_EQ (std::memcmp (&cosine, &cosines[i], sizeof (float)), 0) << "cosine of " << angles[i] << (wide ? ", wide" : "");
        }
    }
}

TEST_F (WideKernelsTest, RowsGoToColumnsAndBackOnBothPaths)
{
    // Every row count and length up to 16: whole four-by-four blocks and every remainder.
    for (const bool wide : { false, true })
    for (int numRows = 1; numRows <= 16; ++numRows)
    for (int count = 1; count <= 16; ++count)
    {
        fastmath::chooseWideKernels (wide);
        // Rows are 16 long and hold 100·r + i, so each entry encodes its row and index.
        std::vector<std::vector<double>> rows ((size_t) numRows, std::vector<double> (16));
        std::vector<double*> rowPointers;
        for (int r = 0; r < numRows; ++r)
        {
            for (int i = 0; i < 16; ++i)
                rows[(size_t) r][(size_t) i] = 100.0 * r + i;
            rowPointers.push_back (rows[(size_t) r].data());
        }

        // Columns are prefilled with -1, which no real entry equals, so a missed write would show.
        std::vector<double> columns ((size_t) (numRows * count), -1.0);
        // Entry i of row r lands at i × numRows + r, so the rows are interleaved.
        fastmath::rowsToColumns (rowPointers.data(), numRows, count, columns.data());
        for (int r = 0; r < numRows; ++r)
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (columns[(size_t) (i * numRows + r)], 100.0 * r + i)
                    << numRows << " rows of " << count << (wide ? ", wide" : "");

        // Values are negated before writing back. Only the first count entries of each row may
        // change; the rest must keep their positive values.
        for (auto& x : columns)
            x = -x;
        fastmath::columnsToRows (columns.data(), numRows, count, rowPointers.data());
        for (int r = 0; r < numRows; ++r)
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ (rows[(size_t) r][(size_t) i], (i < count ? -1.0 : 1.0) * (100.0 * r + i))
                    << numRows << " rows of " << count << ", value " << i << " of row " << r << (wide ? ", wide" : "");
    }
}

TEST_F (WideKernelsTest, HyperbolicTangentsMatchTheBaselineBitForBit)
{
    // Every float up to infinity (0x7F800000) at a small stride, NaN and the limits.
    const auto values = floatSweep (0x7F800000u, 131);
    // Adapts an in-place kernel to the in/out form runOnPath expects, by copying the input to the
    // output before running it.
    const auto inPlace = [] (auto kernel) {
        return [kernel] (const float* in, float* out, int n) {
            std::memcpy (out, in, (std::size_t) n * sizeof (float));
            kernel (out, n);
        };
    };

    expectPathsAgree ("hyperbolicTangents", values, inPlace ([] (float* v, int n) { fastmath::hyperbolicTangents (v, n); }));
    expectPathsAgree ("hyperbolicTangentPairs", values,
                      inPlace ([] (float* v, int n) { fastmath::hyperbolicTangentPairs (v, n); }));

    // And both against the scalar kernel, so the baseline forms cannot drift together.
    fastmath::chooseWideKernels (true);
    std::vector<float> wide (values);
    // One call over the whole sweep on the wide path; every result must match the scalar
    // hyperbolicTangent.
    fastmath::hyperbolicTangentPairs (wide.data(), (int) wide.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float scalar = fastmath::hyperbolicTangent (values[i]);
        ASSERT_EQ (std::memcmp (&scalar, &wide[i], sizeof (float)), 0) << "tanh of " << values[i];
    }

    // Short calls as the physical model makes them, so every kind of tail after the
    // quads runs: negative, large and NaN values among them.
    const float mixed[] { -0.3f, 2.5f, -9.5f, 0.0f, -0.0f, 1.0e-8f, std::numeric_limits<float>::quiet_NaN(),
                          7.0f, -1.25f, 0.75f, -4.0f };
    // Counts run 1 to 11, each a prefix of mixed, so every tail length after whole groups of four
    // is exercised.
    for (int count = 1; count <= (int) std::size (mixed); ++count)
    {
        std::vector<float> batch (mixed, mixed + count);
        fastmath::hyperbolicTangentPairs (batch.data(), count);
        for (int i = 0; i < count; ++i)
        {
            const float scalar = fastmath::hyperbolicTangent (mixed[i]);
            ASSERT_EQ (std::memcmp (&scalar, &batch[(size_t) i], sizeof (float)), 0)
                << "tanh of " << mixed[i] << " in a call of " << count;
        }
    }
}

// A whole render through the processor: the same 16 keys struck, released and struck
// again in every performance mode, once on each path.
std::vector<float> renderScene (int mode)
{
    // A fresh host per call, so no state carries from one path to the other; 128-sample blocks at
    // 48 kHz.
    OfflineHost::Options options;
    options.sampleRate = 48000.0;
    options.blockSize = 128;
    OfflineHost host (options);
    auto* performanceMode = host.getQuorindProcessor().parameterState.getParameter ("performanceMode");
    // The mode goes through the parameter's own conversion to its 0-to-1 range.
    performanceMode->setValueNotifyingHost (performanceMode->convertTo0to1 ((float) mode));

    constexpr int keys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };
    juce::MidiMessageSequence events;
    for (int k = 0; k < 16; ++k)
    {
        // Key k strikes at 0.01·k s with velocity 60 + 4k (60 to 120) and releases at 0.6 + 0.01·k
        // s. All 16 keys strike again together at 0.8 s with velocity 100.
        events.addEvent (juce::MidiMessage::noteOn (1, keys[k], (juce::uint8) (60 + 4 * k)), 0.01 * k);
        events.addEvent (juce::MidiMessage::noteOff (1, keys[k]), 0.6 + 0.01 * k);
        events.addEvent (juce::MidiMessage::noteOn (1, keys[k], (juce::uint8) 100), 0.8);
    }

    const auto audio = host.render (events, 60000);
    std::vector<float> out;
    // Channels are concatenated one after another into a flat vector, so a single memcmp covers
    // everything.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        out.insert (out.end(), audio.getReadPointer (channel), audio.getReadPointer (channel) + audio.getNumSamples());
    return out;
}

TEST_F (WideKernelsTest, AWholeRenderIsTheSameOnBothPaths)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        // The path is set before each render, with the baseline first.
        fastmath::chooseWideKernels (false);
        const auto baseline = renderScene (mode);
        fastmath::chooseWideKernels (true);
        const auto wide = renderScene (mode);

        ASSERT_EQ (baseline.size(), wide.size());
        float peak = 0.0f;
        for (float x : baseline)
            peak = std::max (peak, std::fabs (x));
        // Equality of two silent renders would prove nothing, so the peak must exceed 0.01.
        EXPECT_GT (peak, 0.01f) << "mode " << mode << " rendered silence";
        // memcmp over every sample demands bit identity, not closeness.
        EXPECT_EQ (std::memcmp (baseline.data(), wide.data(), baseline.size() * sizeof (float)), 0) << "mode " << mode;
    }
}
} // namespace
