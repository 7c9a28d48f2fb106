#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

// One reverb character: the ranges that reverb size and damping sweep, the framework
// reverb's width, and what the full reverb adds around it.
struct ReverbCharacter
{
    const char* name;
    float roomLow, roomHigh, dampLow, dampHigh, width;
    float wetScale;
    float preDelayMs, preDelaySwingMs, swingRateHz;
    float highPassHz, lowPassHz;
};

const ReverbCharacter& reverbCharacterFor (int reverbType) noexcept;

// The framework reverb's parameters for a character at a size and damping amount (0..1).
juce::Reverb::Parameters makeReverbParameters (const ReverbCharacter& character, float size, float damping) noexcept;

// The reverb's decisions of the block (input, full-reverb wet, light reverb), then the
// clear of a reverb that stopped being active. Runs after the modulation effects.
void decideReverbBlock (QuorindEngine& engine, const EngineContext& context, const juce::AudioBuffer<float>& buffer,
                        EffectBlockControls& controls) noexcept;

// Whether a reverb will process audio in this block.
bool reverbWillProcess (const EffectBlockControls& controls) noexcept;

// The reverb: pre-delay stage and the framework reverb in Full and Optimal, the framework
// reverb alone in CPU Saver, the light cross-coupled reverb in Ultra Saver; keeps the tail
// estimate that holds the reverb alive after the input stops.
void processReverb (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                    const EffectBlockControls& controls, float blockPeak) noexcept;
