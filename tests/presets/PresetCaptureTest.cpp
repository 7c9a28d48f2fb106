#include "support/TempHome.h"

#include "OfflineHost.h"
#include "processor/PluginProcessor.h"

namespace
{
void setPlainValue (QuorindHalvoAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void runOneBlock (OfflineHost& host)
{
    juce::AudioBuffer<float> buffer (host.getNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    host.processBlock (buffer, midi);
}

using PresetCaptureTest = TempHomeTest;
} // namespace

TEST_F (PresetCaptureTest, BeforeAnyBlockEngineFieldsAreRecordDefaults)
{
    QuorindHalvoAudioProcessor processor;
    processor.currentPresetName = "Something Else";

    const auto captured = processor.captureCurrentPresetData();
    const PresetData defaults;
    const auto& cedar = processor.factoryPresets.front();

    EXPECT_EQ (captured.name, "Resonant Origin");
    EXPECT_EQ (captured.category, "All Sounds");
    EXPECT_EQ (captured.seed, cedar.seed);

    // From the parameters: the applied factory sound.
    EXPECT_EQ (captured.aether, cedar.aether);
    EXPECT_EQ (captured.morphMode, cedar.morphMode);
    EXPECT_NEAR (captured.halvoExciterTone, cedar.halvoExciterTone, 0.0005f); // on the 0.001 grid
    // From the engine, which has not run yet.
    EXPECT_EQ (captured.attack, defaults.attack);
    EXPECT_EQ (captured.osc2Coarse, defaults.osc2Coarse);
    EXPECT_EQ (captured.filter1Mode, defaults.filter1Mode);
}

TEST_F (PresetCaptureTest, EngineFieldsCarryWhatTheSafetyStepPlays)
{
    OfflineHost host;
    auto& processor = host.getQuorindProcessor();

    setPlainValue (processor, "delayEnabled", 1.0f);
    setPlainValue (processor, "delayMix", 0.4f);
    setPlainValue (processor, "lfo2Enabled", 0.0f);
    setPlainValue (processor, "softClipEnabled", 0.0f);
    setPlainValue (processor, "filterBypass", 1.0f);
    setPlainValue (processor, "pwmEnabled", 1.0f);
    setPlainValue (processor, "sparkleGlowEnabled", 1.0f);
    setPlainValue (processor, "infinite", 1.0f);
    setPlainValue (processor, "breathe", 1.0f);
    setPlainValue (processor, "lfo1Target", 5.0f);
    setPlainValue (processor, "lfo2Target", 9.0f);
    setPlainValue (processor, "osc2Coarse", 12.0f);
    runOneBlock (host);

    const auto captured = processor.captureCurrentPresetData();

    EXPECT_FALSE (captured.delayEnabled);
    EXPECT_EQ (captured.delayFeedback, 0.0f);
    EXPECT_EQ (captured.delayMix, 0.0f);
    EXPECT_TRUE (captured.lfo2Enabled);
    EXPECT_TRUE (captured.softClipEnabled);
    EXPECT_FALSE (captured.filterBypass);
    EXPECT_EQ (captured.osc2Coarse, 12);

    // Taken from the parameters, not from what the engine plays.
    EXPECT_TRUE (captured.pwmEnabled);
    EXPECT_TRUE (captured.sparkleGlowEnabled);

    EXPECT_FALSE (captured.infinite);
    EXPECT_FALSE (captured.breathe);
    EXPECT_EQ (captured.lfo1Target, 0);
    EXPECT_EQ (captured.lfo2Target, 0);
}

TEST_F (PresetCaptureTest, AfterAnApplyAndBeforeABlockTheSoundsAreMixed)
{
    OfflineHost host;
    auto& processor = host.getQuorindProcessor();
    runOneBlock (host);

    const auto& cedar = processor.factoryPresets[0];
    const auto& bronze = processor.factoryPresets[1];
    ASSERT_NE (cedar.waveType, bronze.waveType);
    ASSERT_NE (cedar.morphMode, bronze.morphMode);

    processor.applyPresetData (bronze);
    const auto mixed = processor.captureCurrentPresetData();

    EXPECT_EQ (mixed.morphMode, bronze.morphMode);   // parameter
    EXPECT_EQ (mixed.waveType, cedar.waveType);      // engine, still the previous sound
    EXPECT_EQ (mixed.seed, bronze.seed);

    runOneBlock (host);
    const auto settled = processor.captureCurrentPresetData();
    EXPECT_EQ (settled.waveType, bronze.waveType);

    // The seed is the pending one, not the field of the engine's record.
    processor.pendingPresetSeed = 123;
    EXPECT_EQ (processor.captureCurrentPresetData().seed, 123);
}
