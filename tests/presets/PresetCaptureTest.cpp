#include "support/PresetLibraryFields.h"
#include "support/ProcessorTest.h"

#include "OfflineHost.h"

#include <map>

namespace
{
// A block with a few notes, so that the engine has played the sound and rewritten its
// working copy through the safety step.
void runBlocks (OfflineHost& host, int count)
{
    juce::AudioBuffer<float> buffer (host.getNumOutputChannels(), 256);
    for (int block = 0; block < count; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (int key : { 48, 55, 64 })
            {
                const juce::uint8 on[] { 0x90, (juce::uint8) key, 100 };
                midi.addEvent (on, 3, 10);
            }
        host.processBlock (buffer, midi);
    }
}

std::map<juce::String, float> parameterValues (QuorindHalvoAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = processor.parameterState.getRawParameterValue (withId->paramID)->load();
    return values;
}

// Values the safety step would change or that the engine used to report otherwise.
void setValuesTheEnginePlaysDifferently (QuorindHalvoAudioProcessor& processor)
{
    setPlainValue (processor, "delayEnabled", 1.0f);
    setPlainValue (processor, "delayFeedback", 0.6f);
    setPlainValue (processor, "delayMix", 0.4f);
    setPlainValue (processor, "lfo2Enabled", 0.0f);
    setPlainValue (processor, "softClipEnabled", 0.0f);
    setPlainValue (processor, "filterBypass", 1.0f);
    setPlainValue (processor, "cutoff", 2743.0f);
    setPlainValue (processor, "filterDrive", 0.671f);
    setPlainValue (processor, "noiseFilterCutoff", 5988.0f);
    setPlainValue (processor, "gain", 1.6f);
    setPlainValue (processor, "chorusMix", 0.9f);
    setPlainValue (processor, "attack", 0.0f);
}

using PresetCaptureTest = TempHomeTest;
} // namespace

// Capture takes every sound field as the user set it, so applying the capture changes no
// parameter, whether or not the engine has played in between. Only the four fields the
// record always holds at 0 / off move their parameters there.
TEST_F (PresetCaptureTest, ApplyingACaptureLeavesEveryParameterAsItWas)
{
    struct Case
    {
        const char* name;
        int factoryIndex;
        bool unsafeValues;
        int blocks;
    };
    const Case cases[] {
        { "start-up sound, no block", -1, false, 0 },
        { "start-up sound, blocks", -1, false, 8 },
        { "factory sound 7, blocks", 7, false, 8 },
        { "factory sound 23, no block", 23, false, 0 },
        { "values the safety step changes, no block", 3, true, 0 },
        { "values the safety step changes, blocks", 3, true, 8 },
    };
    const std::map<juce::String, float> heldAtZero { { "infinite", 0.0f }, { "breathe", 0.0f },
                                                     { "lfo1Target", 0.0f }, { "lfo2Target", 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OfflineHost host;
        auto& processor = host.getQuorindProcessor();
        if (c.factoryIndex >= 0)
            processor.applyPresetData (processor.getFactoryPresets()[(size_t) c.factoryIndex]);
        if (c.unsafeValues)
            setValuesTheEnginePlaysDifferently (processor);
        setPlainValue (processor, "lfo1Target", 5.0f);
        setPlainValue (processor, "infinite", 1.0f);
        runBlocks (host, c.blocks);

        const auto before = parameterValues (processor);
        processor.applyPresetData (processor.captureCurrentPresetData());
        runBlocks (host, c.blocks);
        const auto after = parameterValues (processor);

        ASSERT_EQ (after.size(), 243u);
        for (const auto& [id, value] : after)
        {
            const auto zero = heldAtZero.find (id);
            EXPECT_EQ (value, zero != heldAtZero.end() ? zero->second : before.at (id)) << id;
        }
    }
}

TEST_F (PresetCaptureTest, CaptureTakesNameCategoryDefaultsAndThePendingSeed)
{
    QuorindHalvoAudioProcessor processor;
    libraryFieldsOf (processor).currentPresetName = "Something Else";
    processor.pendingPresetSeed = -123;

    const auto captured = processor.captureCurrentPresetData();
    EXPECT_EQ (captured.name, "Resonant Origin");
    EXPECT_EQ (captured.category, "All Sounds");
    EXPECT_EQ (captured.seed, -123);
}

// Saving, loading and saving again writes the same file, however often it goes round and
// whether or not the sound played in between.
TEST_F (PresetCaptureTest, SaveLoadSaveWritesTheSameFileByteForByte)
{
    for (const int factoryIndex : { 0, 3, 41 })
    {
        SCOPED_TRACE ("factory sound " + std::to_string (factoryIndex));
        OfflineHost host;
        auto& processor = host.getQuorindProcessor();
        processor.applyPresetData (processor.getFactoryPresets()[(size_t) factoryIndex]);
        runBlocks (host, 4);

        const auto file = home.getChildFile ("Round Trip.adpreset");
        ASSERT_EQ (processor.saveCurrentPresetToFile (file), PresetSaveProblem::none);
        juce::MemoryBlock first;
        ASSERT_TRUE (file.loadFileAsData (first));

        for (int round = 0; round < 4; ++round)
        {
            ASSERT_TRUE (processor.loadPresetFile (file));
            runBlocks (host, round % 2 == 0 ? 4 : 0);
            ASSERT_EQ (processor.saveCurrentPresetToFile (file), PresetSaveProblem::none);

            juce::MemoryBlock again;
            ASSERT_TRUE (file.loadFileAsData (again));
            ASSERT_EQ (again, first) << "round " << round;
        }
    }
}
