/*
 * Checks that processBandSaturation, run on a two-channel buffer in blocks of uneven length,
 * produces exactly the bits of a plain per-sample reference and leaves the same filter state
 * behind. The reference splits each sample into low, mid and high bands with two one-pole filters,
 * saturates each band through floatTanh and blends the result with the dry input. Both paths carry
 * a four-float state array from block to block, and everything is repeated with the wide kernels
 * off and on.
 */
#include "engine/BandSaturation.h"
#include "engine/EngineMath.h"
#include "engine/WideKernels.h"
#include "support/KernelChoiceGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;

// The stage one sample at a time, with the scalar tanh: what the batched form must match
// bit for bit.
void saturateSampleBySample (std::array<float, 4>& states, std::vector<float> (&channels)[2])
{
    // At 48 kHz, 2100 / 48000 = 0.04375 and 160 / 48000 ≈ 0.00333; both lie inside their bounds,
    // so the clamps pass the values through unchanged.
    const float midCoefficient = quorind::clampValue (2100.0f / sampleRate, 0.003f, 0.16f);
    const float lowCoefficient = quorind::clampValue (160.0f / sampleRate, 0.0012f, 0.045f);
    for (int channel = 0; channel < 2; ++channel)
    {
        // State layout: index c holds channel c's low filter and index c + 2 holds its mid filter.
        float low = states[(size_t) channel];
        float mid = states[(size_t) channel + 2];
        for (float& sample : channels[channel])
        {
            const float x = sample;
            low += (x - low) * lowCoefficient;
            const float h = x - low;
            mid += (h - mid) * midCoefficient;
            // Low, mid and high always sum back to x, because each band is whatever the filter
            // before it left over.
            const float high = h - mid;
            sample = 0.66f * x
                   + 0.34f * (0.98f * quorind::floatTanh (1.12f * low) + 0.96f * quorind::floatTanh (1.34f * mid)
                              + 0.84f * quorind::floatTanh (1.54f * high));
        }
        states[(size_t) channel] = low;
        states[(size_t) channel + 2] = mid;
    }
}

// Peaks reach 3.5, enough to drive every band deep into the tanh curve; the frequencies are in
// radians per sample.
std::vector<float> loudSignal (int length, float frequency)
{
    std::vector<float> signal ((size_t) length);
    for (int i = 0; i < length; ++i)
        signal[(size_t) i] = 3.0f * std::sin (frequency * (float) i) + 0.5f * std::sin (0.91f * (float) i);
    return signal;
}
} // namespace

// Blocks of lengths that end inside the stage's internal runs, carried across calls,
// under both kernel forms: every sample the bits of the sample-by-sample stage.
TEST (BandSaturationTest, BlocksOfAnyLengthMatchTheSampleBySampleStageBitForBit)
{
    KernelChoiceGuard guard;
    for (const bool wide : { false, true })
    {
        quorind::fastmath::chooseWideKernels (wide);
        // Both state arrays start at zero and are kept across all block lengths, so each call
        // begins from the state the previous block left.
        std::array<float, 4> states {}, referenceStates {};

        for (const int length : { 1, 63, 150, 64, 7 })
        {
            std::vector<float> reference[2] { loudSignal (length, 0.013f), loudSignal (length, 0.029f) };
            juce::AudioBuffer<float> buffer (2, length);
            for (int channel = 0; channel < 2; ++channel)
                std::memcpy (buffer.getWritePointer (channel), reference[channel].data(), sizeof (float) * (size_t) length);

            processBandSaturation (states, buffer, sampleRate);
            saturateSampleBySample (referenceStates, reference);

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (channel), reference[channel].data(),
                                           sizeof (float) * (size_t) length))
                    << "wide " << wide << ", block of " << length << ", channel " << channel;
            // The filter state is compared bit for bit as well, so a mismatch shows up in the
            // block that causes it and not only in later output.
            EXPECT_EQ (0, std::memcmp (states.data(), referenceStates.data(), sizeof states))
                << "wide " << wide << ", block of " << length;
        }
    }
}
