#include <gtest/gtest.h>

#include "sound/SoundFieldTable.h"
#include "sound/MusicalSafety.h"
#include "support/SoundRecordDiff.h"

namespace
{
PresetData afterSafety (PresetData sound)
{
    applyFreeMusicalSafetyToQuorindSound (sound);
    return sound;
}

PresetData withMotion (float motion)
{
    PresetData sound;
    sound.motion = motion;
    return afterSafety (sound);
}

float fieldValue (const PresetData& sound, const char* identifier)
{
    const auto* field = findSoundField (identifier);
    return field != nullptr ? field->floatIn (sound) : -12345.0f;
}

struct ExpectedField
{
    const char* identifier;
    float value;
    float tolerance;
};

void expectValues (const PresetData& sound, std::initializer_list<ExpectedField> expectations, const char* context)
{
    for (const auto& e : expectations)
        EXPECT_NEAR (fieldValue (sound, e.identifier), e.value, e.tolerance) << context << ": " << e.identifier;
}
} // namespace

TEST (MusicalSafety, DefaultRecordComesOutOnItsReferenceValues)
{
    const auto sound = afterSafety (PresetData {});

    expectValues (sound, {
        { "cutoff",       4576.13f, 0.005f },
        { "resonance",    0.0852f,  0.00005f },
        { "air",          0.2136f,  0.00005f },
        { "unisonSpread", 45.41f,   0.005f },
        { "lfo1Rate",     2.2117f,  0.00005f },
        { "lfo2Rate",     1.5041f,  0.00005f },
        { "lfo3Rate",     1.8263f,  0.00005f },
        { "chorusAmount", 0.0f,     0.0f },
        { "chorusMix",    0.0f,     0.0f },
        { "ensembleMix",  0.2273f,  0.00005f },
        { "reverbMix",    0.2488f,  0.00005f },
    }, "defaults");
    EXPECT_EQ (sound.unisonVoices, 4);
}

TEST (MusicalSafety, MotionExtremesSetTheModulationRanges)
{
    expectValues (withMotion (0.0f), {
        { "lfo1Rate", 0.03f, 0.0f }, { "lfo2Rate", 0.018f, 0.0f }, { "lfo3Rate", 0.024f, 0.0f },
        { "lfo1Depth", 0.012f, 0.0f }, { "lfo2Depth", 0.0f, 0.0f }, { "lfo3Depth", 0.008f, 0.0f },
        { "unisonSpread", 2.0f, 0.0f }, { "unisonPhaseWidth", 0.06f, 0.0f },
    }, "motion 0");

    expectValues (withMotion (1.0f), {
        { "lfo1Rate", 3.48f, 1.0e-6f }, { "lfo2Rate", 2.368f, 1.0e-6f }, { "lfo3Rate", 2.874f, 1.0e-6f },
        { "unisonSpread", 64.0f, 0.0f },
    }, "motion 1");
}

TEST (MusicalSafety, UnisonVoicesFollowMotionThresholdsAndNeverExceedFour)
{
    struct Case { int before; float motion; int after; };
    const Case cases[] {
        { 16, 0.28f, 4 },
        { 1, 0.0f, 1 },
        { 1, 0.1f, 1 },   // the threshold itself is not above it in single precision
        { 1, 0.2f, 2 },
        { 1, 0.36f, 2 },
        { 1, 0.37f, 3 },
        { 1, 0.7f, 3 },
        { 1, 0.71f, 4 },
        { 3, 0.0f, 3 },   // never lowers a count below four
        { -2, 0.0f, 1 },
    };

    for (const auto& c : cases)
    {
        PresetData sound;
        sound.unisonVoices = c.before;
        sound.motion = c.motion;
        EXPECT_EQ (afterSafety (sound).unisonVoices, c.after) << "before " << c.before << ", motion " << c.motion;
    }
}

TEST (MusicalSafety, StepsRoundHalvesToEven)
{
    struct Case { float value; int step; };
    const Case cases[] { { 0.0f, 0 }, { 0.25f, 2 }, { 0.75f, 4 }, { 1.0f, 6 }, { -0.3f, 0 }, { 1.7f, 6 }, { 0.7f, 4 }, { 0.76f, 5 } };

    for (const auto& c : cases)
        EXPECT_EQ (musicalStepOf (c.value), c.step) << c.value;
}

TEST (MusicalSafety, RecordsOnTheSameStepOrBodyTypePlayAlike)
{
    // aether 0.75 is the hard "Metal" step 4, not the bowed step 5; 0.25 is step 2, not the hard step 1.
    struct Case { const char* what; void (*first) (PresetData&); void (*second) (PresetData&); const char* selector; };
    const Case cases[] {
        { "aether 0.75 plays as step 4", [] (PresetData& s) { s.aether = 0.75f; }, [] (PresetData& s) { s.aether = 0.7f; }, "aether" },
        { "aether 0.25 plays as step 2", [] (PresetData& s) { s.aether = 0.25f; }, [] (PresetData& s) { s.aether = 0.3f; }, "aether" },
        { "drift 0.25 plays as step 2",  [] (PresetData& s) { s.drift = 0.25f; },  [] (PresetData& s) { s.drift = 0.3f; },  "drift" },
        { "body type 9 acts as 6",       [] (PresetData& s) { s.morphMode = 9; },  [] (PresetData& s) { s.morphMode = 6; },  "morphMode" },
        { "body type -3 acts as 0",      [] (PresetData& s) { s.morphMode = -3; }, [] (PresetData& s) { s.morphMode = 0; },  "morphMode" },
    };

    for (const auto& c : cases)
    {
        PresetData first, second;
        c.first (first);
        c.second (second);
        EXPECT_EQ (differingSoundFields (afterSafety (first), afterSafety (second), { c.selector }).joinIntoString (", "), "")
            << c.what;
    }

    // And the steps on either side of a tie really differ: hard strikes knock harder.
    PresetData hard, plain;
    hard.aether = 0.75f;
    plain.aether = 0.5f;
    EXPECT_NEAR (afterSafety (hard).halvoExciterKnock - afterSafety (plain).halvoExciterKnock, 0.16f, 1.0e-6f);
}

TEST (MusicalSafety, SwitchedOnChorusAndDimensionStartFromAFloor)
{
    PresetData sound;
    sound.chorus = true;
    sound.chorusAmount = 0.2f;
    sound.dimension = true;
    sound.dimensionAmount = 0.1f;

    const auto after = afterSafety (sound);
    EXPECT_FLOAT_EQ (after.chorusAmount, 0.86f);
    EXPECT_FLOAT_EQ (after.dimensionAmount, 0.88f);
    EXPECT_GT (after.chorusMix, 0.0f);
    EXPECT_GT (after.dimensionMix, 0.0f);

    sound.chorus = false;
    sound.dimension = false;
    sound.ensemble = false;
    sound.reverb = false;
    const auto off = afterSafety (sound);
    for (const auto* silent : { "chorusAmount", "chorusMix", "dimensionAmount", "dimensionMix", "ensembleMix", "reverbMix" })
        EXPECT_EQ (fieldValue (off, silent), 0.0f) << silent;
}

TEST (MusicalSafety, ForcesDelayGlassGlowAndPulseWidthOffAndSoftClipOn)
{
    PresetData sound;
    sound.delayEnabled = sound.sparkleGlowEnabled = sound.pwmEnabled = sound.filterBypass = true;
    sound.infinite = sound.breathe = true;
    sound.softClipEnabled = false;
    sound.delayFeedback = sound.delayMix = sound.sparkleMix = sound.sparkleAmount = 0.5f;
    sound.glowAmount = sound.glowMix = 0.5f;

    const auto after = afterSafety (sound);
    EXPECT_FALSE (after.delayEnabled || after.sparkleGlowEnabled || after.pwmEnabled || after.filterBypass
                  || after.infinite || after.breathe);
    EXPECT_TRUE (after.softClipEnabled);
    for (const auto* silent : { "delayFeedback", "delayMix", "sparkleMix", "sparkleAmount", "glowAmount", "glowMix" })
        EXPECT_EQ (fieldValue (after, silent), 0.0f) << silent;
}

TEST (MusicalSafety, LeavesItsSelectorsOscillatorsModulationAndModelShapesAlone)
{
    const char* const untouched[] {
        "aether", "drift", "width", "space", "morphMode", "chorus", "ensemble", "dimension", "reverb",
        "sparkleColor", "sparkleMotion", "glowWarmth", "glowBloom",
        "waveType", "osc2WaveType", "osc1Coarse", "osc2Coarse", "pulseWidth", "osc1Fine", "osc2Fine", "oscMix",
        "velocityToAmp", "velocityToFilter", "filterEnvAmount", "filterKeyTrack", "filterMode", "filterModel",
        "filterSlope", "glideTime", "noiseColor", "unisonRandomPhaseEnabled", "delayType", "delayTime", "reverbType",
        "lfo1Phase", "lfo1Smooth", "lfo1Bend", "lfo1Bias", "lfo1Shape", "lfo1Target", "lfo2Enabled",
        "lfo2Phase", "lfo2Smooth", "lfo2Bend", "lfo2Bias", "lfo2Shape", "lfo2Target",
        "lfo3Phase", "lfo3Smooth", "lfo3Bend", "lfo3Bias", "lfo3Shape",
        "matrix1Source", "matrix6Target", "matrix12Amount",
        "engine1Mode", "engine3Mode", "engine2Mix", "rnd1Rate", "rnd3Smooth", "rnd2Bias", "filter1Mode", "filter3Mode",
        "env2Attack", "env3Release", "env2Amount", "env3Rate", "auraCharacter",
        "halvoExciterTone", "halvoExciterBlur", "halvoExciterThump", "halvoExciterHumanize", "halvoExciterMass",
        "halvoExciterPressure", "halvoBodyCavity", "halvoBodyVariant", "halvoBodySize", "halvoBodyThickness",
        "halvoBodyDensity", "halvoBodyKnock",
    };

    PresetData sound;
    sound.name = "Kept";
    sound.category = "Mine";
    sound.seed = -77;

    int index = 0;
    for (const auto* identifier : untouched)
    {
        const auto* field = findSoundField (identifier);
        ASSERT_NE (field, nullptr) << identifier;
        setDistinctValue (*field, sound, index++);
    }

    const auto after = afterSafety (sound);
    for (const auto* identifier : untouched)
        EXPECT_FALSE (differingSoundFields (sound, after).contains (identifier)) << identifier;

    EXPECT_EQ (after.name, "Kept");
    EXPECT_EQ (after.category, "Mine");
    EXPECT_EQ (after.seed, -77);
}

TEST (MusicalSafety, RunningTwiceKeepsBlendingTowardTheDerivedValues)
{
    const auto once = afterSafety (PresetData {});
    const auto twice = afterSafety (once);

    const auto moved = differingSoundFields (once, twice);
    for (const auto* blended : { "cutoff", "resonance", "noiseFilterCutoff", "filterDrive", "halvoBodyWarp" })
        EXPECT_TRUE (moved.contains (blended)) << blended;

    // Fields computed from the macros alone settle at once.
    for (const auto* settled : { "lfo1Rate", "unisonSpread", "halvoStringDual", "ensembleMix" })
        EXPECT_FALSE (moved.contains (settled)) << settled;
}
