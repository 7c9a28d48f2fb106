#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Ultra Saver's reverb: two cross-coupled one-pole filters in `states`, added to the dry
// signal. Stereo buffers only; returns the reverb's tail estimate.
float processLightReverb (std::array<float, 2>& states, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                          const EffectBlockControls& controls, float blockPeak) noexcept;
