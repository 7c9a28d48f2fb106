#pragma once

#include "engine/EffectControls.h"
#include "engine/RenderContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

class QuorindEngine;

// The effect chain, once per block over the whole rendered buffer, in place: effect
// modulation, band saturation and chorus, ensemble, dimension, glass and glow, delay,
// reverb. blockPeak is the block's largest magnitude (0 when nothing was rendered). Only
// channels 0 and 1 are touched; a mono buffer passes through every stage but the delay.
void processQuorindEffects (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                            float blockPeak) noexcept;

// The sound push's share of the effects: chorus rate and depth, reverb parameters.
void syncEffectChainFromSound (QuorindEngine& engine, const PresetData& sound) noexcept;
