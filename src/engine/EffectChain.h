#pragma once

#include "engine/RenderContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class QuorindEngine;

// The control values of one block that every effect stage follows: the effect
// modulation offsets, the effective amounts, the run decisions and the targets.
struct EffectBlockControls
{
    std::array<float, 30> offsets {}; // targets 97..126
    bool signalPresent = false;       // block peak above 0.00003

    float chorusEffect = 0.0f, ensembleEffect = 0.0f, dimensionEffect = 0.0f, reverbSend = 0.0f;
    bool chorusRuns = false, ensembleRuns = false, dimensionRuns = false, delayRuns = false;
    bool glassGlowActive = false, glassGlowDecaying = false;

    float chorusWetTarget = 0.0f;
    float ensembleWet = 0.0f, ensembleRate = 0.0f, ensembleDepth = 0.0f, ensembleSpread = 0.0f;
    bool ensembleIdle = true;
    float dimensionWet = 0.0f, dimensionRate = 0.0f, dimensionDepth = 0.0f, dimensionSpread = 0.0f,
          dimensionTone = 0.0f;
    bool dimensionIdle = true;
    float glassAmount = 0.0f, glassColour = 0.0f, glassMotion = 0.0f, glassWet = 0.0f;
    float glowAmount = 0.0f, glowWarmth = 0.0f, glowBloom = 0.0f, glowWet = 0.0f;
    float delayMix = 0.0f;
};

// The effect chain, once per block over the whole rendered buffer, in place: effect
// modulation, band saturation and chorus, ensemble, dimension, glass and glow, delay,
// reverb. blockPeak is the block's largest magnitude (0 when nothing was rendered).
void processQuorindEffects (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                            float blockPeak) noexcept;

// The sound push's share of the effects: chorus rate and depth, reverb parameters.
void syncEffectChainFromSound (QuorindEngine& engine, const PresetData& sound) noexcept;
