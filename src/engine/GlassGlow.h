#pragma once

#include "engine/EffectChain.h"

// Glass and glow: a high-band shimmer and a low-band warm saturation into one saturating output.
// Stereo buffers only; returns whether it processed audio in this block.
bool processGlassGlow (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
          const EffectBlockControls& controls) noexcept;
