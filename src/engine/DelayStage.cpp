#include "engine/DelayStage.h"
#include "engine/QuorindEngine.h"

// Stub until the stage lands: the block passes unchanged.
void processDelay (QuorindEngine&, const EngineContext&, juce::AudioBuffer<float>&, const EffectBlockControls&,
                   float) noexcept
{
}
