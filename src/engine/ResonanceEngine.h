#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

// The resonance engine: eleven layers of sympathetic sound driven by the voice's pitch,
// the macros and its envelopes, summed into the voice's resonanceOutput.

// Values fixed for one render call: the layer amounts and which layers run.
struct ResonanceCallSetup
{
    float amountA = 0.0f;
    float amountB = 0.0f;
    float amountC = 0.0f;
    bool layersOn[12] {}; // by layer number 1..11
};

ResonanceCallSetup prepareResonanceCall (const RenderCallContext& call) noexcept;

// Updates the voice's resonanceOutput and returns filteredWeight, the slow wobble of the
// filtered signal's level (not called under reducedQuality).
float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& controls,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept;
