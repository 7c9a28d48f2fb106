#pragma once

#include "engine/EffectChain.h"

// The dimension: a four-tap modulated delay, band-limited and widened into the sides.
// Stereo buffers only; returns whether it processed audio in this block.
bool processDimension (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
          const EffectBlockControls& controls) noexcept;
