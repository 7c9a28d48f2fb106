#include "engine/GlassGlow.h"
#include "engine/QuorindEngine.h"

// Stub until the stage lands: the block passes unchanged.
bool processGlassGlow (QuorindEngine&, const EngineContext&, juce::AudioBuffer<float>&, const EffectBlockControls&) noexcept
{
    return false;
}
