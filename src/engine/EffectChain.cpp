#include "engine/EffectChain.h"

#include "engine/ChorusStage.h"
#include "engine/DelayStage.h"
#include "engine/Dimension.h"
#include "engine/EngineMath.h"
#include "engine/Ensemble.h"
#include "engine/GlassGlow.h"
#include "engine/QuorindEngine.h"
#include "engine/ReverbStage.h"

using namespace quorind;

namespace
{
// The saver modes cut the modulation effects' levels after every block; their lines,
// filters and settings stay as they are.
void clearSaverModeLevels (QuorindEngine& engine) noexcept
{
    engine.ensembleWetMix = 0.0f;
    engine.dimensionWetMix = 0.0f;
    silenceGlassGlow (engine);
}
} // namespace

void processQuorindEffects (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                            float blockPeak) noexcept
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return;

    auto controls = computeEffectBlockControls (engine, context, blockPeak);

    bool modulationEffectsProcessed = processChorusStage (engine, context, buffer, controls, blockPeak);

    if (buffer.getNumChannels() >= 2)
    {
        modulationEffectsProcessed |= processEnsemble (engine, context, buffer, controls);
        modulationEffectsProcessed |= processDimension (engine, context, buffer, controls);
        modulationEffectsProcessed |= processGlassGlow (engine, context, buffer, controls);
    }

    if (context.performanceMode >= performanceCpuSaver)
        clearSaverModeLevels (engine);

    decideReverbBlock (engine, context, buffer, controls);
    settleDelayActivity (engine, controls);

    // Nothing left to hear: the tail estimates keep their values.
    if (! modulationEffectsProcessed && ! delayWillProcess (controls) && ! reverbWillProcess (controls))
        return;

    processDelay (engine, context, buffer, controls, blockPeak);
    processReverb (engine, context, buffer, controls, blockPeak);
}

void syncEffectChainFromSound (QuorindEngine& engine, const PresetData& sound) noexcept
{
    engine.chorusProcessor.setRate (sound.chorusRate);
    engine.chorusProcessor.setDepth (sound.chorusDepth);
    engine.chorusProcessor.setMix (1.0f);

    engine.reverbParameters = makeReverbParameters (reverbCharacterFor (sound.reverbType), clamp01 (sound.reverbSize),
                                                    clamp01 (sound.reverbDamp));
    engine.reverbProcessor.setParameters (engine.reverbParameters);
}
