#include "engine/EffectChain.h"
#include "engine/DelayStage.h"
#include "engine/Dimension.h"
#include "engine/Ensemble.h"
#include "engine/GlassGlow.h"
#include "engine/QuorindEngine.h"
#include "engine/ReverbStage.h"

// Stub until the chain lands: the block passes unchanged.
void processQuorindEffects (QuorindEngine&, const EngineContext&, juce::AudioBuffer<float>&, float) noexcept {}

// Stub: the chorus and the reverb keep their settings.
void syncEffectChainFromSound (QuorindEngine&, const PresetData&) noexcept {}
