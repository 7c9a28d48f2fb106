#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The dimension: a four-tap modulated delay, band-limited and widened into the sides,
// following its targets with its own per-sample smoothing. Stereo buffers only; returns
// whether it processed audio in this block. Once faded out after its run decision failed,
// it clears its lines and filters.
bool processDimension (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                       const EffectBlockControls& controls) noexcept;
