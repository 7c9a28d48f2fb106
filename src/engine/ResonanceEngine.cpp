#include "engine/ResonanceEngine.h"
#include "engine/MorphWavetableBank.h"

// Stub until the engine lands: no layer runs.
ResonanceCallSetup prepareResonanceCall (const RenderCallContext&) noexcept
{
    return {};
}

// Stub: resonanceOutput stays, the filtered signal keeps its level.
float processResonanceEngine (QuorindVoice&, const ResonanceCallSetup&, const VoiceControls&, const VoiceModulation&,
                              const RenderCallContext&, const SampleContext&) noexcept
{
    return 1.0f;
}
