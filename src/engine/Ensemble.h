#pragma once

#include "engine/EffectControls.h"
#include "engine/ModulatedStereoDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The ensemble: a four-tap modulated stereo delay following its rate, depth, spread and wet
// targets with its own per-sample smoothing.
class Ensemble
{
public:
    // Sizes the lines for the rate and the largest block.
    void prepare (double sampleRate, int maximumBlockSize);

    // Write index, phases, filters, wet level back to the start; settings from the sound.
    void reset (const PresetData& sound) noexcept;

    // Empties the lines as well.
    void panic (const PresetData& sound) noexcept;

    // Empties the lines without freeing them; the stage skips itself until prepared again.
    void release (const PresetData& sound) noexcept;

    // Stereo buffers only; returns whether it processed audio in this block. Once faded out
    // after its run decision failed, it clears its lines and filters.
    bool process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                  const EffectBlockControls& controls) noexcept;

    ModulatedStereoDelay delay;
    std::array<float, 2> filterStates {};
    std::array<float, 3> settings { 0.11f, 0.58f, 0.72f }; // rate, depth, spread
    float wetMix = 0.0f;
};
