/*
 * Makes EVOLVE variants of the current sound. evolveCurrentQuorindPreset captures the live values,
 * names the copy and hands it to mutateQuorindSound, which runs its steps in a fixed order: nudge
 * each listed value, make occasional discrete changes, force the effect switches, maybe step the
 * modes, apply a fresh deep profile and re-blend the macros. Every step draws from the one
 * juce::Random passed in, in sequence, so adding or removing a draw anywhere shifts all later
 * draws. The blend comes last because it reads the halvoBody values the deep profile writes.
 */
#include "presets/EvolveGenerator.h"
#include "presets/GeneratorSteps.h"
#include "presets/PresetLibrary.h"
#include "sound/MusicalSafety.h"

namespace
{
// How far one value may wander per EVOLVE, and the bounds it stays in.
struct Nudge
{
    // Member pointer into PresetData, so one loop can reach each listed float; no field is listed
    // twice, so each is nudged once per EVOLVE.
    float PresetData::* field;
    // halfWidth is in the field's own units (hertz for cutoff). lowest and highest clamp the
    // result, so a value already outside them is pulled inside on the first EVOLVE.
    float halfWidth, lowest, highest;
};

// Example: cutoff 3000 with a draw of 0.9 gets an offset of 0.9 x 2600 - 1300 = 1040, giving 4040;
// from 7000 the same draw gives 8040, which is clamped to 7200.
const Nudge nudges[] {
    { &PresetData::aether, 0.1f, 0.18f, 0.94f },
    { &PresetData::drift, 0.12f, 0.18f, 0.92f },
    { &PresetData::tone, 0.08f, 0.18f, 0.9f },
    { &PresetData::motion, 0.1f, 0.16f, 0.92f },
    { &PresetData::width, 0.08f, 0.42f, 0.98f },
    { &PresetData::space, 0.08f, 0.42f, 0.98f },
    { &PresetData::air, 0.08f, 0.14f, 0.96f },
    { &PresetData::warmth, 0.08f, 0.14f, 0.9f },
    { &PresetData::osc1Fine, 0.16f, -0.55f, 0.55f },
    { &PresetData::osc2Fine, 0.22f, -0.8f, 0.8f },
    { &PresetData::oscMix, 0.14f, 0.28f, 0.78f },
    { &PresetData::gain, 0.04f, 0.82f, 1.0f },
    { &PresetData::pulseWidth, 0.04f, 0.38f, 0.62f },
    { &PresetData::attack, 0.018f, 0.001f, 0.12f },
    { &PresetData::decay, 0.18f, 0.08f, 1.2f },
    { &PresetData::sustain, 0.08f, 0.0f, 0.5f },
    { &PresetData::release, 0.22f, 0.12f, 1.8f },
    { &PresetData::cutoff, 1300.0f, 700.0f, 7200.0f },
    { &PresetData::resonance, 0.11f, 0.03f, 0.54f },
    { &PresetData::filterEnvAmount, 0.05f, 0.04f, 0.32f },
    { &PresetData::filterDrive, 0.12f, 0.0f, 0.85f },
    { &PresetData::filterKeyTrack, 0.05f, 0.1f, 0.45f },
    { &PresetData::chorusRate, 0.05f, 0.06f, 0.45f },
    { &PresetData::chorusMix, 0.08f, 0.12f, 0.52f },
    { &PresetData::ensembleRate, 0.04f, 0.02f, 0.55f },
    { &PresetData::ensembleDepth, 0.1f, 0.22f, 0.92f },
    { &PresetData::ensembleSpread, 0.1f, 0.32f, 1.0f },
    { &PresetData::dimensionRate, 0.05f, 0.02f, 0.55f },
    { &PresetData::dimensionDepth, 0.1f, 0.2f, 0.92f },
    { &PresetData::dimensionSpread, 0.1f, 0.3f, 1.0f },
    { &PresetData::dimensionTone, 0.1f, 0.2f, 1.0f },
    { &PresetData::sparkleColor, 0.1f, 0.16f, 1.0f },
    { &PresetData::sparkleMotion, 0.1f, 0.0f, 0.82f },
    { &PresetData::glowWarmth, 0.1f, 0.18f, 1.0f },
    { &PresetData::glowBloom, 0.1f, 0.04f, 0.78f },
    { &PresetData::reverbMix, 0.09f, 0.16f, 0.62f },
    { &PresetData::ensembleAmount, 0.12f, 0.0f, 0.78f },
    { &PresetData::lfo1Depth, 0.025f, 0.02f, 0.16f },
    { &PresetData::lfo3Phase, 0.18f, 0.0f, 1.0f },
    { &PresetData::lfo3Smooth, 0.08f, 0.0f, 0.55f },
    { &PresetData::lfo3Bend, 0.1f, 0.18f, 0.82f },
    { &PresetData::lfo3Bias, 0.08f, 0.2f, 0.8f },
    { &PresetData::rnd1Rate, 0.08f, 0.02f, 0.4f },
    { &PresetData::rnd2Rate, 0.06f, 0.01f, 0.3f },
    { &PresetData::rnd3Rate, 0.04f, 0.005f, 0.24f },
    { &PresetData::rnd1Smooth, 0.12f, 0.0f, 0.86f },
    { &PresetData::rnd2Smooth, 0.12f, 0.0f, 0.9f },
    { &PresetData::rnd3Smooth, 0.12f, 0.0f, 0.92f },
    { &PresetData::rnd1Bias, 0.08f, 0.25f, 0.75f },
    { &PresetData::rnd2Bias, 0.08f, 0.25f, 0.75f },
    { &PresetData::rnd3Bias, 0.08f, 0.25f, 0.75f },
    { &PresetData::engine1Mix, 0.1f, 0.16f, 0.7f },
    { &PresetData::engine2Mix, 0.1f, 0.1f, 0.62f },
    { &PresetData::engine3Mix, 0.08f, 0.08f, 0.52f },
    { &PresetData::env2Attack, 0.25f, 0.05f, 3.5f },
    { &PresetData::env2Decay, 0.25f, 0.08f, 3.8f },
    { &PresetData::env2Sustain, 0.08f, 0.2f, 1.0f },
    { &PresetData::env2Release, 0.35f, 0.1f, 6.0f },
    { &PresetData::env3Attack, 0.35f, 0.08f, 7.0f },
    { &PresetData::env3Decay, 0.3f, 0.08f, 5.0f },
    { &PresetData::env3Sustain, 0.08f, 0.2f, 1.0f },
    { &PresetData::env3Release, 0.45f, 0.2f, 8.0f },
    { &PresetData::auraAmount, 0.08f, 0.06f, 0.52f },
    { &PresetData::auraMorph, 0.08f, 0.04f, 0.54f },
    { &PresetData::auraRate, 0.025f, 0.008f, 0.22f },
    { &PresetData::airTextureAmount, 0.08f, 0.02f, 0.42f },
    { &PresetData::airTextureColor, 0.1f, 0.1f, 0.96f },
    { &PresetData::env2Amount, 0.08f, 0.08f, 0.58f },
    { &PresetData::env2Rate, 0.1f, 0.08f, 0.92f },
    { &PresetData::env3Amount, 0.08f, 0.06f, 0.52f },
    { &PresetData::env3Rate, 0.1f, 0.04f, 0.82f },
    { &PresetData::slowDriftAmount, 0.03f, 0.0f, 0.12f },
};

int wrapStep (int value, int step, int count) noexcept
{
    // Adds step and wraps into 0 to count - 1; the second modulo lifts a negative remainder. With
    // value in range and a step from 1 to count - 1, as every caller here uses, the result always
    // differs from value: delay type 4 stepped by 3 of 6 gives 7 % 6 = 1.
    return ((value + step) % count + count) % count;
}

// Each occasional change happens when a fresh draw falls below its probability.
bool happens (juce::Random& random, float probability)
{
    // Draws one float whether or not the change fires, so every call advances the shared random
    // stream by the same amount.
    return random.nextFloat() < probability;
}

int stepUpOrDown (int value, juce::Random& random, int highest)
{
    // Moves one step either way, then clamps to 0..highest, so at an end half the draws leave the
    // value unchanged: 0 stepped down stays 0.
    return juce::jlimit (0, highest, value + (random.nextBool() ? 1 : -1));
}

void makeOccasionalChanges (PresetData& sound, juce::Random& random)
{
    // Steps of 1 to 5 among 6 types always land on a different delay or reverb type.
    if (happens (random, 0.14f)) sound.delayType = wrapStep (sound.delayType, random.nextInt (5) + 1, 6);
    if (happens (random, 0.14f)) sound.reverbType = wrapStep (sound.reverbType, random.nextInt (5) + 1, 6);
    if (happens (random, 0.2f))  sound.waveType = wrapStep (sound.waveType, 1 + random.nextInt (2), 5);
    if (happens (random, 0.2f))  sound.osc2WaveType = wrapStep (sound.osc2WaveType, 1 + random.nextInt (2), 5);

    for (auto* mode : { &sound.engine1Mode, &sound.engine2Mode, &sound.engine3Mode })
        if (happens (random, 0.14f))
            *mode = stepUpOrDown (*mode, random, 4);

    if (happens (random, 0.14f)) sound.lfo1Shape = wrapStep (sound.lfo1Shape, 1 + random.nextInt (2), 4);
    if (happens (random, 0.12f)) sound.lfo2Shape = wrapStep (sound.lfo2Shape, 1 + random.nextInt (2), 4);
    if (happens (random, 0.12f)) sound.lfo3Shape = wrapStep (sound.lfo3Shape, 1 + random.nextInt (2), 4);

    for (auto* mode : { &sound.filter1Mode, &sound.filter2Mode, &sound.filter3Mode })
        if (happens (random, 0.14f))
            *mode = stepUpOrDown (*mode, random, 3);

    if (happens (random, 0.24f))
    {
        // Unlike the wrapped steps, this picks any of the six intervals, so it may repeat the
        // current one.
        static constexpr int intervals[] { -24, -12, -7, 0, 7, 12 };
        sound.osc2Coarse = intervals[random.nextInt (6)];
    }

    // Only ever raises the voice count to 4; no step in this function lowers it.
    if (happens (random, 0.26f)) sound.unisonVoices = 4;
    if (happens (random, 0.2f))
        sound.airTextureAmount = juce::jlimit (0.0f, 1.0f, sound.airTextureAmount + (0.1f + 0.14f * random.nextFloat()));
    if (happens (random, 0.2f))
        sound.auraAmount = juce::jlimit (0.0f, 1.0f, sound.auraAmount + (0.08f + 0.12f * random.nextFloat()));
    // These toggles run before keepEffectsAudible, which then gives a newly enabled ensemble a
    // usable amount or zeroes a disabled one.
    if (happens (random, 0.18f)) sound.ensemble = ! sound.ensemble;
    if (happens (random, 0.16f)) sound.dimension = ! sound.dimension;
    if (happens (random, 0.12f)) sound.auraCharacter = wrapStep (sound.auraCharacter, random.nextInt (3) + 1, 4);
}

void keepEffectsAudible (PresetData& sound, juce::Random& random)
{
    sound.chorus = true;
    sound.reverb = true;

    // An ensemble that is on but below 0.2 gets 0.42 plus a draw in [-0.1, 0.1), so an amount from
    // 0.32 up to 0.52; at 0.2 or above it keeps its nudged value.
    if (! sound.ensemble)
        sound.ensembleAmount = 0.0f;
    else if (sound.ensembleAmount < 0.2f)
        sound.ensembleAmount = juce::jlimit (0.3f, 0.78f, 0.42f + (0.2f * random.nextFloat() - 0.1f));

    // Cleared on every EVOLVE, whatever the captured sound held.
    sound.infinite = false;
}

void maybeStepModes (PresetData& sound, juce::Random& random)
{
    // When this fires, aether is replaced by a neighbouring step out of 0..6 divided by 6, so it
    // lands on a multiple of 1/6 and the earlier nudge is lost: step 3 moved up gives 4/6, about
    // 0.667.
    if (happens (random, 0.34f))
        sound.aether = (float) stepUpOrDown (musicalStepOf (sound.aether), random, 6) / 6.0f;

    if (happens (random, 0.42f))
        sound.drift = (float) stepUpOrDown (musicalStepOf (sound.drift), random, 6) / 6.0f;

    if (happens (random, 0.4f))
        sound.morphMode = stepUpOrDown (sound.morphMode, random, 6);
}

void blendMacrosWithBody (PresetData& sound)
{
    const auto unit = [] (float value) { return juce::jlimit (0.0f, 1.0f, value); };

    // The weights 0.72, 0.16 and 0.14 sum to 1.02, so the clamp keeps air within 0..1. Example:
    // air 0.5, body air 0.5 and body glass 0 give 0.36 + 0.08 = 0.44.
    sound.air = unit ((sound.air * 0.72f + sound.halvoBodyAir * 0.16f) + sound.halvoBodyGlass * 0.14f);
    sound.warmth = unit ((sound.warmth * 0.68f + sound.halvoBodyWood * 0.22f) + (1.0f - sound.halvoBodyMetal) * 0.08f);
    // Motion is rebuilt from the nudged lfo1Depth and slowDriftAmount as well as its own value.
    // The FactoryBank.cpp blend uses other weights and leaves chorusAmount alone.
    sound.motion = unit (sound.lfo1Depth * 0.55f + (sound.motion * 0.8f + sound.slowDriftAmount * 0.85f));
    sound.depth = unit (sound.halvoBodyBloom * 0.16f + (sound.depth * 0.62f + sound.halvoBodyResonance * 0.22f));
    sound.chorusAmount = unit (sound.width * 0.14f + (sound.chorusMix * 1.08f + 0.24f));
    sound.reverbAmount = unit (sound.space * 0.16f + (sound.reverbMix * 1.18f + 0.22f));
}
} // namespace

void mutateQuorindSound (PresetData& sound, juce::Random& random)
{
    for (const auto& nudge : nudges)
    {
        auto& value = sound.*(nudge.field);
        // nextFloat lies in [0, 1), so the offset lies in [-halfWidth, halfWidth).
        const float offset = random.nextFloat() * (2.0f * nudge.halfWidth) - nudge.halfWidth;
        value = juce::jlimit (nudge.lowest, nudge.highest, value + offset);
    }

    makeOccasionalChanges (sound, random);
    keepEffectsAudible (sound, random);
    maybeStepModes (sound, random);
    // Called with true here and with false when factory presets are built.
    applyGeneratedHalvoDeepProfile (sound, random, true);
    blendMacrosWithBody (sound);
}

PresetData PresetLibrary::evolveCurrentQuorindPreset()
{
    auto sound = captureCurrentPresetData();

    // The counter is read before it is incremented: at 5 the name ends in 5, and the next call
    // uses 6.
    sound.name = "Evolved Halvo " + juce::String (generatedPresetCounter);
    ++generatedPresetCounter;
    sound.category = "All Sounds";

    // presetGeneratorRandom is a member, so its state carries over between calls and repeated
    // EVOLVEs of the same sound give different results.
    mutateQuorindSound (sound, presetGeneratorRandom);
    finalizeGeneratedQuorindPreset (sound);
    return sound;
}
