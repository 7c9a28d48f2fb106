/*
 * Tests the preset generator's steps: how the aether, drift and morphMode fields pick exciter,
 * string and body steps, how many random draws the deep profile takes and in what order, the
 * ranges it draws from, how evolving blends new draws with old values, and what finalisation
 * clamps and snaps. The helpers build a record from the three selecting fields, count the draws
 * the profile took from a seeded source, and compare two records across every field in the sound
 * field table.
 */
#include <gtest/gtest.h>

#include "presets/GeneratorSteps.h"
#include "sound/SoundFieldTable.h"

namespace
{
// Only the three fields that choose the exciter, string mode and body are set; every other field
// keeps its default.
PresetData recordWith (float aether, float drift, int morphMode)
{
    PresetData sound;
    sound.aether = aether;
    sound.drift = drift;
    sound.morphMode = morphMode;
    return sound;
}

// How many nextFloat calls the deep profile made on a source seeded with `seed`.
int countDraws (PresetData sound, juce::int64 seed, bool evolving)
{
    // The value drawn right after the profile is matched against a replay from the same seed. If
    // the profile took 39 draws, the replay's call with draws equal to 39 returns that value. No
    // match within 64 draws gives -1.
    juce::Random used (seed);
    applyGeneratedHalvoDeepProfile (sound, used, evolving);
    const float next = used.nextFloat();

    juce::Random fresh (seed);
    for (int draws = 0; draws < 64; ++draws)
        if (fresh.nextFloat() == next)
            return draws;

    return -1;
}

bool identicalFields (const PresetData& a, const PresetData& b)
{
    // Each table field is compared by its kind. Seed, name and category are not in the table, so
    // they are compared separately at the end.
    for (const auto& field : getSoundFieldTable())
    {
        switch (field.kind)
        {
            case SoundFieldKind::Float:  if (field.floatIn (a) != field.floatIn (b)) return false; break;
            case SoundFieldKind::Int:    if (field.intIn (a) != field.intIn (b)) return false; break;
            case SoundFieldKind::Switch: if (field.switchIn (a) != field.switchIn (b)) return false; break;
        }
    }
    return a.seed == b.seed && a.name == b.name && a.category == b.category;
}
} // namespace

TEST (GeneratorSteps, ModeIndicesRoundSixthsHalfToEvenAndClamp)
{
    struct Case { float macro; int step; };
    // Each macro is held to 0..1, times six, and rounded half to even. For example, 0.4 gives 2.4,
    // which rounds to step 2.
    const Case cases[] {
        { 0.75f, 4 },   // 4.5 rounds to the even step: Metal, not Bow
        { 1.2f, 6 },    // above 1 counts as 1
        { -0.3f, 0 },   // below 0 counts as 0
        { 0.4f, 2 },
        { 0.25f, 2 },   // 1.5 rounds to 2
        { 0.0833333358f, 0 }, // 0.5 in single precision rounds to 0
    };

    for (const auto& c : cases)
    {
        // The same cases go through aether for the exciter and drift for the string mode, so both
        // must snap alike.
        EXPECT_EQ (exciterTypeOf (recordWith (c.macro, 0.0f, 0)), c.step) << c.macro;
        EXPECT_EQ (stringModeOf (recordWith (0.0f, c.macro, 0)), c.step) << c.macro;
    }

    // morphMode values outside the range, 9 above and -2 below, still give a body type: crystal
    // and wood.
    EXPECT_EQ (bodyTypeOf (recordWith (0.0f, 0.0f, 9)), BodyType::crystal);
    EXPECT_EQ (bodyTypeOf (recordWith (0.0f, 0.0f, -2)), BodyType::wood);
    EXPECT_EQ (snapToSixths (0.4f), 2.0f / 6.0f);
}

TEST (GeneratorSteps, DeepProfileDraws38Or39TimesByExciterType)
{
    // Wood, Metal and Hammer rows name four fields, the others five.
    const int expected[7] { 39, 39, 39, 38, 38, 39, 38 };

    // Aether type/6 snaps to exciter step type, drift 0.5 gives string step 3, and morphMode picks
    // body type. Both evolving settings must take the same number of draws.
    for (int type = 0; type < 7; ++type)
        for (bool evolving : { false, true })
            EXPECT_EQ (countDraws (recordWith ((float) type / 6.0f, 0.5f, type), 4242 + type, evolving), expected[type])
                << "exciter type " << type << (evolving ? " evolving" : "");
}

TEST (GeneratorSteps, DeepProfileIsDeterministicForASeed)
{
    // Two copies share seed 99. Equal next ints show that both sources also consumed the same
    // number of draws.
    auto a = recordWith (0.5f, 0.8f, BodyType::hollow);
    auto b = a;
    juce::Random randomA (99), randomB (99);

    applyGeneratedHalvoDeepProfile (a, randomA, false);
    applyGeneratedHalvoDeepProfile (b, randomB, false);

    EXPECT_TRUE (identicalFields (a, b));
    EXPECT_EQ (randomA.nextInt(), randomB.nextInt());
}

TEST (GeneratorSteps, DrawOrderFollowsTheGroups)
{
    // Finger exciter, Pure string, Wood body: five exciter draws, six common, four
    // materials, sixteen body, eight string.
    auto sound = recordWith (0.0f, 0.0f, BodyType::wood);
    juce::Random random (5713920);
    applyGeneratedHalvoDeepProfile (sound, random, false);

    juce::Random replay (5713920);
    // u[i] is the profile's i-th draw. The exciter takes u[0..4], common u[5..10], materials
    // u[11..14], body u[15..30] and string u[31..38].
    float u[39];
    for (auto& draw : u)
        draw = replay.nextFloat();

    // Each field is lo + (hi - lo) * u. The check is exact float equality, so the expression must
    // match the generator's operation order.
    EXPECT_EQ (sound.halvoExciterContact, 0.56f + (0.92f - 0.56f) * u[0]);
    EXPECT_EQ (sound.halvoExciterMass, 0.18f + (0.42f - 0.18f) * u[4]);
    EXPECT_EQ (sound.halvoExciterTone, 0.24f + (0.82f - 0.24f) * u[5]);
    EXPECT_EQ (sound.halvoExciterGrain, 0.02f + (0.34f - 0.02f) * u[10]);
    EXPECT_EQ (sound.halvoBodyWood, 0.68f + (0.88f - 0.68f) * u[11]);
    EXPECT_EQ (sound.halvoBodyDark, 0.12f + (0.32f - 0.12f) * u[14]);
    EXPECT_EQ (sound.halvoBodyModalQ, 0.34f + (0.78f - 0.34f) * u[15]);
    EXPECT_EQ (sound.halvoBodyVariant, 0.10f + (0.86f - 0.10f) * u[19]);
    EXPECT_EQ (sound.halvoBodyDrive, 0.08f + (0.46f - 0.08f) * u[30]);
    EXPECT_EQ (sound.halvoStringDamping, 0.12f + (0.58f - 0.12f) * u[31]);
    EXPECT_EQ (sound.halvoStringOvertone, 0.12f + (0.74f - 0.12f) * u[38]);

    // Fields the Finger row does not name keep their values.
    const PresetData defaults;
    EXPECT_EQ (sound.halvoExciterKnock, defaults.halvoExciterKnock);
    EXPECT_EQ (sound.halvoExciterBow, defaults.halvoExciterBow);
}

TEST (GeneratorSteps, ConditionalRangesFollowExciterBodyAndString)
{
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        auto bowOnCrystal = recordWith (5.0f / 6.0f, 0.0f, BodyType::crystal);
        // The source is not reseeded for hammerOnBass, so each seed's second record draws from
        // where the first left off.
        juce::Random random (seed);
        applyGeneratedHalvoDeepProfile (bowOnCrystal, random, false);

        EXPECT_GE (bowOnCrystal.halvoStringBow, 0.42f);
        EXPECT_LT (bowOnCrystal.halvoStringBow, 0.90f);
        EXPECT_GE (bowOnCrystal.halvoBodyWood, 0.0f);   // target 0.08 gives [0, 0.18]
        EXPECT_LT (bowOnCrystal.halvoBodyWood, 0.18f);
        EXPECT_GE (bowOnCrystal.halvoBodyModalQ, 0.62f);

        // Aether 1 snaps to exciter step 6 and drift 5/6 to string step 5.
        auto hammerOnBass = recordWith (1.0f, 5.0f / 6.0f, BodyType::darkBody);
        applyGeneratedHalvoDeepProfile (hammerOnBass, random, false);

        EXPECT_GE (hammerOnBass.halvoBodyKnock, 0.22f);
        EXPECT_LT (hammerOnBass.halvoBodyKnock, 0.70f);
        EXPECT_GE (hammerOnBass.halvoStringDamping, 0.42f);
        EXPECT_GE (hammerOnBass.halvoBodyThickness, 0.48f);
        EXPECT_LT (hammerOnBass.halvoStringBow, 0.34f);
    }
}

TEST (GeneratorSteps, EvolvingPullsEachFieldPartOfTheWayAndClamps)
{
    auto entry = recordWith (0.0f, 0.0f, BodyType::wood);
    entry.halvoExciterContact = 0.5f;    // exciter row, 0.42
    entry.halvoExciterTone = 0.5f;       // common exciter, 0.34
    entry.halvoBodyGlass = 0.5f;         // materials, 0.48
    entry.halvoBodyVariant = 0.5f;       // body variant, 0.34
    entry.halvoBodyModalQ = 0.5f;        // body, 0.42
    entry.halvoStringHarmonic = 0.5f;    // string, 0.42
    // The wood body draws within 0.68..0.88, so -4 + (0.88 + 4) * 0.48 is about -1.66, which then
    // clamps to 0.
    entry.halvoBodyWood = -4.0f;         // far outside: 48 percent of the way still ends below 0
    entry.halvoExciterEnergy = 3.0f;     // far above: clamps to 1

    auto drawn = entry;
    juce::Random plain (7);
    applyGeneratedHalvoDeepProfile (drawn, plain, false);

    auto evolved = entry;
    // Seed 7 in both runs gives the evolving run the same draws the plain run stored in drawn.
    juce::Random evolving (7);
    applyGeneratedHalvoDeepProfile (evolved, evolving, true);

    // For example, an old value of 0.5, a draw of 0.9 and k of 0.42 give 0.5 + 0.4 * 0.42 = 0.668.
    auto pulled = [] (float old, float draw, float k) { return juce::jlimit (0.0f, 1.0f, old + (draw - old) * k); };

    EXPECT_EQ (evolved.halvoExciterContact, pulled (0.5f, drawn.halvoExciterContact, 0.42f));
    EXPECT_EQ (evolved.halvoExciterTone, pulled (0.5f, drawn.halvoExciterTone, 0.34f));
    EXPECT_EQ (evolved.halvoBodyGlass, pulled (0.5f, drawn.halvoBodyGlass, 0.48f));
    EXPECT_EQ (evolved.halvoBodyVariant, pulled (0.5f, drawn.halvoBodyVariant, 0.34f));
    EXPECT_EQ (evolved.halvoBodyModalQ, pulled (0.5f, drawn.halvoBodyModalQ, 0.42f));
    EXPECT_EQ (evolved.halvoStringHarmonic, pulled (0.5f, drawn.halvoStringHarmonic, 0.42f));
    EXPECT_EQ (evolved.halvoBodyWood, 0.0f);
    EXPECT_EQ (evolved.halvoExciterEnergy, 1.0f);
}

TEST (GeneratorSteps, DeepProfileRederivesDepthAirAndWarmthFromTheBody)
{
    auto sound = recordWith (0.0f, 0.0f, BodyType::glass);
    sound.air = 0.5f;
    sound.warmth = 0.5f;
    juce::Random random (11);
    applyGeneratedHalvoDeepProfile (sound, random, false);

    // The old air and warmth of 0.5 are blended with the drawn body fields. The parentheses follow
    // the generator's order so that exact float equality holds.
    EXPECT_EQ (sound.depth, sound.halvoBodyBloom * 0.16f + (sound.halvoBodyResonance * 0.32f + 0.35f));
    EXPECT_EQ (sound.air, (0.5f * 0.62f + sound.halvoBodyAir * 0.24f) + sound.halvoBodyGlass * 0.18f);
    EXPECT_EQ (sound.warmth, (0.5f * 0.58f + sound.halvoBodyWood * 0.3f) + (1.0f - sound.halvoBodyMetal) * 0.1f);
}

TEST (GeneratorSteps, FinalisationHoldsRangesAndSnapsTheModeMacros)
{
    PresetData sound;
    sound.aether = 0.4f;
    sound.drift = 0.75f;
    sound.morphMode = 11;
    sound.osc1Fine = 2.0f;
    sound.osc2Fine = -2.0f;
    sound.env2Release = 9.0f;
    sound.env3Release = 0.0f;
    sound.lfo2Depth = 0.002f;
    sound.lfo2Target = 7;
    // Aether 0.4 snaps to 2/6 and drift 0.75 (4.5) rounds to even step 4. MorphMode 11 ends at 6.
    // The fine and release values are pulled into their ranges, so osc1Fine and osc2Fine end at
    // different bounds.
    finalizeGeneratedQuorindPreset (sound);

    EXPECT_EQ (sound.aether, 2.0f / 6.0f);
    EXPECT_EQ (sound.drift, 4.0f / 6.0f);
    EXPECT_EQ (sound.morphMode, 6);
    EXPECT_EQ (sound.osc1Fine, 0.55f);
    EXPECT_EQ (sound.osc2Fine, -0.8f);
    EXPECT_EQ (sound.env2Release, 2.2f);
    EXPECT_EQ (sound.env3Release, 0.08f);
    EXPECT_EQ (sound.lfo2Target, 0);
    EXPECT_FALSE (sound.delayEnabled);
    EXPECT_EQ (sound.delayMix, 0.0f);
    EXPECT_TRUE (sound.softClipEnabled);
    EXPECT_FALSE (sound.pwmEnabled);
    EXPECT_FALSE (sound.filterBypass);

    PresetData keepsTarget;
    // A depth of 0.0021 keeps the target while 0.002 cleared it, so finalisation clears an LFO 2
    // target at 0.002 and keeps it at 0.0021.
    keepsTarget.lfo2Depth = 0.0021f;
    keepsTarget.lfo2Target = 7;
    finalizeGeneratedQuorindPreset (keepsTarget);
    EXPECT_EQ (keepsTarget.lfo2Target, 7);
}
