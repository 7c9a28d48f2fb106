#pragma once

#include "engine/EffectChain.h"

// The delay: two modulated feedback lines in one of six characters, added to the dry
// signal, with a tail estimate for the next block's decision.
void processDelay (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                   const EffectBlockControls& controls, float blockPeak) noexcept;
