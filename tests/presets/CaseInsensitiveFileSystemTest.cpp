#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/PresetLibraryFields.h"
#include "support/PresetListSequence.h"
#include "support/TempHome.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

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
        for (const auto& preset : p.getUserPresets())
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
        EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:pad"));
        EXPECT_EQ (presetFileNames(), juce::StringArray ("Other.adpreset", "pad.adpreset"));
    }

    QuorindHalvoAudioProcessor next;
    EXPECT_EQ (sortedNames (next), juce::StringArray ("Other", "pad"));
    EXPECT_EQ (next.getFavourites(), juce::StringArray ("U:pad"));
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
            EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:" + name));
            EXPECT_EQ (presetFileNames(), juce::StringArray (name + ".adpreset"));
        }
    }

    QuorindHalvoAudioProcessor next;
    EXPECT_EQ (sortedNames (next), juce::StringArray ("PAD"));
    EXPECT_EQ (next.getFavourites(), juce::StringArray ("U:PAD"));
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
            auto& listed = libraryFieldsOf (processor).userPresets;
            std::sort (listed.begin(), listed.end(),
                       [reversed] (const UserPreset& a, const UserPreset& b)
                       { return (a.file.getFileName() < b.file.getFileName()) != reversed; });

            ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

            EXPECT_EQ (sortedNames (processor), juce::StringArray ("Pad", "pad"));
            EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:Pad", "U:pad"));
        }

        QuorindHalvoAudioProcessor next;
        EXPECT_EQ (sortedNames (next), juce::StringArray ("Pad", "pad"));
        EXPECT_TRUE (next.isPresetFavourite ("Pad", false));
        EXPECT_TRUE (next.isPresetFavourite ("pad", false));
    }
}

// A file loaded by a name spelt otherwise than its folder lists it ("PAD.adpreset" for
// "Pad.adpreset") keeps its entry's file: with each name numbered apart nothing else tells
// that they are one, and a save of "pad" then finds the entry by the listed name it takes
// over, renaming it and its star.
TEST_F (CaseInsensitiveFileSystemTest, AFileLoadedByAnotherSpellingKeepsItsEntryAndStar)
{
    {
        QuorindHalvoAudioProcessor first;
        ASSERT_EQ (first.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
        ASSERT_TRUE (first.toggleCurrentPresetFavourite().wasOk());
    }

    QuorindHalvoAudioProcessor session;
    ASSERT_TRUE (session.loadPresetFile (folder.getChildFile ("PAD.adpreset")));
    ASSERT_EQ (session.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

    const QuorindHalvoAudioProcessor restarted;
    EXPECT_EQ (userFolderList (session, folder), userFolderList (restarted, folder));
    EXPECT_EQ (sortedNames (session).joinIntoString (", "), "pad");
    EXPECT_EQ (restarted.getFavourites().joinIntoString (", "), "U:pad");
}

// The sequences of UserPresetListTest, on a real folder that ignores case and numbers each
// name apart, without links, which exFAT has none of.
TEST_F (CaseInsensitiveFileSystemTest, RandomSequencesKeepTheListARestartReads)
{
    for (juce::int64 seed = 1; seed <= 12; ++seed)
    {
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
        PresetListSequence sequence (folder, seed, { nullptr, true, false });

        if (! sequence.run (40))
            break;

        EXPECT_EQ (sequence.stepsSkipped(), 0);
    }
}

// exFAT refuses some characters in names, and the mount is a small disk: a save it refuses
// says why in the system's words and leaves the folder, and the file it would replace, as
// they were.
// A memory card counts a name in UTF-16 units, not in bytes: 100 Japanese characters (309
// bytes with the extension) save there, and a name of 256 units is refused as too long,
// leaving nothing behind.
TEST_F (CaseInsensitiveFileSystemTest, ANameIsSavedAsTheCardCountsIt)
{
    const auto japanese = [] (int count) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xe3\x81\x82"), count); };
    const auto longName = japanese (100);

    {
        QuorindHalvoAudioProcessor processor;
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (longName)), PresetSaveProblem::none);
        EXPECT_EQ (sortedNames (processor), juce::StringArray (longName));
        EXPECT_EQ (presetFileNames(), juce::StringArray (longName + ".adpreset"));

        EXPECT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (japanese (247))), PresetSaveProblem::nameTooLong);
        EXPECT_EQ (sortedNames (processor), juce::StringArray (longName));
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    }

    QuorindHalvoAudioProcessor next;
    EXPECT_EQ (sortedNames (next), juce::StringArray (longName));
}

TEST_F (CaseInsensitiveFileSystemTest, ASaveTheDiskRefusesSaysWhyAndLeavesNothing)
{
    QuorindHalvoAudioProcessor processor;
    const auto kept = folder.getChildFile ("Keep.adpreset");
    ASSERT_EQ (processor.saveCurrentPresetToFile (kept), PresetSaveProblem::none);
    const auto keptText = kept.loadFileAsString();
    const auto listedBefore = presetFileNames();

    // exfat-fuse answers a name holding "?" as one that is not there.
    juce::String reason;
    EXPECT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad?"), &reason), PresetSaveProblem::cannotWrite);
    EXPECT_TRUE (reason == std::strerror (ENOENT) || reason == std::strerror (EINVAL)) << reason;
    EXPECT_EQ (presetFileNames(), listedBefore);

    // The disk filled to its last byte, in ever smaller writes.
    const auto filler = folder.getParentDirectory().getChildFile ("filler");
    {
        const int descriptor = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE (descriptor, 0);
        const std::vector<char> zeros (1 << 20);
        for (size_t size = zeros.size(); size > 0;)
            if (::write (descriptor, zeros.data(), size) <= 0)
                size /= 2;
        ASSERT_EQ (::close (descriptor), 0);
    }
    const auto removeFiller = [&] { return filler.deleteFile(); };

    reason.clear();
    EXPECT_EQ (processor.saveCurrentPresetToFile (kept, &reason), PresetSaveProblem::cannotWrite);
    EXPECT_EQ (reason, juce::String (std::strerror (ENOSPC)));
    EXPECT_EQ (presetFileNames(), listedBefore);
    EXPECT_EQ (kept.loadFileAsString(), keptText);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    ASSERT_TRUE (removeFiller());
}
