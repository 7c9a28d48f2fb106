#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/StateBlob.h"
#include "support/TempHome.h"

#include <vector>

namespace
{
using Processor = QuorindHalvoAudioProcessor;

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

class WrittenSoundsReadBackTest : public TempHomeTest
{
};

// Every sound the instrument makes (each factory sound, then INSPIRE and EVOLVE by turns),
// saved as a host state and as a preset file, restores or loads and saves again to the
// same bytes: no text it writes reads back as another number.
TEST_F (WrittenSoundsReadBackTest, EveryStateAndPresetFileSavesBackToTheByte)
{
    constexpr int generatedSounds = 300;
    Processor source, target;
    source.seedPresetGenerator (4040);

    ASSERT_FALSE (source.getFactoryPresets().empty());
    std::vector<PresetData> sounds (source.getFactoryPresets().begin(), source.getFactoryPresets().end());
    for (int i = 0; i < generatedSounds; ++i)
    {
        sounds.push_back (i % 2 == 0 ? source.createRandomQuorindPreset() : source.evolveCurrentQuorindPreset());
        source.applyPresetData (sounds.back());
    }

    const auto file = home.getChildFile ("Round Trip.adpreset");
    int statesDiffering = 0, filesDiffering = 0;

    for (const auto& sound : sounds)
    {
        source.applyPresetData (sound);

        const auto state = saveState (source);
        restoreState (target, state);
        if (saveState (target) != state && ++statesDiffering <= 5)
            ADD_FAILURE() << "the state of \"" << sound.name << "\" saves back changed";

        ASSERT_EQ (source.saveCurrentPresetToFile (file), PresetSaveProblem::none);
        const auto written = contentOf (file);
        ASSERT_TRUE (target.loadPresetFile (file));
        ASSERT_EQ (target.saveCurrentPresetToFile (file), PresetSaveProblem::none);
        if (contentOf (file) != written && ++filesDiffering <= 5)
            ADD_FAILURE() << "the preset file of \"" << sound.name << "\" saves back changed";
    }

    EXPECT_EQ (statesDiffering, 0) << "of " << sounds.size();
    EXPECT_EQ (filesDiffering, 0) << "of " << sounds.size();
}
