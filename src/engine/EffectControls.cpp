/*
 * Computes the block's EffectBlockControls from the sound, the performance profile and the wet and
 * tail levels the engine's stages left after the previous block, without changing the engine.
 * Modulation offsets come first, and each amount and target adds a scaled offset to its sound
 * value. Amounts feed the run decisions, which choose which targets are filled; unfilled targets
 * stay 0. In saver profiles the offsets and the chorus, ensemble and dimension amounts stay 0, so
 * these cannot run, the delay never runs and glass and glow can only decay.
 */
#include "engine/EffectControls.h"

#include "engine/EffectHelpers.h"
#include "engine/EffectModulation.h"
#include "engine/PerformanceProfile.h"
#include "engine/ModulationTarget.h"
#include "engine/QuorindEngine.h"

#include <algorithm>

using namespace quorind;

namespace
{
// Block peaks above this count as a signal; a delay tail above it keeps the delay running.
constexpr float signalThreshold = 0.00003f;
// Amount an effect needs before it may run.
constexpr float effectThreshold = 0.01f;
// Wet level that keeps an effect running after its signal stops.
constexpr float audibleWet = 0.0008f;
// Wet level below which a stopped effect is idle and its settings are skipped.
constexpr float silentWet = 0.0001f;
} // namespace

EffectBlockControls computeEffectBlockControls (const QuorindEngine& engine, const EngineContext& context,
                                                float blockPeak) noexcept
{
    const auto& sound = context.sound;
    const auto& profile = performanceProfile (context.performanceMode);
    const bool fullModes = profile.modulationEffects;

    EffectBlockControls c;
    // Otherwise the offsets stay 0, so every m() below returns 0.
    if (fullModes)
        c.offsets = computeEffectModulationOffsets (engine, context);

    const auto m = [&c] (int target) { return c.offset (target); };
    c.signalPresent = blockPeak > signalThreshold;

    //==============================================================================
    // Effective amounts.
    if (fullModes)
    {
        // Amount offsets span ±0.4: an amount of 0.5 with offset 1 gives 0.9.
        c.chorusEffect = sound.chorus ? clamp01 (sound.chorusAmount + 0.4f * m (ModulationTarget::chorusAmount)) : 0.0f;
        c.ensembleEffect = sound.ensemble ? clamp01 (sound.ensembleAmount + 0.4f * m (ModulationTarget::ensembleAmount)) : 0.0f;
        c.dimensionEffect = sound.dimension ? clamp01 (sound.dimensionAmount + 0.4f * m (ModulationTarget::dimensionAmount)) : 0.0f;
    }

    // Computed in every mode and scaled by the profile's reverb send.
    c.reverbSend = sound.reverb ? clamp01 (sound.reverbAmount + 0.4f * m (ModulationTarget::reverbAmount)) * profile.reverbSendScale : 0.0f;

    //==============================================================================
    // Run decisions, from the levels the previous block left.
    c.chorusRuns = c.chorusEffect > effectThreshold && (engine.chorusStage.wetMix > audibleWet || c.signalPresent);
    c.ensembleRuns = c.ensembleEffect > effectThreshold && (engine.ensemble.wetMix > audibleWet || c.signalPresent);
    c.dimensionRuns = c.dimensionEffect > effectThreshold && (engine.dimension.wetMix > audibleWet || c.signalPresent);

    c.glassGlowActive = fullModes && sound.sparkleGlowEnabled
                        && (c.signalPresent || engine.glassGlow.glassLevel > audibleWet || engine.glassGlow.glowLevel > audibleWet);
    c.glassGlowDecaying = ! c.glassGlowActive && (engine.glassGlow.glassLevel > silentWet || engine.glassGlow.glowLevel > silentWet);

    // Also runs while the tail estimate or the pending count says the lines still hold sound.
    c.delayRuns = fullModes && sound.delayEnabled
                  && (c.signalPresent || engine.delay.tailLevel > signalThreshold || engine.delay.pendingSamples > 0);

    //==============================================================================
    // Targets.
    if (c.chorusRuns)
        c.chorusWetTarget = std::min (0.78f, clamp01 (sound.chorusMix + 0.35f * m (ModulationTarget::chorusMix)) * c.chorusEffect);

    // Idle only when stopped and faded below 0.0001; in between, the settings are still computed
    // so the fade follows them, while the wet target stays 0.
    c.ensembleIdle = ! c.ensembleRuns && engine.ensemble.wetMix <= silentWet;
    if (! c.ensembleIdle)
    {
        // Wet target scales with the amount from 0.3 to 1 of the mix, capped at 0.72: mix 0.8 and
        // amount 0.5 give 0.52.
        if (c.ensembleRuns)
            c.ensembleWet = std::min (0.72f, clamp01 (sound.ensembleMix + 0.35f * m (ModulationTarget::ensembleMix))
                                                 * (0.3f + 0.7f * c.ensembleEffect));
        // Rate modulation spans ±12 semitones, a factor of 0.5 to 2, then is clamped to 0.01..1.2.
        c.ensembleRate = clampValue (semitoneScale (12.0f * m (ModulationTarget::ensembleRate)) * sound.ensembleRate, 0.01f, 1.2f);
        // Depth scales from 0.35 to 1 with the amount before the offset is added.
        c.ensembleDepth = clamp01 ((0.35f + 0.65f * c.ensembleEffect) * sound.ensembleDepth + 0.35f * m (ModulationTarget::ensembleDepth));
        c.ensembleSpread = clamp01 (sound.ensembleSpread + 0.35f * m (ModulationTarget::ensembleSpread));
    }

    c.dimensionIdle = ! c.dimensionRuns && engine.dimension.wetMix <= silentWet;
    if (! c.dimensionIdle)
    {
        // As the ensemble, with the amount scaling from 0.28 to 1 and a cap at 0.62.
        if (c.dimensionRuns)
            c.dimensionWet = std::min (0.62f, clamp01 (sound.dimensionMix + 0.35f * m (ModulationTarget::dimensionMix))
                                                  * (0.28f + 0.72f * c.dimensionEffect));
        c.dimensionRate = clampValue (semitoneScale (12.0f * m (ModulationTarget::dimensionRate)) * sound.dimensionRate, 0.01f, 1.2f);
        c.dimensionDepth = clamp01 ((0.35f + 0.65f * c.dimensionEffect) * sound.dimensionDepth + 0.35f * m (ModulationTarget::dimensionDepth));
        c.dimensionSpread = clamp01 (sound.dimensionSpread + 0.35f * m (ModulationTarget::dimensionSpread));
        c.dimensionTone = clamp01 (sound.dimensionTone + 0.35f * m (ModulationTarget::dimensionTone));
    }

    // Settings are computed while glass and glow run or still decay; wets only while active, so a
    // decaying stage fades towards 0.
    if (c.glassGlowActive || c.glassGlowDecaying)
    {
        c.glassAmount = clamp01 (sound.sparkleAmount + 0.4f * m (ModulationTarget::sparkleAmount));
        c.glassColour = clamp01 (sound.sparkleColor + 0.35f * m (ModulationTarget::sparkleColor));
        c.glassMotion = clamp01 (sound.sparkleMotion + 0.35f * m (ModulationTarget::sparkleMotion));
        c.glowAmount = clamp01 (sound.glowAmount + 0.4f * m (ModulationTarget::glowAmount));
        c.glowWarmth = clamp01 (sound.glowWarmth + 0.35f * m (ModulationTarget::glowWarmth));
        c.glowBloom = clamp01 (sound.glowBloom + 0.35f * m (ModulationTarget::glowBloom));

        if (c.glassGlowActive)
        {
            c.glassWet = std::min (0.42f, clamp01 (sound.sparkleMix + 0.35f * m (ModulationTarget::sparkleMix)) * (0.2f + 0.8f * c.glassAmount));
            c.glowWet = std::min (0.48f, clamp01 (sound.glowMix + 0.35f * m (ModulationTarget::glowMix)) * (0.2f + 0.8f * c.glowAmount));
        }
    }
    else
    {
        // Idle: the settings stay where they are.
        c.glassColour = engine.glassGlow.glassSettings[1];
        c.glassMotion = engine.glassGlow.glassSettings[2];
        c.glowWarmth = engine.glassGlow.glowSettings[1];
        c.glowBloom = engine.glassGlow.glowSettings[2];
    }

    // Capped at 0.7; left at 0 when not running, which willProcess reads as no processing.
    if (c.delayRuns)
        c.delayMix = std::min (0.7f, clamp01 (sound.delayMix + 0.35f * m (ModulationTarget::delayMix)));

    return c;
}
