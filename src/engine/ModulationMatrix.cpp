#include "engine/ModulationMatrix.h"
#include "engine/QuorindEngine.h"

// Stub until the modulation stage lands: no routes.
ModulationCallState prepareModulationCall (const RenderCallContext&) noexcept
{
    return {};
}

// Stub: the LFOs stand still and give 0.
void advanceGlobalModulationAndLfos (QuorindEngine&, ModulationCallState&, const RenderCallContext&,
                                     SampleContext&) noexcept
{
}

// Stub: the random sources give 0.
void advanceRandomSources (QuorindEngine&, const ModulationCallState&, const RenderCallContext&,
                           SampleContext&) noexcept
{
}

// Stub: the walks stand still.
void stepVoiceRandomWalks (QuorindVoice&, const RenderCallContext&) noexcept {}

// Stub: no offsets.
VoiceModulation evaluateVoiceModulation (const QuorindVoice&, const ModulationCallState&, const RenderCallContext&,
                                         const SampleContext&) noexcept
{
    return {};
}

// Stub: no offsets.
NoteOnModulation evaluateNoteOnModulation (const QuorindEngine&, const EngineContext&, const MacroFrame&, int,
                                           float) noexcept
{
    return {};
}
