#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <algorithm>

// Saves on a real folder that ignores case and numbers each name on its own: the CTest
// SavesAndRendersOnACaseInsensitiveFileSystem puts the test's home on exFAT through FUSE,
// which Linux does not flag as ignoring case. Where the home keeps case, they skip.
namespace
{
class CaseInsensitiveFileSystemTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        folder = userPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        const auto probe = folder.getChildFile ("Probe");
        ASSERT_TRUE (probe.create().wasOk());
        const bool ignoresCase = folder.getChildFile ("PROBE").exists();
        ASSERT_TRUE (probe.deleteFile());

        if (! ignoresCase)
            GTEST_SKIP() << "the test's home keeps letter case";
    }

    static juce::StringArray sortedNames (const QuorindHalvoAudioProcessor& p)
    {
        juce::StringArray names;
        for (const auto& preset : p.userPresets)
            names.add (preset.name);
        names.sort (false);
        return names;
    }

    juce::StringArray presetFileNames() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.adpreset"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder;
};
} // namespace

TEST_F (CaseInsensitiveFileSystemTest, ASaveOverACaseVariantTakesItsEntryAndStar)
{
    {
        QuorindHalvoAudioProcessor processor;
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
        ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Other")), PresetSaveProblem::none);

        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

        EXPECT_EQ (sortedNames (processor), juce::StringArray ("Other", "pad"));
        EXPECT_EQ (processor.favourites, juce::StringArray ("U:pad"));
        EXPECT_EQ (presetFileNames(), juce::StringArray ("Other.adpreset", "pad.adpreset"));
    }

    QuorindHalvoAudioProcessor next;
    EXPECT_EQ (sortedNames (next), juce::StringArray ("Other", "pad"));
    EXPECT_EQ (next.favourites, juce::StringArray ("U:pad"));
}

// Each save follows the file it wrote, so case variants saved one after another leave one
// entry with the star, and the folder one file, now and at the next start.
TEST_F (CaseInsensitiveFileSystemTest, CaseVariantsSavedInARowKeepOneEntryAndStar)
{
    {
        QuorindHalvoAudioProcessor processor;
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
        ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());

        for (const juce::String name : { "pad", "PAD" })
        {
            SCOPED_TRACE (name);
            ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (name)), PresetSaveProblem::none);

            EXPECT_EQ (sortedNames (processor), juce::StringArray (name));
            EXPECT_EQ (processor.favourites, juce::StringArray ("U:" + name));
            EXPECT_EQ (presetFileNames(), juce::StringArray (name + ".adpreset"));
        }
    }

    QuorindHalvoAudioProcessor next;
    EXPECT_EQ (sortedNames (next), juce::StringArray ("PAD"));
    EXPECT_EQ (next.favourites, juce::StringArray ("U:PAD"));
}

TEST_F (CaseInsensitiveFileSystemTest, ACopyHoldingTheSameNameKeepsItsEntryAndStar)
{
    for (const bool reversed : { false, true })
    {
        SCOPED_TRACE (reversed ? "the copy listed first" : "the copy listed last");
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());

        const auto preset = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUORIND_HALVO_PRESET name=\"Pad\"/>\r\n");
        ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").replaceWithText (preset));
        ASSERT_TRUE (folder.getChildFile ("Zed.adpreset").replaceWithText (preset));
        ASSERT_TRUE (folder.getChildFile ("Favourites.txt").replaceWithText ("U:Pad"));

        {
            QuorindHalvoAudioProcessor processor;
            std::sort (processor.userPresets.begin(), processor.userPresets.end(),
                       [reversed] (const UserPreset& a, const UserPreset& b)
                       { return (a.file.getFileName() < b.file.getFileName()) != reversed; });

            ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

            EXPECT_EQ (sortedNames (processor), juce::StringArray ("Pad", "pad"));
            EXPECT_EQ (processor.favourites, juce::StringArray ("U:Pad", "U:pad"));
        }

        QuorindHalvoAudioProcessor next;
        EXPECT_EQ (sortedNames (next), juce::StringArray ("Pad", "pad"));
        EXPECT_TRUE (next.isPresetFavourite ("Pad", false));
        EXPECT_TRUE (next.isPresetFavourite ("pad", false));
    }
}
