#include "engine/BandSaturation.h"

#include "engine/EffectHelpers.h"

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

    for (int channel = 0; channel < 2; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float low = states[(size_t) channel];
        float mid = states[(size_t) channel + 2];

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            low += (x - low) * lowCoefficient;
            const float h = x - low;
            mid += (h - mid) * midCoefficient;
            const float high = h - mid;
            samples[i] = 0.66f * x
                         + 0.34f * (0.98f * floatTanh (1.12f * low) + 0.96f * floatTanh (1.34f * mid)
                                    + 0.84f * floatTanh (1.54f * high));
        }

        states[(size_t) channel] = low;
        states[(size_t) channel + 2] = mid;
    }

    flushInaudibleStates (states);
}
