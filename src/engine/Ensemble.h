#pragma once

#include "engine/EffectChain.h"

// The ensemble: a four-tap modulated stereo delay following its rate, depth, spread and wet targets.
// Stereo buffers only; returns whether it processed audio in this block.
bool processEnsemble (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
          const EffectBlockControls& controls) noexcept;
