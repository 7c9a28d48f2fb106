#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// The chorus step of the chain: the once-per-block wet-mix step (every layout), the band
// saturation pre-stage (Full and Optimal, stereo, while a modulation effect is audible) and
// the framework chorus blended in at the smoothed wet mix. The chorus works in the engine's
// two-channel scratch buffer, which the reverb shares.
class ChorusStage
{
public:
    // The chorus always processes two channels, also on a mono output.
    void prepare (double sampleRate, int maximumBlockSize);

    // The sound's rate and depth into the framework chorus.
    void syncFromSound (const PresetData& sound) noexcept;

    // The framework chorus and the band saturation's filters back to silence; the wet mix
    // keeps following its target. Preparation, release and panic all end here.
    void reset() noexcept;

    // Returns whether the chorus proper processed audio.
    bool process (const EngineContext& context, juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& scratch,
                  const EffectBlockControls& controls, float blockPeak) noexcept;

    juce::dsp::Chorus<float> chorus;
    float wetMix = 0.0f;
    std::array<float, 4> saturationBandStates {};
};
