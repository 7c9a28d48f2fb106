#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The delay: two modulated feedback lines in one of six characters, added to the dry
// signal, with a tail estimate for the next block's decision. On a mono buffer it reads
// the one channel as both inputs and writes only that channel.
void processDelay (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                   const EffectBlockControls& controls, float blockPeak) noexcept;

// Clears the lines at once when the delay stops running, then remembers whether it runs.
void settleDelayActivity (QuorindEngine& engine, const EffectBlockControls& controls) noexcept;

// Whether the delay stage will process audio in this block.
bool delayWillProcess (const EffectBlockControls& controls) noexcept;
