#include "engine/Ensemble.h"
#include "engine/QuorindEngine.h"

// Stub until the stage lands: the block passes unchanged.
bool processEnsemble (QuorindEngine&, const EngineContext&, juce::AudioBuffer<float>&, const EffectBlockControls&) noexcept
{
    return false;
}
