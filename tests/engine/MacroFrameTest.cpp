/*
 * Checks buildMacroFrame, which turns the macro inputs and a sound into a MacroFrame of derived
 * controls. Each test builds inputs with allMacros and a sound from quietSound, then compares
 * frame fields against hand-traced numbers. Together they cover how the body type is clamped, the
 * floors reached with every macro at zero, the caps on derived controls, which values follow the
 * live inputs rather than the sound, and how a middle tone couples into other lanes.
 */
#include "engine/MacroFrame.h"

#include <gtest/gtest.h>

namespace
{
MacroInputs allMacros (float value)
{
    return { value, value, value, value, value, value, value, value, value, value, value };
}

// Zeroes the internal motions, slow drift, unison spread and filter drive, and centres the
// oscillator mix, so only the macros and the body type chosen by morphMode move the frame.
PresetData quietSound (int morphMode)
{
    PresetData sound;
    sound.morphMode = morphMode;
    sound.internalMotion1 = sound.internalMotion2 = sound.internalMotion3 = sound.slowDriftAmount = 0.0f;
    sound.unisonSpread = 0.0f;
    sound.oscMix = 0.5f;
    sound.filterDrive = 0.0f;
    return sound;
}
} // namespace

TEST (MacroFrameTest, TheBodyTypeClampsIntoItsRange)
{
    const auto inputs = allMacros (0.4f);
    const auto wood = buildMacroFrame (inputs, quietSound (0));
    const auto crystal = buildMacroFrame (inputs, quietSound (6));

    // Out-of-range modes must give frames byte-identical to the nearest end: -3 matches mode 0 and
    // 9 matches mode 6. The last check proves those two ends really differ.
    for (const auto& [morphMode, expected] : { std::pair { -3, wood }, std::pair { 9, crystal } })
    {
        const auto frame = buildMacroFrame (inputs, quietSound (morphMode));
        EXPECT_EQ (std::memcmp (&frame, &expected, sizeof (MacroFrame)), 0) << "morphMode " << morphMode;
    }
    EXPECT_NE (wood.tone, crystal.tone);
}

TEST (MacroFrameTest, WithEveryMacroAtZeroTheBiasStillActsAtItsFloor)
{
    const auto frame = buildMacroFrame (allMacros (0.0f), quietSound (6));

    // At zero macros the expected lanes are 0.32 times a per-lane floor, so tone is 0.32 x 0.16 =
    // 0.0512.
    EXPECT_FLOAT_EQ (frame.tone, 0.32f * 0.16f);
    EXPECT_FLOAT_EQ (frame.air, 0.32f * 0.3f);
    EXPECT_FLOAT_EQ (frame.glass, 0.32f * 0.26f);
    EXPECT_FLOAT_EQ (frame.warmth, 0.08f - 0.32f * 0.08f * (1.0f - 0.42f)); // a dark tone adds warmth, Crystal takes some
    // Exact equality: coreOscMix is 0.5 plus 0.08 per unit of depth, and toneBipolar maps tone
    // 0..1 onto -1..1.
    EXPECT_EQ (frame.coreOscMix, 0.5f + 0.08f * frame.depth);
    EXPECT_EQ (frame.toneBipolar, 2.0f * (frame.tone - 0.5f));
}

TEST (MacroFrameTest, DerivedControlsStopAtTheirLimits)
{
    auto sound = quietSound (3);
    sound.unisonSpread = 34.0f;
    sound.oscMix = 1.0f;
    sound.filterDrive = 5.0f;
    const auto high = buildMacroFrame (allMacros (1.0f), sound);

    // With every macro at 1 and the sound pushed high, the controls sit at their caps: 44 cents of
    // spread, a mix of 0.82 and pre-drive of 1. With mix and macros at 0, the mix floor is 0.18.
    EXPECT_EQ (high.unisonSpreadCents, 44.0f);
    EXPECT_EQ (high.coreOscMix, 0.82f);
    EXPECT_EQ (high.preDrive, 1.0f);
    EXPECT_EQ (high.airSquared, high.air * high.air);

    sound.oscMix = 0.0f;
    EXPECT_EQ (buildMacroFrame (allMacros (0.0f), sound).coreOscMix, 0.18f);
}

TEST (MacroFrameTest, GlassAndGlowFollowTheLiveInputsNotTheSound)
{
    auto inputs = allMacros (0.5f);
    inputs.sparkleAmount = 0.8f;
    inputs.glowAmount = 0.6f;
    auto sound = quietSound (3);
    sound.sparkleAmount = sound.glowAmount = 0.0f;

    const auto frame = buildMacroFrame (inputs, sound);
    // The sound's sparkle and glow are 0, so nonzero results can only come from the inputs, raised
    // to the powers 1.16 and 1.04.
    EXPECT_FLOAT_EQ (frame.glass, std::pow (0.8f, 1.16f));
    EXPECT_FLOAT_EQ (frame.glow, std::pow (0.6f, 1.04f));
}

TEST (MacroFrameTest, AMiddleToneCouplesOnlyThroughAirAndWarmth)
{
    auto inputs = allMacros (0.0f);
    inputs.tone = 0.5f;
    inputs.air = 1.0f;
    inputs.warmth = 0.5f;
    inputs.aether = 1.0f;
    inputs.depth = 1.0f;

    // Air brightens the tone, warmth at 0.5 neither darkens it nor gains from it; Hybrid
    // then pulls both lanes with the full strength.
    const float tone = 0.5f + 0.08f * 0.5f;
    // Hybrid (mode 3) maps each lane x to 0.94 x + 0.08, so tone 0.54 becomes 0.5876.
    const auto frame = buildMacroFrame (inputs, quietSound (3));
    EXPECT_FLOAT_EQ (frame.tone, 0.94f * tone + 0.08f);
    EXPECT_FLOAT_EQ (frame.warmth, 0.94f * 0.5f + 0.08f);
}
