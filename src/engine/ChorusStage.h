#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The chorus step of the chain: the once-per-block wet-mix step (every layout), the band
// saturation pre-stage (Full and Optimal, stereo, while a modulation effect is audible) and
// the framework chorus blended in at the smoothed wet mix. Returns whether the chorus
// proper processed audio.
bool processChorusStage (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                         const EffectBlockControls& controls, float blockPeak) noexcept;
