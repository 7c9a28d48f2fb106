#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Glass and glow: a high-band shimmer and a low-band warm saturation mixed into one
// saturating output. Stereo buffers only; returns whether it processed audio in this
// block. Once both levels and both targets are silent it resets its filters and phases.
bool processGlassGlow (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                       const EffectBlockControls& controls) noexcept;

// Levels, filters and shimmer phases back to silence (the saver modes' clear and the
// stage's own reset); the smoothed settings are kept.
void silenceGlassGlow (QuorindEngine& engine) noexcept;
