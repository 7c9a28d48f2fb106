/*
 * Pins down the text helpers behind the preset cards: percent formatting, gain in decibels, the
 * cutoff bar level, clamped name lookups, the current-preset info line, and the label and text
 * rows built from a PresetData. Expectations are exact strings, so any change to spacing or
 * separators in those helpers must be mirrored here.
 */
#include <gtest/gtest.h>

#include "editor/pages/PresetCardText.h"

TEST (PresetCardText, PercentClampsAndRoundsHalvesAwayFromZero)
{
    // 0.125 is 12.5% and rounds up to 13%; 0.375 is 37.5% and gives 38%. -0.2 clamps to 0% and 1.7
    // to 100%.
    const std::vector<std::pair<float, const char*>> cases {
        { 0.125f, "13%" }, { 0.375f, "38%" }, { -0.2f, "0%" }, { 1.7f, "100%" }, { 0.0f, "0%" }, { 0.5f, "50%" },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ (cardPercent (value), expected) << value;
}

TEST (PresetCardText, GainIsShownInDecibelsWithAnEightyDecibelFloor)
{
    EXPECT_EQ (gainInDecibels (1.0f), "0.0 dB");
    // 20 * log10 (0.72) is about -2.853, shown to one decimal as -2.9.
    EXPECT_EQ (gainInDecibels (0.72f), "-2.9 dB");
    // Zero and negative gains have no finite logarithm, so they show the -80 dB floor.
    EXPECT_EQ (gainInDecibels (0.0f), "-80.0 dB");
    EXPECT_EQ (gainInDecibels (-3.0f), "-80.0 dB");
    // 20 * log10 (2) is about 6.02; there is no upper clamp.
    EXPECT_EQ (gainInDecibels (2.0f), "6.0 dB");
}

TEST (PresetCardText, CutoffBarIsFullAtEighteenKilohertz)
{
    // 12000 / 18000 = 2/3; 20000 is above 18 kHz and clamps to 1, and a negative cutoff clamps to
    // 0.
    EXPECT_FLOAT_EQ (cutoffBarLevel (12000.0f), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (cutoffBarLevel (20000.0f), 1.0f);
    EXPECT_FLOAT_EQ (cutoffBarLevel (-5.0f), 0.0f);
}

TEST (PresetCardText, NamesClampTheirIndex)
{
    // An index past the end gives the last name and a negative one gives the first.
    EXPECT_EQ (getWaveName (9), "Hybrid");
    EXPECT_EQ (getWaveName (-1), "Modal");
    EXPECT_EQ (getEngineModeName (7), "Hybrid");
    EXPECT_EQ (getReverbTypeName (6), "Cloud");
    EXPECT_EQ (getDelayTypeName (8), "Cloud");
    EXPECT_EQ (getMorphModeName (12), "Crystal");
    // The flag picks "Factory" or "User / Unsaved", and the number is shown through its body-type
    // name (3 gives Hybrid, 0 gives Wood).
    EXPECT_EQ (currentPresetInfoLine (true, "All Sounds", 3), "Factory  |  All Sounds  |  Body Type: Hybrid");
    EXPECT_EQ (currentPresetInfoLine (false, "Night", 0), "User / Unsaved  |  Night  |  Body Type: Wood");
}

TEST (PresetCardText, RowsShowTheSoundsValues)
{
    QuorindHalvoAudioProcessor::PresetData sound;
    sound.aether = 0.125f;
    sound.drift = -0.2f;
    sound.tone = 1.7f;
    sound.unisonVoices = 1;
    sound.unisonSpread = 12.0f;
    sound.glideTime = 0.05f;
    sound.gain = 0.72f;
    sound.seed = -42;
    sound.cutoff = 12000.0f;
    sound.resonance = 0.125f;
    sound.filterDrive = 1.0f;
    sound.waveType = 1;
    sound.osc2WaveType = 3;
    sound.osc1Coarse = -12;
    sound.osc2Coarse = 7;
    sound.engine1Mode = 0;
    sound.engine2Mode = 7;
    sound.engine3Mode = 2;
    sound.reverbType = 2;
    sound.delayType = 4;

    const auto summary = currentPresetRows (sound);
    EXPECT_EQ (summary[0].label, "Macros");
    // aether, drift and tone appear as Excite, Motion and Hue, with the same clamping and rounding
    // as cardPercent.
    EXPECT_EQ (summary[0].text, "Excite 13%  Motion 0%  Hue 100%");
    // One voice still reads "voices"; spread has one decimal and glide two.
    EXPECT_EQ (summary[3].text, "1 voices  |  Spread 12.0 ct  |  Glide 0.05 s");
    EXPECT_EQ (summary[4].text, "-2.9 dB  |  Seed -42");

    const auto snapshot = engineSnapshotRows (sound);
    // Wave types 1 and 3 are Saw and Square; coarse values keep their sign.
    EXPECT_EQ (snapshot[0].text, "Saw / Square  |  Coarse -12 / 7");
    // Engine modes 0, 7 and 2 give Osc, Hybrid (7 clamped) and Modal.
    EXPECT_EQ (snapshot[1].text, "Osc  |  Hybrid  |  Modal");
    // A whole-number cutoff has no decimals; 850.5 below keeps one.
    EXPECT_EQ (snapshot[2].text, "Cutoff 12000 Hz  |  Res 13%  |  Drive 100%");
    EXPECT_EQ (snapshot[3].text, "Reverb Hall  |  Delay Dub");

    sound.cutoff = 850.5f;
    EXPECT_TRUE (engineSnapshotRows (sound)[2].text.startsWith ("Cutoff 850.5 Hz"));
    sound.cutoff = 20000.0f;
    // Bar 1 is the cutoff bar, full at 20000 through cutoffBarLevel's clamp.
    const auto bars = engineSnapshotBars (sound);
    EXPECT_EQ (bars[1].label, "CUTOFF");
    EXPECT_FLOAT_EQ (bars[1].value, 1.0f);
    EXPECT_TRUE (engineSnapshotRows (sound)[2].text.startsWith ("Cutoff 20000 Hz"));
}
