/*
 * Builds the factory bank on first use and keeps it. Each preset comes from a bank index and a
 * design number m through a fixed chain: shared values that move with m, the bank's recipe, effect
 * switches and rates, a deep profile from a Random seeded by bank and m alone, the recipe's floors
 * and ceilings, the macro blend, finalisation, then bass caps and a cleared matrix. Every seed
 * depends only on bank and m, so a rebuild gives the same bank in any order.
 */
#include "presets/PresetLibrary.h"
#include "presets/FactoryDesigns.h"
#include "presets/GeneratorSteps.h"

namespace
{
float clamp01 (float value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, value);
}

// Values every design shares, moving with the design number only.
void applyDesignValues (PresetData& sound, int bank, int m)
{
    sound.gain = 1.08f;
    sound.unisonRandomPhaseEnabled = true;
    sound.osc2Coarse = pickFactoryConsonantInterval (bank, 0, m);
    sound.osc1Fine = 0.0f;
    constexpr float osc2FineSteps[3] { -0.12f, 0.0f, 0.12f };
    sound.osc2Fine = osc2FineSteps[m % 3];
    sound.oscMix = 0.42f;
    // m % 5 - 2 runs from -2 to 2, so pulse width stays between 0.41 and 0.49; m = 7 gives 0.45.
    sound.pulseWidth = 0.45f + 0.02f * (float) (m % 5 - 2);
    sound.filter1Mode = 3;
    sound.filter2Mode = 1;
    sound.filter3Mode = 2;

    // m = 5 gives attack 0.0055, decay 0.445 and release 0.475. The second and third envelopes
    // below scale from these values, so they must be set after them.
    sound.attack = 0.0035f + 0.002f * (float) (m % 4);
    sound.decay = 0.22f + 0.045f * (float) (m % 6);
    sound.sustain = 0.06f;
    sound.release = 0.2f + 0.055f * (float) (m % 7);

    sound.env2Attack = juce::jlimit (0.001f, 1.2f, sound.attack * 2.8f);
    sound.env2Decay = sound.decay * 1.12f;
    sound.env2Sustain = 0.28f;
    sound.env2Release = sound.release * 0.85f;
    sound.env3Attack = juce::jlimit (0.001f, 1.8f, sound.attack * 4.5f);
    sound.env3Decay = sound.decay * 1.25f;
    sound.env3Sustain = 0.28f;
    sound.env3Release = sound.release * 1.05f;

    sound.velocityToAmp = 0.32f;
    sound.velocityToFilter = 0.3f;
    sound.glideTime = 0.0f;
}

void applyBankValues (PresetData& sound, const FactoryBankDesign& recipe, int bank, int m, float x)
{
    sound.morphMode = recipe.morphMode.at (m);
    sound.aether = recipe.aether.at (m);
    sound.drift = recipe.drift.at (m);
    sound.waveType = recipe.waveType;
    sound.osc2WaveType = recipe.osc2WaveType;

    sound.cutoff = recipe.cutoff.at (x);
    sound.resonance = recipe.resonance.at (x);
    sound.tone = recipe.tone.at (x);
    sound.warmth = recipe.warmth.at (x);
    sound.air = recipe.air.at (x);
    sound.width = recipe.width.at (x);
    sound.space = recipe.space.at (x);

    // The Finger row of the deep profile draws no knock, so this one stays.
    if (bank == FactoryBank::wood)
        sound.halvoExciterKnock = 0.22f + 0.24f * x;

    if (bank == FactoryBank::bass)
    {
        // This bass gain of 1.18 to 1.38 is later limited to 1.2..1.5 in buildFactoryPreset.
        sound.gain = 1.18f + 0.2f * x;
        sound.unisonVoices = 1;
    }
}

// Only the switches, rates and shapes: finalisation and the safety step derive the
// amounts and mixes of every factory sound.
void applyEffectValues (PresetData& sound, const FactoryBankDesign& recipe, int m)
{
    sound.chorus = recipe.chorus;
    sound.chorusRate = 0.06f + 0.025f * (float) (m % 5);
    sound.chorusDepth = 0.26f;

    sound.ensemble = recipe.ensemble;
    sound.ensembleAmount = recipe.ensemble ? 0.24f : 0.0f;
    sound.ensembleRate = 0.045f + 0.012f * (float) (m % 6);
    sound.ensembleDepth = 0.36f;
    sound.ensembleSpread = 0.52f + 0.05f * (float) (m % 6);

    sound.dimension = recipe.dimension;
    sound.dimensionRate = 0.06f + 0.018f * (float) (m % 6);
    sound.dimensionDepth = 0.3f;
    sound.dimensionSpread = 0.48f + 0.055f * (float) (m % 6);
    sound.dimensionTone = 0.4f + 0.045f * (float) (m % 6);

    sound.delayType = 1;
    sound.delayTime = 0.22f + 0.045f * (float) (m % 8);

    sound.reverb = true;
    sound.reverbType = recipe.reverbType;
    sound.reverbDamp = recipe.reverbDamp;
    sound.reverbMix = recipe.reverbMix;

    // Copies the air, warmth and space that applyBankValues set, which is why buildFactoryPreset
    // runs that step first.
    sound.sparkleColor = sound.air;
    sound.sparkleMotion = 0.28f;
    sound.glowWarmth = sound.warmth;
    sound.glowBloom = sound.space;

    sound.slowDriftAmount = 0.015f + 0.006f * (float) (m % 5);
    sound.rnd1Smooth = 0.46f;
    sound.rnd2Smooth = 0.56f;
    sound.rnd3Smooth = 0.62f;
}

void applyBankBounds (PresetData& sound, const FactoryBankDesign& recipe)
{
    for (const auto& bound : recipe.bounds)
    {
        auto& value = sound.*(bound.field);
        // When atLeast is set, limit is a floor; otherwise it is a ceiling.
        value = bound.atLeast ? juce::jmax (value, bound.limit) : juce::jmin (value, bound.limit);
    }
}

void blendMacrosWithBody (PresetData& sound)
{
    sound.air = clamp01 ((sound.air * 0.72f + sound.halvoBodyAir * 0.16f) + sound.halvoBodyGlass * 0.14f);
    sound.warmth = clamp01 ((sound.warmth * 0.68f + sound.halvoBodyWood * 0.2f) + (1.0f - sound.halvoBodyMetal) * 0.08f);
    sound.motion = clamp01 (sound.motion + sound.slowDriftAmount * 0.55f);
    sound.depth = clamp01 ((sound.depth * 0.64f + sound.halvoBodyResonance * 0.22f) + sound.halvoBodyBloom * 0.12f);
    // Unlike the EVOLVE blend, motion only gains slowDriftAmount x 0.55, and chorusAmount is left
    // as it is.
    sound.reverbAmount = clamp01 (sound.space * 0.12f + (sound.reverbMix * 1.15f + 0.22f));
}

PresetData buildFactoryPreset (int bank, int m)
{
    // Indexes the recipes without a range check, so bank must be a valid bank index.
    const auto& recipe = getFactoryBankDesigns()[(size_t) bank];
    // x spreads the designs from 0 at m = 0 to 1 at m = 9; m = 3 gives about 0.333.
    const float x = (float) m / 9.0f;

    PresetData sound;
    // Example: bank 2, design 3 gives 23172808704 + 3 + 2000 = 23172810707; seeds stay distinct
    // while m stays below 1000.
    sound.seed = (std::int64_t) 23172808704LL + m + 1000 * bank;
    sound.category = recipe.category;
    sound.name = getFactoryMaterialName (bank, m) + " " + getFactoryRoleName (bank, 0);

    applyDesignValues (sound, bank, m);
    applyBankValues (sound, recipe, bank, m, x);
    applyEffectValues (sound, recipe, m);

    // Example: bank 1, design 4 seeds 5713920 + 257 + 68 = 5714245. A fresh Random for each preset
    // keeps each profile independent of build order.
    juce::Random random ((juce::int64) (5713920 + 257 * bank + 17 * m));
    applyGeneratedHalvoDeepProfile (sound, random, false);

    // Runs after the deep profile, so that profile cannot leave a value past the recipe's limits.
    applyBankBounds (sound, recipe);
    blendMacrosWithBody (sound);
    finalizeGeneratedQuorindPreset (sound);

    // Applied after finalisation, so finalisation cannot lift these values again.
    if (bank == FactoryBank::bass)
    {
        sound.gain = juce::jlimit (1.2f, 1.5f, sound.gain);
        sound.reverbMix = juce::jmin (sound.reverbMix, 0.22f);
        sound.delayMix = juce::jmin (sound.delayMix, 0.12f);
    }

    // Cleared last, so no earlier step leaves modulation routes in a factory sound.
    sound.matrixSource.fill (0);
    sound.matrixTarget.fill (0);
    sound.matrixAmount.fill (0.0f);
    return sound;
}
} // namespace

void PresetLibrary::ensureFactoryPresetsBuilt() const
{
    // Builds only once. Assigning factoryPresets inside a const method requires that member to be
    // mutable.
    if (! factoryPresets.empty())
        return;

    // Designs interleave the banks: design 0 of every bank, then design 1, and so on.
    std::vector<PresetData> bank;
    bank.reserve ((size_t) numFactoryPresets);

    // The outer loop runs over designs and the inner one over banks, so with B banks, entry m x B
    // + b is bank b, design m. Both loop conditions stop at numFactoryPresets, even partway
    // through a round of banks.
    for (int m = 0; m < numFactoryPresets && (int) bank.size() < numFactoryPresets; ++m)
        for (int b = 0; b < numFactoryBanks && (int) bank.size() < numFactoryPresets; ++b)
            bank.push_back (buildFactoryPreset (b, m));

    factoryPresets = std::move (bank);
}
