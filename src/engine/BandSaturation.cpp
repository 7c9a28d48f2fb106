#include "engine/BandSaturation.h"

#include "engine/EffectHelpers.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

void processBandSaturation (std::array<float, 4>& states, juce::AudioBuffer<float>& buffer, float sampleRate) noexcept
{
    // A block still marked clear holds +0 throughout: with silent filters every band and
    // every saturation gives +0, so running would write the same zeros.
    if (buffer.hasBeenCleared() && allPositiveZero (states))
        return;

    const float midCoefficient = clampValue (2100.0f / sampleRate, 0.003f, 0.16f);
    const float lowCoefficient = clampValue (160.0f / sampleRate, 0.0012f, 0.045f);
    const int numSamples = buffer.getNumSamples();

    // The band filters run sample by sample; the saturations of a run of samples then
    // share one tanh loop, which goes four-wide on AVX2.
    constexpr int runLength = 64;
    float driven[3 * runLength];

    for (int channel = 0; channel < 2; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float low = states[(size_t) channel];
        float mid = states[(size_t) channel + 2];

        for (int start = 0; start < numSamples; start += runLength)
        {
            const int count = std::min (runLength, numSamples - start);
            float* run = samples + start;
            float* drivenLow = driven;
            float* drivenMid = driven + count;
            float* drivenHigh = driven + 2 * count;

            for (int i = 0; i < count; ++i)
            {
                const float x = run[i];
                low += (x - low) * lowCoefficient;
                const float h = x - low;
                mid += (h - mid) * midCoefficient;
                const float high = h - mid;
                drivenLow[i] = 1.12f * low;
                drivenMid[i] = 1.34f * mid;
                drivenHigh[i] = 1.54f * high;
            }

            fastmath::hyperbolicTangents (driven, 3 * count);

            for (int i = 0; i < count; ++i)
                run[i] = 0.66f * run[i] + 0.34f * (0.98f * drivenLow[i] + 0.96f * drivenMid[i] + 0.84f * drivenHigh[i]);
        }

        states[(size_t) channel] = low;
        states[(size_t) channel + 2] = mid;
    }

    flushInaudibleStates (states);
}
