#include "engine/QuorindEngine.h"

#include "engine/EffectControls.h"
#include "engine/PerformanceProfile.h"

using namespace quorind;

void QuorindEngine::processEffects (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                                    float blockPeak) noexcept
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return;

    auto controls = computeEffectBlockControls (*this, context, blockPeak);

    bool modulationEffectsProcessed = chorusStage.process (context, buffer, effectScratchBuffer, controls, blockPeak);

    if (buffer.getNumChannels() >= 2)
    {
        modulationEffectsProcessed |= ensemble.process (context, buffer, controls);
        modulationEffectsProcessed |= dimension.process (context, buffer, controls);
        modulationEffectsProcessed |= glassGlow.process (context, buffer, controls, textureNoiseState);
    }

    // The saver modes cut the modulation effects' levels after every block; their lines,
    // filters and settings stay as they are.
    if (! performanceProfile (context.performanceMode).modulationEffects)
    {
        ensemble.wetMix = 0.0f;
        dimension.wetMix = 0.0f;
        glassGlow.silence();
    }

    reverb.decideBlock (context, buffer, effectScratchBuffer, controls);
    delay.settleActivity (controls);

    // Nothing left to hear: the tail estimates keep their values.
    if (! modulationEffectsProcessed && ! DelayStage::willProcess (controls) && ! ReverbStage::willProcess (controls))
        return;

    delay.process (context, buffer, controls, blockPeak);
    reverb.process (context, buffer, effectScratchBuffer, controls, blockPeak);
}
