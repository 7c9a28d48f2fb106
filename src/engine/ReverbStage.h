#pragma once

#include "engine/EffectChain.h"

// The reverb: pre-delay stage and the framework reverb in Full and Optimal, the framework
// reverb alone in CPU Saver, the light cross-coupled reverb in Ultra Saver.
void processReverb (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                    const EffectBlockControls& controls, float blockPeak) noexcept;
