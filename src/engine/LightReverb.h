#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Ultra Saver's reverb: two cross-coupled one-pole filters in reverbToneStates, added to the
// dry signal. Stereo buffers only; updates the reverb tail estimate.
void processLightReverb (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                         const EffectBlockControls& controls, float blockPeak) noexcept;
