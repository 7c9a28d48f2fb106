#include "engine/ReverbStage.h"
#include "engine/QuorindEngine.h"

// Stub until the stage lands: the block passes unchanged.
void processReverb (QuorindEngine&, const EngineContext&, juce::AudioBuffer<float>&, const EffectBlockControls&,
                    float) noexcept
{
}
