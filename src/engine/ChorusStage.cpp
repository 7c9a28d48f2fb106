/*
 * Runs the effect chain's chorus step once per block. The wet mix first glides towards its target;
 * band saturation then colours the buffer in place while a modulation effect is audible. The
 * framework chorus runs fully wet on a copy in the scratch buffer, and the copy is crossfaded back
 * into the buffer at the smoothed wet mix. prepare and syncFromSound set the chorus up, and reset
 * clears its state.
 */
#include "engine/ChorusStage.h"

#include "engine/BandSaturation.h"
#include "engine/EffectHelpers.h"
#include "engine/ModulationTarget.h"
#include "engine/PerformanceProfile.h"

using namespace quorind;

namespace
{
// One step per block towards the target, as far as the block's length of time goes.
void stepChorusWetMix (float& wetMix, float target, double sampleRate, int numSamples) noexcept
{
    wetMix += (target - wetMix) * followerStepOverBlock (onePoleCoefficient (24.0, sampleRate), numSamples);
    // Below 1e-6, and with no target above it, the mix snaps to exactly zero. The negated test
    // also treats a NaN target as off.
    if (wetMix < 0.000001f && ! (target > 0.000001f))
        wetMix = 0.0f;
}

bool modulationEffectAudible (float chorusWetMix, const EffectBlockControls& controls) noexcept
{
    return chorusWetMix > 0.001f || controls.ensembleWet > 0.0001f || controls.dimensionWet > 0.0001f
           || controls.glassWet > 0.0001f || controls.glowWet > 0.0001f;
}
} // namespace

void ChorusStage::prepare (double sampleRate, int maximumBlockSize)
{
    // The block size is kept at one sample or more, and the chorus always runs on two channels.
    chorus.prepare ({ sampleRate, (juce::uint32) std::max (1, maximumBlockSize), 2 });
    reset();
}

void ChorusStage::syncFromSound (const PresetData& sound) noexcept
{
    chorus.setRate (sound.chorusRate);
    chorus.setDepth (sound.chorusDepth);
    // The chorus stays fully wet because process blends the dry and wet signals itself.
    chorus.setMix (1.0f);
}

void ChorusStage::reset() noexcept
{
    chorus.reset();
    saturationBandStates.fill (0.0f);
}

bool ChorusStage::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                           juce::AudioBuffer<float>& scratch, const EffectBlockControls& controls,
                           float blockPeak) noexcept
{
    // The mix is stepped before the channel check, so it keeps following its target on a mono
    // output too.
    stepChorusWetMix (wetMix, controls.chorusWetTarget, context.sampleRate, buffer.getNumSamples());

    if (buffer.getNumChannels() < 2)
        return false;

    // Saturation can run here even when the chorus below is skipped and the call returns false.
    if (performanceProfile (context.performanceMode).modulationEffects && modulationEffectAudible (wetMix, controls))
        processBandSaturation (saturationBandStates, buffer, (float) context.sampleRate);

    const int numSamples = buffer.getNumSamples();

    // Nothing more runs if scratch is too small, the wet mix is near zero or the block is nearly
    // silent.
    if (scratch.getNumChannels() < 2 || scratch.getNumSamples() < numSamples || ! (wetMix > 0.001f)
        || ! (blockPeak > 0.00003f))
        return false;

    for (int channel = 0; channel < 2; ++channel)
        scratch.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    const auto& sound = context.sound;
    // The rate is clamped to 0.03..0.95; with a zero offset and a chorusRate of 0.4 it stays at
    // 0.4.
    chorus.setRate (clampValue (semitoneScale (12.0f * controls.offset (ModulationTarget::chorusRate)) * sound.chorusRate, 0.03f, 0.95f));
    // For a depth of 0.5, an offset of 0.2 and a chorusEffect of 1, this gives clamp01(0.57) +
    // 0.14 = 0.71.
    chorus.setDepth (clampValue (clamp01 (sound.chorusDepth + 0.35f * controls.offset (ModulationTarget::chorusDepth)) + 0.14f * controls.chorusEffect,
                                 0.05f, 0.95f));
    chorus.setCentreDelay (7.0f);
    chorus.setFeedback (0.06f);
    chorus.setMix (1.0f);

    juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, 0, (size_t) numSamples);
    chorus.process (juce::dsp::ProcessContextReplacing<float> (block));

    const float wet = wetMix;
    // A linear crossfade: with a wet mix of 0.3, each sample becomes 0.7 of the dry value plus 0.3
    // of the chorused one.
    for (int channel = 0; channel < 2; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        const float* chorused = scratch.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * (1.0f - wet) + chorused[i] * wet;
    }

    return true;
}
