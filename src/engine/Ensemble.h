#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The ensemble: a four-tap modulated stereo delay following its rate, depth, spread and wet
// targets with its own per-sample smoothing. Stereo buffers only; returns whether it
// processed audio in this block. Once faded out after its run decision failed, it clears its
// lines and filters.
bool processEnsemble (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                      const EffectBlockControls& controls) noexcept;
