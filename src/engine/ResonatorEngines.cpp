#include "engine/ResonatorEngines.h"

// Stub until the engines land: no noise filter, no air noise.
ResonatorCallSetup prepareResonatorCall (const RenderCallContext&) noexcept
{
    return {};
}

// Stub: oscillatorMix passes through engine 1 alone.
EngineOutputs renderResonatorEngines (QuorindVoice&, float oscillatorMix, const RenderCallContext&,
                                      const ResonatorCallSetup&, const VoiceModulation&) noexcept
{
    EngineOutputs outputs;
    outputs.output[0] = oscillatorMix;
    outputs.weight[0] = 1.0f;
    return outputs;
}

// Stub: silent.
NoiseOutputs renderVoiceNoise (QuorindVoice&, std::uint32_t&, std::array<float, 3>&, const RenderCallContext&,
                               const ResonatorCallSetup&) noexcept
{
    return {};
}
