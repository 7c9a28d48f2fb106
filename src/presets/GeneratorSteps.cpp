#include "presets/GeneratorSteps.h"
#include "sound/MusicalSafety.h"

#include <array>

namespace
{
using FloatField = float PresetData::*;

float clamp01 (float value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, value);
}

struct DrawRange
{
    FloatField field;
    float lowest, highest;
};

// One draw into one field. Evolving pulls the old value by `blend` towards the draw.
void drawField (PresetData& sound, juce::Random& random, bool evolving, float blend,
                FloatField field, float lowest, float highest)
{
    const float u = random.nextFloat();
    float value = lowest + (highest - lowest) * u;

    if (evolving)
    {
        const float old = sound.*field;
        value = clamp01 (old + (value - old) * blend);
    }

    sound.*field = value;
}

void drawField (PresetData& sound, juce::Random& random, bool evolving, float blend, const DrawRange& range)
{
    drawField (sound, random, evolving, blend, range.field, range.lowest, range.highest);
}

// The exciter type's own fields, drawn left to right; unused places hold a null field.
using ExciterRow = std::array<DrawRange, 5>;

const std::array<ExciterRow, 7>& exciterRows()
{
    static const std::array<ExciterRow, 7> rows {{
        { { { &PresetData::halvoExciterContact, 0.56f, 0.92f }, { &PresetData::halvoExciterHardness, 0.12f, 0.36f },
            { &PresetData::halvoExciterClick, 0.02f, 0.16f }, { &PresetData::halvoExciterFriction, 0.18f, 0.46f },
            { &PresetData::halvoExciterMass, 0.18f, 0.42f } } },
        { { { &PresetData::halvoExciterContact, 0.30f, 0.62f }, { &PresetData::halvoExciterHardness, 0.54f, 0.86f },
            { &PresetData::halvoExciterClick, 0.18f, 0.46f }, { &PresetData::halvoExciterFriction, 0.08f, 0.30f },
            { &PresetData::halvoExciterMass, 0.12f, 0.34f } } },
        { { { &PresetData::halvoExciterContact, 0.62f, 0.94f }, { &PresetData::halvoExciterHardness, 0.08f, 0.28f },
            { &PresetData::halvoExciterClick, 0.00f, 0.10f }, { &PresetData::halvoExciterBlur, 0.58f, 0.92f },
            { &PresetData::halvoExciterThump, 0.24f, 0.58f } } },
        { { { &PresetData::halvoExciterHardness, 0.38f, 0.72f }, { &PresetData::halvoExciterKnock, 0.30f, 0.72f },
            { &PresetData::halvoExciterBodySend, 0.36f, 0.78f }, { &PresetData::halvoExciterMaterialVariant, 0.22f, 0.58f },
            {} } },
        { { { &PresetData::halvoExciterHardness, 0.62f, 0.96f }, { &PresetData::halvoExciterClick, 0.22f, 0.60f },
            { &PresetData::halvoExciterBridge, 0.40f, 0.86f }, { &PresetData::halvoExciterMaterialVariant, 0.54f, 0.94f },
            {} } },
        { { { &PresetData::halvoExciterBow, 0.58f, 0.96f }, { &PresetData::halvoExciterPressure, 0.34f, 0.76f },
            { &PresetData::halvoExciterFriction, 0.48f, 0.92f }, { &PresetData::halvoExciterScrape, 0.18f, 0.58f },
            { &PresetData::halvoExciterClick, 0.00f, 0.12f } } },
        { { { &PresetData::halvoExciterHardness, 0.44f, 0.86f }, { &PresetData::halvoExciterMass, 0.46f, 0.90f },
            { &PresetData::halvoExciterThump, 0.32f, 0.78f }, { &PresetData::halvoExciterKnock, 0.24f, 0.68f },
            {} } },
    }};
    return rows;
}

const std::array<DrawRange, 6>& commonExciterRanges()
{
    static const std::array<DrawRange, 6> ranges {{
        { &PresetData::halvoExciterTone, 0.24f, 0.82f },
        { &PresetData::halvoExciterEnergy, 0.34f, 0.86f },
        { &PresetData::halvoExciterVelocity, 0.26f, 0.78f },
        { &PresetData::halvoExciterHumanize, 0.04f, 0.26f },
        { &PresetData::halvoExciterDamping, 0.12f, 0.58f },
        { &PresetData::halvoExciterGrain, 0.02f, 0.34f },
    }};
    return ranges;
}

// Targets of halvoBodyWood, halvoBodyGlass, halvoBodyMetal, halvoBodyDark per body type.
constexpr float bodyTargets[7][4] {
    { 0.78f, 0.18f, 0.12f, 0.22f },
    { 0.12f, 0.82f, 0.18f, 0.18f },
    { 0.14f, 0.18f, 0.84f, 0.20f },
    { 0.46f, 0.38f, 0.34f, 0.24f },
    { 0.38f, 0.22f, 0.16f, 0.32f },
    { 0.42f, 0.10f, 0.18f, 0.76f },
    { 0.08f, 0.88f, 0.28f, 0.10f },
};

constexpr FloatField bodyMaterialFields[4] {
    &PresetData::halvoBodyWood, &PresetData::halvoBodyGlass, &PresetData::halvoBodyMetal, &PresetData::halvoBodyDark
};

constexpr float exciterBlend = 0.42f;
constexpr float commonExciterBlend = 0.34f;
constexpr float bodyMaterialBlend = 0.48f;
constexpr float bodyBlend = 0.42f;
constexpr float bodyVariantBlend = 0.34f;
constexpr float stringBlend = 0.42f;

void drawBody (PresetData& sound, juce::Random& random, bool evolving, int exciter, int body)
{
    const bool glassy = body == BodyType::glass || body == BodyType::crystal;
    const bool crystal = body == BodyType::crystal;
    const bool hollow = body == BodyType::hollow;
    const bool dark = body == BodyType::darkBody;
    const bool dense = body == BodyType::metal || dark;
    const bool struck = exciter == ExciterType::wood || exciter == ExciterType::hammer;

    // Draws from the first range when the condition holds, else from the second.
    auto draw = [&] (FloatField field, bool wide, float wideLo, float wideHi, float lo, float hi)
    {
        drawField (sound, random, evolving, bodyBlend, field, wide ? wideLo : lo, wide ? wideHi : hi);
    };

    draw (&PresetData::halvoBodyModalQ,   crystal, 0.62f, 0.92f, 0.34f, 0.78f);
    draw (&PresetData::halvoBodyBloom,    glassy,  0.46f, 0.88f, 0.24f, 0.68f);
    draw (&PresetData::halvoBodyCavity,   hollow,  0.58f, 0.94f, 0.16f, 0.56f);
    draw (&PresetData::halvoBodyShimmer,  glassy,  0.46f, 0.92f, 0.10f, 0.52f);
    drawField (sound, random, evolving, bodyVariantBlend, &PresetData::halvoBodyVariant, 0.10f, 0.86f);
    draw (&PresetData::halvoBodySize,      hollow, 0.56f, 0.94f, 0.22f, 0.78f);
    draw (&PresetData::halvoBodyThickness, dark,   0.48f, 0.90f, 0.18f, 0.72f);
    draw (&PresetData::halvoBodyDensity,   dense,  0.54f, 0.94f, 0.18f, 0.74f);
    drawField (sound, random, evolving, bodyBlend, &PresetData::halvoBodyResonance, 0.28f, 0.86f);
    drawField (sound, random, evolving, bodyBlend, &PresetData::halvoBodyDecay, 0.22f, 0.82f);
    draw (&PresetData::halvoBodySpread,    crystal, 0.42f, 0.94f, 0.16f, 0.78f);
    draw (&PresetData::halvoBodyDamping,   dark,   0.44f, 0.88f, 0.12f, 0.66f);
    draw (&PresetData::halvoBodyKnock,     struck, 0.22f, 0.70f, 0.04f, 0.36f);
    draw (&PresetData::halvoBodyAir,       glassy, 0.36f, 0.86f, 0.08f, 0.54f);
    draw (&PresetData::halvoBodyWarp,      crystal, 0.24f, 0.76f, 0.04f, 0.42f);
    draw (&PresetData::halvoBodyDrive,     dense,  0.24f, 0.72f, 0.08f, 0.46f);
}

void drawString (PresetData& sound, juce::Random& random, bool evolving, int exciter, int mode)
{
    auto draw = [&] (FloatField field, bool wide, float wideLo, float wideHi, float lo, float hi)
    {
        drawField (sound, random, evolving, stringBlend, field, wide ? wideLo : lo, wide ? wideHi : hi);
    };

    const bool overtone = mode == StringMode::overtone;

    draw (&PresetData::halvoStringDamping,     mode == StringMode::bass, 0.42f, 0.86f, 0.12f, 0.58f);
    draw (&PresetData::halvoStringStiffness,   mode == StringMode::harmonic || overtone, 0.54f, 0.94f, 0.16f, 0.72f);
    draw (&PresetData::halvoStringSympathetic, mode == StringMode::bowed || mode == StringMode::damped, 0.42f, 0.88f, 0.10f, 0.62f);
    drawField (sound, random, evolving, stringBlend, &PresetData::halvoStringBodySend, 0.18f, 0.78f);
    draw (&PresetData::halvoStringDual,        mode == StringMode::damped, 0.42f, 0.88f, 0.04f, 0.46f);
    draw (&PresetData::halvoStringHarmonic,    overtone, 0.46f, 0.92f, 0.14f, 0.70f);
    draw (&PresetData::halvoStringBow,         exciter == ExciterType::bow, 0.42f, 0.90f, 0.00f, 0.34f);
    draw (&PresetData::halvoStringOvertone,    overtone, 0.48f, 0.96f, 0.12f, 0.74f);
}
} // namespace

int exciterTypeOf (const PresetData& sound) noexcept { return musicalStepOf (sound.aether); }
int stringModeOf (const PresetData& sound) noexcept  { return musicalStepOf (sound.drift); }
int bodyTypeOf (const PresetData& sound) noexcept    { return juce::jlimit (0, 6, sound.morphMode); }

float snapToSixths (float macro) noexcept
{
    return (float) juce::jlimit (0, 6, musicalStepOf (macro)) / 6.0f;
}

void applyGeneratedHalvoDeepProfile (PresetData& sound, juce::Random& random, bool evolving)
{
    const int exciter = exciterTypeOf (sound);
    const int mode = stringModeOf (sound);
    const int body = bodyTypeOf (sound);

    for (const auto& range : exciterRows()[(size_t) exciter])
        if (range.field != nullptr)
            drawField (sound, random, evolving, exciterBlend, range);

    for (const auto& range : commonExciterRanges())
        drawField (sound, random, evolving, commonExciterBlend, range);

    for (int material = 0; material < 4; ++material)
    {
        const float target = bodyTargets[body][material];
        drawField (sound, random, evolving, bodyMaterialBlend, bodyMaterialFields[material],
                   clamp01 (target - 0.1f), clamp01 (target + 0.1f));
    }

    drawBody (sound, random, evolving, exciter, body);
    drawString (sound, random, evolving, exciter, mode);

    sound.depth = clamp01 (sound.halvoBodyBloom * 0.16f + (sound.halvoBodyResonance * 0.32f + 0.35f));
    sound.air = clamp01 ((sound.air * 0.62f + sound.halvoBodyAir * 0.24f) + sound.halvoBodyGlass * 0.18f);
    sound.warmth = clamp01 ((sound.warmth * 0.58f + sound.halvoBodyWood * 0.3f) + (1.0f - sound.halvoBodyMetal) * 0.1f);
}

void finalizeGeneratedQuorindPreset (PresetData& sound)
{
    sound.osc1Fine = juce::jlimit (-0.55f, 0.55f, sound.osc1Fine);
    sound.osc2Fine = juce::jlimit (-0.8f, 0.8f, sound.osc2Fine);
    sound.drift = snapToSixths (sound.drift);

    sound.slowDriftAmount = juce::jlimit (0.0f, 0.12f, sound.slowDriftAmount);
    sound.voiceVariation = juce::jlimit (0.0f, 0.18f, sound.voiceVariation);
    sound.lfo1Depth = juce::jlimit (0.0f, 0.16f, sound.lfo1Depth);
    sound.lfo3Depth = juce::jlimit (0.0f, 0.14f, sound.lfo3Depth);
    sound.rnd1Depth = juce::jlimit (0.0f, 0.18f, sound.rnd1Depth);
    sound.rnd2Depth = juce::jlimit (0.0f, 0.14f, sound.rnd2Depth);
    sound.rnd3Depth = juce::jlimit (0.0f, 0.1f, sound.rnd3Depth);

    sound.filterBypass = false;
    sound.softClipEnabled = true;
    sound.pwmEnabled = false;

    sound.unisonVoices = juce::jlimit (1, 4, sound.unisonVoices);
    sound.unisonSpread = juce::jlimit (6.0f, 28.0f, sound.unisonSpread);

    sound.release = juce::jlimit (0.08f, 1.45f, sound.release);
    sound.env2Release = juce::jlimit (0.08f, 2.2f, sound.env2Release);
    sound.env3Release = juce::jlimit (0.08f, 2.8f, sound.env3Release);

    sound.chorusMix = juce::jlimit (0.0f, 0.38f, sound.chorusMix);
    sound.reverbMix = juce::jlimit (0.0f, 0.42f, sound.reverbMix);

    sound.delayMix = sound.delayEnabled ? juce::jlimit (0.0f, 0.24f, sound.delayMix) : 0.0f;
    sound.delayFeedback = juce::jlimit (0.0f, 0.48f, sound.delayFeedback);

    sound.sparkleMix = sound.sparkleGlowEnabled ? juce::jlimit (0.0f, 0.32f, sound.sparkleMix) : 0.0f;
    sound.glowMix = sound.sparkleGlowEnabled ? juce::jlimit (0.0f, 0.34f, sound.glowMix) : 0.0f;

    sound.lfo2Depth = juce::jlimit (0.0f, 0.05f, sound.lfo2Depth);
    if (sound.lfo2Depth <= 0.002f)
    {
        sound.lfo2Depth = 0.0f;
        sound.lfo2Target = 0;
    }

    sound.morphMode = juce::jlimit (0, 6, sound.morphMode);
    sound.aether = snapToSixths (sound.aether);
    sound.drift = snapToSixths (sound.drift);

    applyFreeMusicalSafetyToQuorindSound (sound);
}
