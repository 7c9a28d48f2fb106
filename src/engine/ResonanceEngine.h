#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>

struct MorphWavetableBank;

// The resonance engine: eleven layers of sympathetic sound driven by the voice's pitch,
// the macros and its envelopes, summed into the voice's resonanceOutput.

// Values fixed for one render call: the layer amounts, which layers run and the terms of
// their formulas that only the sound and the macro frame decide.
struct ResonanceCallSetup
{
    float amountA = 0.0f;   // layer 2
    float amountB = 0.0f;   // layer 1
    float amountC = 0.0f;   // layer 3
    bool layersOn[12] {};   // by layer number 1..11

    bool advanceDrift = false;       // some running layer reads resonancePhases[0]
    bool advanceSlowNoise = false;   // some running layer reads resonanceStates[0]

    const MorphWavetableBank* bank = nullptr;
    double sampleRate = 44100.0;
    float layer2Ratio = 1.5f;        // layer 2's pitch in multiples of the note
    float driftRate = 0.0f;          // Hz of resonancePhases[0] before the voice's offset
    float weightDepth = 0.0f;        // wobble depth of filteredWeight, before internalMotion1
    float limiterDepth = 0.0f;       // soft limiter of the summed layers
    float outputCoefficient = 1.0f;  // 10 ms smoother of resonanceOutput

    // Partial weights 1/k^e (k = 1..10) for the tilt exponent of the unmodulated voice.
    float partialExponent = 1.0f;
    std::array<float, 11> partialWeights {};
};

ResonanceCallSetup prepareResonanceCall (const RenderCallContext& call) noexcept;

// Updates the voice's resonanceOutput and returns filteredWeight, the slow wobble of the
// filtered signal's level (not called under reducedQuality).
float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& controls,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept;
