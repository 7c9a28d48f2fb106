/*
 * Adds a light cross-fed reverb to a stereo buffer in place and reports how loud its tail is.
 * processLightReverb runs two one-pole low-passes, each fed by the other channel's input and a
 * scaled copy of the other's state, keeps their states across calls in `states`, and adds the
 * scaled result to the dry signal.
 */
#include "engine/LightReverb.h"

#include "engine/EffectHelpers.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

float processLightReverb (std::array<float, 2>& states, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                          const EffectBlockControls& controls, float blockPeak) noexcept
{
    const auto& sound = context.sound;
    // The wet level is capped at 0.28, and the mix is held to 0.25..1 so any send gives some
    // reverb.
    const float wet = std::min (0.28f, controls.reverbSend * clampValue (sound.reverbMix, 0.25f, 1.0f));
    const float c = onePoleCoefficient (std::max (900.0f + 4200.0f * sound.reverbDamp, 1.0f), context.sampleRate);
    // Cross feedback runs 0.68..0.86 and output gain 0.16..0.38 as size goes 0..1.
    const float g = 0.68f + 0.18f * sound.reverbSize;
    const float gain = 0.16f + 0.22f * sound.reverbSize;

    float sL = states[0];
    float sR = states[1];
    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    const int numSamples = buffer.getNumSamples();
    float largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = outL[i];
        const float xR = outR[i];

        // Each side is fed by the other.
        const float nextL = sL + c * (g * sR + xR - sL);
        const float nextR = sR + c * (g * sL + xL - sR);
        sL = nextL;
        sR = nextR;

        const float yL = (sL - 0.18f * xL) * gain;
        const float yR = (sR - 0.18f * xR) * gain;
        outL[i] = xL + wet * yL;
        outR[i] = xR + wet * yR;
        largest = std::max (largest, std::max (std::abs (yL), std::abs (yR)));
    }

    states = { sL, sR };
    // The tail estimate is the larger of wet times the block's biggest reverb sample and, while
    // signal is present, wet times the input peak, clamped to 0..1.
    return clamp01 (std::max (wet * largest, controls.signalPresent ? wet * blockPeak : 0.0f));
}
