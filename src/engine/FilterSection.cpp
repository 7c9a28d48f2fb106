#include "engine/FilterSection.h"

// Stub until the filter section lands.
FilterCallSetup prepareFilterCall (const RenderCallContext&) noexcept
{
    return {};
}

// Stub.
FilterSampleSetup prepareFilterSample (const FilterCallSetup&, const RenderCallContext&, const SampleContext&) noexcept
{
    return {};
}

// Stub: the smoothed values and filter1 stay as they are.
void refreshFilterTargets (QuorindVoice&, const FilterCallSetup&, const FilterSampleSetup&, const VoiceControls&,
                           const RenderCallContext&, const SampleContext&) noexcept
{
}

// Stub: the plain sum.
float formPreFilterSum (const EngineOutputs& engines, float modelOutput, const NoiseOutputs& noise) noexcept
{
    return engines.weight[0] * engines.output[0] + engines.weight[1] * engines.output[1]
         + engines.weight[2] * engines.output[2] + modelOutput + noise.noiseSignal + noise.airNoise;
}

// Stub: the signal passes unfiltered.
float processFilterSection (QuorindVoice&, float preFilterSum, const FilterCallSetup&, const FilterSampleSetup&,
                            const VoiceControls&, const RenderCallContext&, const SampleContext&) noexcept
{
    return preFilterSum;
}

// Stub: passes its input on.
float processLegacyLadderSample (QuorindVoice&, float input, float, float, int, double) noexcept
{
    return input;
}
