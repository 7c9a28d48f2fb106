#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>
#include <cstdint>

// The three resonator engines (RES1..RES3) between the core oscillators and the model,
// and the voice noise with its optional air noise.

// Values fixed for one render call.
struct ResonatorCallSetup
{
    float noiseFilterCoefficient = 1.0f;
    bool airNoiseEnabled = false;
    float airNoiseLevel = 0.0f;
};

ResonatorCallSetup prepareResonatorCall (const RenderCallContext& call) noexcept;

struct EngineOutputs
{
    std::array<float, 3> output {};  // engineOutput1..3
    std::array<float, 3> weight {};  // engineWeight1..3
};

// engineOutput1..3 with their normalised weights, from oscillatorMix and the voice's
// table, modal and sine sources.
EngineOutputs renderResonatorEngines (QuorindVoice& voice, float oscillatorMix, const RenderCallContext& call,
                                      const ResonatorCallSetup& setup, const VoiceModulation& modulation) noexcept;

struct NoiseOutputs
{
    float noiseSignal = 0.0f;
    float airNoise = 0.0f;
};

// White and pink voice noise through the voice's one-pole, then air noise when the call
// enables it; both draw from the generator that all voices share, in slot order.
NoiseOutputs renderVoiceNoise (QuorindVoice& voice, std::uint32_t& sharedNoiseState,
                               std::array<float, 3>& pinkNoiseStates, const RenderCallContext& call,
                               const ResonatorCallSetup& setup) noexcept;
