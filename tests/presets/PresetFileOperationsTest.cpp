#include <gtest/gtest.h>

#include "presets/Favourites.h"
#include "presets/PresetFileWriter.h"
#include "processor/PluginProcessor.h"
#include "support/CaseInsensitiveFolder.h"
#include "support/FileBytes.h"
#include "support/PermissionsBindThisThread.h"
#include "support/PresetLibraryFields.h"
#include "support/PresetDocumentText.h"
#include "support/RawFolderTree.h"
#include "support/SoundRecordDiff.h"
#include "support/TempHome.h"
#include "support/WhiteSpaceCharacters.h"
#include "text/ExactChildFile.h"
#include "text/FolderListing.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Processor = QuorindHalvoAudioProcessor;

// Everything a failed load or save must leave as it was.
struct LibraryState
{
    int currentPresetCombinedIndex;
    bool currentPresetIsFactory;
    juce::String currentPresetName, currentPresetCategory;
    juce::StringArray userPresetNames;
    float tone;

    static LibraryState of (Processor& p)
    {
        juce::StringArray names;
        for (const auto& sound : p.getUserPresets())
            names.add (sound.name + "|" + sound.category);
        const auto identity = p.currentPresetIdentity();
        return { identity.index, identity.isFactory, identity.name, identity.category,
                 names, p.parameterState.getRawParameterValue ("tone")->load() };
    }

    bool operator== (const LibraryState& o) const
    {
        return currentPresetCombinedIndex == o.currentPresetCombinedIndex
            && currentPresetIsFactory == o.currentPresetIsFactory
            && currentPresetName == o.currentPresetName && currentPresetCategory == o.currentPresetCategory
            && userPresetNames == o.userPresetNames && tone == o.tone;
    }
};

class PresetFileOperationsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        folder = userPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = home.getChildFile ("elsewhere").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    int factoryCount (const Processor& p) const { return (int) p.getFactoryPresets().size(); }

    static juce::StringArray names (const Processor& p)
    {
        juce::StringArray list;
        for (const auto& sound : p.getUserPresets())
            list.add (sound.name);
        return list;
    }

    juce::File folder;
};
} // namespace

TEST_F (PresetFileOperationsTest, SavingWritesTheCapturedSoundAndMakesItTheCurrentUserPreset)
{
    Processor processor;
    const auto captured = processor.captureCurrentPresetData();

    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Night Pad")), PresetSaveProblem::none);

    const auto file = folder.getChildFile ("Night Pad.adpreset");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (processor.getUserPresets().size(), 1u);

    const auto& saved = processor.getUserPresets().front();
    EXPECT_EQ (saved.name, "Night Pad");
    EXPECT_EQ (saved.category, "User");
    EXPECT_EQ (saved.seed, captured.seed);
    EXPECT_TRUE (differingSoundFields (saved, captured).isEmpty()) << differingSoundFields (saved, captured).joinIntoString (", ");

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk == makePresetFileContent (processor.presetDataToValueTree (saved)));

    EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor));
    EXPECT_FALSE (processor.currentPresetIdentity().isFactory);
    EXPECT_EQ (processor.currentPresetIdentity().name, "Night Pad");
    EXPECT_EQ (processor.currentPresetIdentity().category, "User");

    // Nothing but the preset itself is left in the folder: no temporary file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (PresetFileOperationsTest, SavingForcesTheExtensionAndNamesThePresetAfterTheFile)
{
    const std::tuple<juce::String, juce::String, juce::String> cases[] {
        { "Warm.Pad", "Warm.adpreset", "Warm" },
        { "v1.2", "v1.adpreset", "v1" },
        { "Bright.ADPRESET", "Bright.adpreset", "Bright" },
        { "Plain", "Plain.adpreset", "Plain" },
        // Nothing before the last dot: the whole name is the stem, never a hidden ".adpreset".
        { ".hidden", ".hidden.adpreset", ".hidden" },
        { ".adpreset", "User Halvo.adpreset", "User Halvo" },
        // White space at the ends is no part of the name, of the file's or of the sound's.
        { " Pad .adpreset", "Pad.adpreset", "Pad" },
        { "Pad .v1", "Pad.adpreset", "Pad" },
        { juce::String::fromUTF8 ("\xe3\x80\x80.hidden\xc2\xa0"), ".hidden.adpreset", ".hidden" },
        { "Two\nLines", "Two Lines.adpreset", "Two Lines" },
        // Only white space is no name.
        { " ", "User Halvo.adpreset", "User Halvo" },
        { juce::String::fromUTF8 ("\t\xe3\x80\x80.adpreset"), "User Halvo.adpreset", "User Halvo" },
    };

    for (const auto& [chosen, written, name] : cases)
    {
        Processor processor;
        ASSERT_EQ (processor.saveCurrentPresetToFile (exactChildFile (folder, chosen)), PresetSaveProblem::none) << chosen;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"),
                   juce::Array<juce::File> (folder.getChildFile (written))) << chosen;
        EXPECT_EQ (processor.currentPresetIdentity().name, name) << chosen;
        folder.getChildFile (written).deleteFile();
    }
}

// A name that differs from a saved one only by white space at its ends, of any of
// Unicode's kinds, is that preset: its file, its entry and its star.
TEST_F (PresetFileOperationsTest, ANameEndingInWhiteSpaceSavesAsThePresetWithoutIt)
{
    Processor processor;
    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
    ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());

    for (const auto c : whiteSpaceCharacters)
    {
        const auto space = juce::String::charToString (c);
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int) c).toStdString());

        for (const auto& chosen : { "Pad" + space, space + "Pad", "Pad" + space + ".adpreset" })
        {
            ASSERT_EQ (processor.saveCurrentPresetToFile (exactChildFile (folder, chosen)), PresetSaveProblem::none);
            EXPECT_EQ (processor.currentPresetIdentity().name, "Pad");
            EXPECT_EQ (processor.getUserPresets().size(), 1u);
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.adpreset"),
                       juce::Array<juce::File> (folder.getChildFile ("Pad.adpreset")));
            EXPECT_TRUE (processor.isPresetFavourite (processor.currentPresetIdentity().name, false));
        }
    }

    // One star, so one click takes it off.
    ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    EXPECT_TRUE (processor.getFavourites().isEmpty());
}

TEST_F (PresetFileOperationsTest, SavingANameAgainReplacesItsEntryInPlace)
{
    Processor processor;
    const auto f = factoryCount (processor);

    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("A")), PresetSaveProblem::none);
    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("B")), PresetSaveProblem::none);
    EXPECT_EQ (processor.currentPresetIdentity().index, f + 1);

    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("A")), PresetSaveProblem::none);

    ASSERT_EQ (processor.getUserPresets().size(), 2u);
    EXPECT_EQ (processor.getUserPresets()[0].name, "A");
    EXPECT_EQ (processor.getUserPresets()[1].name, "B");
    EXPECT_EQ (processor.currentPresetIdentity().index, f);
}

TEST_F (PresetFileOperationsTest, SavingIntoAMissingFolderCreatesIt)
{
    Processor processor;
    const auto target = home.getChildFile ("new/deeper/Saved.adpreset");

    ASSERT_EQ (processor.saveCurrentPresetToFile (target), PresetSaveProblem::none);
    EXPECT_TRUE (target.existsAsFile());
}

// A save that fails says why in the system's words, leaves the folders and any file there
// as they were, and changes nothing in the instrument.
TEST_F (PresetFileOperationsTest, AFailedSaveSaysWhyAndChangesNothing)
{
    Processor processor;
    const auto before = LibraryState::of (processor);

    const auto aFile = home.getChildFile ("a file");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Taken.adpreset").createDirectory().wasOk());
    const auto pipe = folder.getChildFile ("Pipe.adpreset");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFolder = folder.getChildFile ("Into.adpreset");
    ASSERT_EQ (::symlink ("Taken.adpreset", linkToFolder.getFullPathName().toRawUTF8()), 0);
    const auto kept = folder.getChildFile ("Keep.adpreset");
    ASSERT_TRUE (kept.replaceWithText (presetText ("name=\"Keep\"")));
    const auto keptBytes = bytesOfFile (kept);

    // More than this cannot be written: the process's file size limit, as a service may set
    // it, with its signal ignored so that the write fails instead.
    const auto overTheSizeLimit = [] (const std::function<void()>& save)
    {
        struct rlimit previous {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
        struct rlimit small = previous;
        small.rlim_cur = 1000;
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
        save();
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &previous), 0);
        std::signal (SIGXFSZ, previousHandler);
    };

    struct Case
    {
        const char* what;
        juce::File chosen;
        juce::String reason;
        bool overSizeLimit = false;
    };

    const Case cases[] {
        { "a folder holding the name", folder.getChildFile ("Taken"), std::strerror (EISDIR) },
        { "a link to a folder", linkToFolder, std::strerror (EISDIR) },
        { "a file where its folder would be", aFile.getChildFile ("Inside.adpreset"), std::strerror (ENOTDIR) },
        { "a pipe", pipe, "Not a regular file (a pipe, socket or device is never replaced)" },
        { "no file", juce::File(), "No file was chosen" },
        { "a file too large for the process", kept, std::strerror (EFBIG), true },
    };

    const auto folderBefore = rawFolderTree (home.getFullPathName().toStdString());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String reason;
        const auto save = [&] { EXPECT_EQ (processor.saveCurrentPresetToFile (c.chosen, &reason), PresetSaveProblem::cannotWrite); };

        if (c.overSizeLimit)
            overTheSizeLimit (save);
        else
            save();

        EXPECT_EQ (reason, c.reason);
        EXPECT_TRUE (LibraryState::of (processor) == before);
        EXPECT_EQ (rawFolderTree (home.getFullPathName().toStdString()), folderBefore);
    }

    EXPECT_EQ (bytesOfFile (kept), keptBytes);
    struct stat status {};
    EXPECT_TRUE (::lstat (pipe.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode));
}

// The file is written beside the target under a longer name first: the longest name the
// system takes must still save, and a longer name or path must leave no folder behind.
TEST_F (PresetFileOperationsTest, TheLongestFileNameSavesAndLongerOnesLeaveNothing)
{
    Processor processor;
    const auto longest = juce::String::repeatedString ("a", 246); // 255 bytes with the extension

    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (longest)), PresetSaveProblem::none);
    EXPECT_TRUE (folder.getChildFile (longest + ".adpreset").existsAsFile());
    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (longest)), PresetSaveProblem::none); // over itself
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

    const auto before = LibraryState::of (processor);
    const auto deep = home.getChildFile ("deep");
    const auto deepPath = juce::String::repeatedString (juce::String::repeatedString ("d", 200) + "/", 21) + "Pad";

    EXPECT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (longest + "a")), PresetSaveProblem::nameTooLong);
    EXPECT_EQ (processor.saveCurrentPresetToFile (deep.getChildFile (deepPath)), PresetSaveProblem::pathTooLong);
    EXPECT_FALSE (deep.exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    EXPECT_TRUE (LibraryState::of (processor) == before);
}

TEST_F (PresetFileOperationsTest, AWriteThatCannotFinishLeavesTheOldFileAlone)
{
    const PermissionsBindThisThread permissions;
    if (! permissions.holds())
        GTEST_SKIP() << "file permissions do not bind the super-user here";

    Processor processor;
    const auto target = folder.getChildFile ("Keep.adpreset");
    ASSERT_TRUE (target.replaceWithText ("old content"));
    const auto before = LibraryState::of (processor);

    ASSERT_TRUE (folder.setReadOnly (true, false));
    juce::String reason;
    EXPECT_EQ (processor.saveCurrentPresetToFile (target, &reason), PresetSaveProblem::cannotWrite);
    ASSERT_TRUE (folder.setReadOnly (false, false));
    EXPECT_EQ (reason, std::strerror (EACCES));

    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_TRUE (LibraryState::of (processor) == before);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (PresetFileOperationsTest, LoadingAddsAppliesAndMakesTheFileCurrent)
{
    PresetData written;
    {
        Processor saver;
        ASSERT_EQ (saver.saveCurrentPresetToFile (home.getChildFile ("elsewhere/Glass Rain")), PresetSaveProblem::none);
        written = saver.getUserPresets().front();
    }

    Processor processor;
    ASSERT_TRUE (processor.loadPresetFile (home.getChildFile ("elsewhere/Glass Rain.adpreset")));

    ASSERT_EQ (processor.getUserPresets().size(), 1u);
    const auto& loaded = processor.getUserPresets().front();
    EXPECT_EQ (loaded.name, "Glass Rain");
    EXPECT_EQ (loaded.category, "User");
    EXPECT_EQ (loaded.seed, written.seed);
    EXPECT_TRUE (differingSoundFields (loaded, written, { "infinite", "breathe", "lfo1Target", "lfo2Target" }).isEmpty());

    EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor));
    EXPECT_FALSE (processor.currentPresetIdentity().isFactory);
    EXPECT_EQ (processor.currentPresetIdentity().name, "Glass Rain");
    EXPECT_EQ (processor.currentPresetIdentity().category, "User");
    EXPECT_EQ (processor.pendingPresetSeed.load(), written.seed);
    EXPECT_NEAR (processor.parameterState.getRawParameterValue ("tone")->load(), written.tone, 0.0006f);
}

TEST_F (PresetFileOperationsTest, LoadingRefusesWhatIsNotAPresetFile)
{
    Processor processor;
    const auto before = LibraryState::of (processor);

    const juce::File refused[] {
        write ("lower.adpreset", presetText ("name=\"x\" tone=\"0.9\"", "quorind_halvo_preset")),
        write ("longer.adpreset", presetText ("name=\"x\" tone=\"0.9\"", "QUORIND_HALVO_PRESETS")),
        write ("text.adpreset", "tone=0.9"),
        write ("cut.adpreset", presetText ("name=\"x\" tone=\"0.9\"").upToLastOccurrenceOf ("\"", true, false)),
        write ("big.adpreset", presetText ("name=\"x\" tone=\"0.9\"") + juce::String::repeatedString (" ", 1024 * 1024)),
        home.getChildFile ("missing.adpreset"),
        home,
    };

    for (const auto& file : refused)
        EXPECT_FALSE (processor.loadPresetFile (file)) << file.getFileName();

    EXPECT_TRUE (LibraryState::of (processor) == before);
}

TEST_F (PresetFileOperationsTest, LoadedNamesAndCategoriesFallBackToTheFile)
{
    const std::tuple<juce::String, const char*, const char*, const char*> cases[] {
        { "category=\"Keys\"", "Nameless.adpreset", "Resonant Origin", "Keys" },
        { "name=\"\" category=\"\"", "Warm Pluck.adpreset", "Warm Pluck", "User" },
        { "name=\"Two&#13;&#10;Lines\"", "x.adpreset", "Two  Lines", "User" },
    };

    for (const auto& [attributes, fileName, name, category] : cases)
    {
        Processor processor;
        ASSERT_TRUE (processor.loadPresetFile (write (fileName, presetText (attributes))));
        EXPECT_EQ (processor.currentPresetIdentity().name, name);
        EXPECT_EQ (processor.currentPresetIdentity().category, category);
        EXPECT_EQ (processor.getUserPresets().back().name, name);
    }
}

TEST_F (PresetFileOperationsTest, LoadingReplacesOnlyTheFirstPresetOfExactlyThatName)
{
    const auto inFolder = [this] (const char* fileName, const char* attributes)
    {
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (presetText (attributes)));
    };
    inFolder ("one.adpreset", "name=\"Warm Pad\" category=\"First\"");
    inFolder ("two.adpreset", "name=\"Warm Pad\" category=\"Second\"");

    Processor processor;
    ASSERT_EQ (processor.getUserPresets().size(), 2u);
    const auto secondCategory = processor.getUserPresets()[1].category;

    ASSERT_TRUE (processor.loadPresetFile (write ("new.adpreset", presetText ("name=\"Warm Pad\" category=\"New\""))));
    ASSERT_EQ (processor.getUserPresets().size(), 2u);
    EXPECT_EQ (processor.getUserPresets()[0].category, "New");
    EXPECT_EQ (processor.getUserPresets()[1].category, secondCategory);
    EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor));

    ASSERT_TRUE (processor.loadPresetFile (write ("lower.adpreset", presetText ("name=\"warm pad\""))));
    ASSERT_EQ (processor.getUserPresets().size(), 3u);
    EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor) + 2);
}

TEST_F (PresetFileOperationsTest, AFileNamedLikeAFactoryPresetJoinsTheUserList)
{
    Processor processor;
    const auto factoryName = processor.getFactoryPresets().front().name;
    const auto factoryBefore = processor.getFactoryPresets().front();

    ASSERT_TRUE (processor.loadPresetFile (write ("f.adpreset", presetText ("name=\"" + factoryName + "\" tone=\"0.1\""))));

    EXPECT_EQ (processor.getUserPresets().size(), 1u);
    EXPECT_FALSE (processor.currentPresetIdentity().isFactory);
    EXPECT_EQ (processor.getFactoryPresets().front().tone, factoryBefore.tone);
}

TEST_F (PresetFileOperationsTest, ASavedPresetIsFoundByTheNextInstancesScan)
{
    PresetData saved;
    {
        Processor processor;
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Kept")), PresetSaveProblem::none);
        saved = processor.getUserPresets().front();
    }

    Processor next;
    ASSERT_EQ (next.getUserPresets().size(), 1u);
    EXPECT_EQ (next.getUserPresets().front().name, "Kept");
    EXPECT_EQ (next.getUserPresets().front().category, "User");
    EXPECT_TRUE (differingSoundFields (next.getUserPresets().front(), saved, { "infinite", "breathe", "lfo1Target", "lfo2Target" }).isEmpty());
}

// A Mac's file system matches names without case: saving "pad" while "Pad.adpreset" exists
// replaces that file, and the folder lists it as "pad.adpreset" from then on. The save
// leaves one entry under the new name where the old one stood, and the star with it. Here,
// where names keep their case, the same save writes a second file and both stay.
TEST_F (PresetFileOperationsTest, SavingOverAFileListedUnderAnotherCaseRenamesItsEntryAndStar)
{
    {
        Processor processor;
        processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
        ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Other")), PresetSaveProblem::none);

        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

        EXPECT_EQ (names (processor), juce::StringArray ("pad", "Other"));
        EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor));
        EXPECT_EQ (processor.currentPresetIdentity().name, "pad");
        EXPECT_TRUE (processor.isPresetFavourite ("pad", false));
        EXPECT_FALSE (processor.isPresetFavourite ("Pad", false));
        EXPECT_EQ (folder.getChildFile ("Favourites.txt").loadFileAsString(), "U:pad");
    }

    // What the rename leaves on the Mac: the next start agrees with the running instance.
    ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").deleteFile());
    {
        Processor next;
        auto found = names (next);
        found.sort (false);
        EXPECT_EQ (found, juce::StringArray ("Other", "pad"));
        EXPECT_TRUE (next.isPresetFavourite ("pad", false));

        // Where names keep their case nothing is listed under another: two files, two entries.
        ASSERT_EQ (next.saveCurrentPresetToFile (folder.getChildFile ("PAD")), PresetSaveProblem::none);
        EXPECT_TRUE (folder.getChildFile ("pad.adpreset").existsAsFile());
        EXPECT_EQ (next.getUserPresets().size(), 3u);
        EXPECT_TRUE (next.isPresetFavourite ("pad", false));
    }
}

// On a mount that numbers each name apart (exfat-fuse, fusefat) only the folder's listing
// tells which file a save over a case variant replaced. Every entry that follows a save holds
// the file written, so the next variant finds it again: one entry and one star after any
// number of such saves, now and at the next start. A symbolic link to a name taken over
// leads to the file that took it over: its entry takes each new sound and name, and shares
// the one star that moves with them.
TEST_F (PresetFileOperationsTest, CaseVariantsSavedInARowKeepOneEntryAndStarWhereEachNameIsNumbered)
{
    for (const bool withLink : { false, true })
    {
        SCOPED_TRACE (withLink ? "with Sym.adpreset leading to Pad.adpreset" : "without a link");
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").replaceWithText (presetText ("name=\"Pad\"")));
        ASSERT_TRUE (folder.getChildFile ("Favourites.txt").replaceWithText ("U:Pad"));
        const auto link = folder.getChildFile ("Sym.adpreset");
        if (withLink)
        {
            ASSERT_EQ (::symlink ("Pad.adpreset", link.getFullPathName().toRawUTF8()), 0);
        }

        const auto entries = withLink ? 2u : 1u;
        const auto presetFilesBesideTheLink = [&]
        {
            juce::StringArray files;
            for (const auto& file : listRegularFilesIn (folder))
                if (file != link && file.getFileName() != "Favourites.txt")
                    files.add (file.getFileName());
            return files;
        };

        juce::String lastName;
        {
            Processor processor;
            processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perName));
            ASSERT_EQ (processor.getUserPresets().size(), entries);
            auto* tone = processor.parameterState.getParameter ("tone");
            float toneValue = 0.0f;

            for (const juce::String name : { "pad", "PAD", "Pad", "pAd" })
            {
                SCOPED_TRACE (name);
                toneValue += 0.2f;
                tone->setValueNotifyingHost (toneValue);
                const auto sound = processor.captureCurrentPresetData();

                ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile (name)), PresetSaveProblem::none);

                ASSERT_EQ (processor.getUserPresets().size(), entries);
                for (const auto& entry : processor.getUserPresets())
                {
                    EXPECT_EQ (entry.name, name);
                    EXPECT_EQ (entry.tone, sound.tone);
                }
                // The current preset is the file's own entry, not the link's.
                EXPECT_EQ (processor.getUserPresets().at ((size_t) (processor.currentPresetIdentity().index - factoryCount (processor))).file,
                           folder.getChildFile (name + ".adpreset"));
                EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:" + name));
                EXPECT_EQ (folder.getChildFile ("Favourites.txt").loadFileAsString(), "U:" + name);
                EXPECT_EQ (presetFilesBesideTheLink(), juce::StringArray (name + ".adpreset"));
                lastName = name;
            }
        }

        Processor next;
        ASSERT_EQ (next.getUserPresets().size(), entries);
        for (const auto& entry : next.getUserPresets())
            EXPECT_EQ (entry.name, lastName);
        EXPECT_EQ (next.getFavourites(), juce::StringArray ("U:" + lastName));
    }
}

// An entry loaded from elsewhere describes its own file: a save over a case variant in the
// user preset folder takes the star of the file it replaced, and leaves the loaded entry.
TEST_F (PresetFileOperationsTest, AnEntryLoadedFromElsewhereStaysWithItsFile)
{
    Processor processor;
    processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
    ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    const auto loaded = write ("pad.adpreset", presetText ("name=\"pad\""));
    ASSERT_TRUE (processor.loadPresetFile (loaded));
    ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());

    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

    ASSERT_EQ (names (processor), juce::StringArray ("pad", "pad"));
    EXPECT_EQ (processor.getUserPresets()[1].file, loaded);
    EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor));
    EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:pad"));
}

// Entries are named from the name a file holds, not from its file name: the save over a
// case variant gives the sound to the entry read from the file it wrote, wherever that
// entry stands in the list, and to no other. A star moves with it unless another listed
// preset still holds the old name; a file of several names (hard links) keeps its other
// names' entries, as they keep its old content.
TEST_F (PresetFileOperationsTest, ASaveOverACaseVariantRenamesOnlyTheReplacedFilesEntry)
{
    struct Entry { const char* name; const char* storedName; const char* linkedTo; };
    struct Case
    {
        const char* what;
        std::vector<Entry> files;
        juce::StringArray namesAfter, starsAfter; // sorted
    };

    const Case cases[] {
        { "a file holding another name, beside a file holding its stem",
          { { "Pad.adpreset", "Warm Pad", nullptr }, { "Keep.adpreset", "Pad", nullptr } },
          { "Pad", "pad" }, { "U:Pad", "U:pad" } },
        { "a file holding no name", { { "Pad.adpreset", "", nullptr }, { "Keep.adpreset", "Warm Pad", nullptr } },
          { "Warm Pad", "pad" }, { "U:Warm Pad", "U:pad" } },
        { "two files holding one name", { { "Pad.adpreset", "Pad", nullptr }, { "Zed.adpreset", "Pad", nullptr } },
          { "Pad", "pad" }, { "U:Pad", "U:Warm Pad", "U:pad" } },
        { "a file of two names", { { "Pad.adpreset", "Warm Pad", nullptr }, { "Other.adpreset", nullptr, "Pad.adpreset" } },
          { "Warm Pad", "pad" }, { "U:Pad", "U:Warm Pad", "U:pad" } },
    };

    for (const auto& c : cases)
    {
        for (const bool reversed : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (reversed ? ", listed the other way round" : ""));
            ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());

            for (const auto& file : c.files)
            {
                const auto path = folder.getChildFile (file.name);
                if (file.linkedTo != nullptr)
                {
                    ASSERT_EQ (::link (folder.getChildFile (file.linkedTo).getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
                }
                else
                {
                    ASSERT_TRUE (path.replaceWithText (presetText (juce::String ("name=\"") + file.storedName + "\"")));
                }
            }
            ASSERT_TRUE (folder.getChildFile ("Favourites.txt").replaceWithText ("U:Pad\r\nU:Warm Pad"));

            const auto sorted = [] (juce::StringArray list) { list.sort (false); return list; };

            {
                Processor processor;
                processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
                auto& listed = libraryFieldsOf (processor).userPresets;
                std::sort (listed.begin(), listed.end(),
                           [reversed] (const UserPreset& a, const UserPreset& b)
                           { return (a.file.getFileName() < b.file.getFileName()) != reversed; });

                ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad")), PresetSaveProblem::none);

                EXPECT_EQ (sorted (names (processor)), c.namesAfter);
                EXPECT_EQ (sorted (processor.getFavourites()), c.starsAfter);
                EXPECT_EQ (processor.currentPresetIdentity().name, "pad");
            }

            // What the write leaves on a Mac, where "pad" took the place of "Pad": the next
            // start lists and stars what the running instance did.
            ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").deleteFile());
            Processor next;
            EXPECT_EQ (sorted (names (next)), c.namesAfter);
            EXPECT_EQ (sorted (next.getFavourites()), c.starsAfter);
            EXPECT_TRUE (next.isPresetFavourite ("pad", false));
        }
    }
}

// Only the user preset folder's files have entries and stars to follow: a save over a case
// variant elsewhere leaves the folder's preset of that name as it was.
TEST_F (PresetFileOperationsTest, ASaveElsewhereOfACaseVariantLeavesTheFoldersPresetAndStarAsTheyWere)
{
    Processor processor;
    processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
    ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
    ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    write ("Pad.adpreset", presetText ("name=\"Pad\""));

    ASSERT_EQ (processor.saveCurrentPresetToFile (home.getChildFile ("elsewhere/pad")), PresetSaveProblem::none);

    EXPECT_EQ (names (processor), juce::StringArray ("Pad", "pad"));
    EXPECT_EQ (processor.getUserPresets()[0].file, folder.getChildFile ("Pad.adpreset"));
    EXPECT_EQ (processor.currentPresetIdentity().name, "pad");
    EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:Pad"));
    EXPECT_EQ (folder.getChildFile ("Favourites.txt").loadFileAsString(), "U:Pad");
}

// A file without an entry, loaded or saved, takes the place of the first listed preset of its
// name, whose file keeps its sound for the next start; a name none shows goes at the end.
TEST_F (PresetFileOperationsTest, AFileFromElsewhereTakesThePlaceOfThePresetOfItsName)
{
    const auto padFile = folder.getChildFile ("Pad.adpreset");
    ASSERT_TRUE (padFile.replaceWithText (presetText ("name=\"Pad\" tone=\"0.1\"")));
    ASSERT_TRUE (folder.getChildFile ("Zed.adpreset").replaceWithText (presetText ("name=\"Zed\" tone=\"0.2\"")));
    const auto padBytes = bytesOfFile (padFile);
    const auto padFrom = [] (const Processor& p) { return p.getUserPresets()[(size_t) names (p).indexOf ("Pad")]; };

    {
        Processor processor;
        const auto listed = names (processor);
        ASSERT_EQ (listed.size(), 2);
        ASSERT_TRUE (listed.contains ("Pad"));

        ASSERT_TRUE (processor.loadPresetFile (write ("Pad.adpreset", presetText ("name=\"Pad\" tone=\"0.9\""))));
        ASSERT_EQ (names (processor), listed);
        EXPECT_NEAR (padFrom (processor).tone, 0.9f, 0.0006f);
        EXPECT_EQ (processor.currentPresetIdentity().index, factoryCount (processor) + listed.indexOf ("Pad"));

        const auto saved = home.getChildFile ("elsewhere/saved/Pad.adpreset");
        ASSERT_EQ (processor.saveCurrentPresetToFile (saved), PresetSaveProblem::none);
        ASSERT_EQ (names (processor), listed);
        EXPECT_EQ (padFrom (processor).file, saved);

        ASSERT_TRUE (processor.loadPresetFile (write ("Glass.adpreset", presetText ("name=\"Glass\""))));
        EXPECT_EQ (names (processor), juce::StringArray (listed[0], listed[1], "Glass"));
    }

    EXPECT_EQ (bytesOfFile (padFile), padBytes);
    Processor next;
    ASSERT_EQ (names (next).size(), 2);
    ASSERT_TRUE (names (next).contains ("Pad"));
    EXPECT_EQ (padFrom (next).file, padFile);
    EXPECT_NEAR (padFrom (next).tone, 0.1f, 0.0006f);
}

// The preset is saved and becomes current; only its star stays on the old name, the
// favourites file as it was, and the save says so, as a star click that failed does.
TEST_F (PresetFileOperationsTest, ASaveThatCannotMoveTheStarSaysSoAndKeepsThePreset)
{
    const auto favouritesFile = folder.getChildFile ("Favourites.txt");

    struct Case
    {
        const char* what;
        bool permissionsOnly; // needs permission bits to bind
        std::function<bool()> spoil, undo;
    };

    // Held for every case: none of the others needs a permission passed over.
    const PermissionsBindThisThread permissions;

    const Case cases[] {
        { "a NUL in the file", false,
          [&] { return favouritesFile.replaceWithData ("U:Pad\0", 6); }, [] { return true; } },
        { "a file over its size limit", false,
          [&] { return favouritesFile.replaceWithText ("U:Pad\r\n" + juce::String::repeatedString ("x", (int) maxFavouritesFileBytes)); },
          [] { return true; } },
        { "a folder in its place", false,
          [&] { return favouritesFile.deleteFile() && favouritesFile.createDirectory().wasOk(); },
          [&] { return favouritesFile.deleteRecursively(); } },
        { "an unreadable file", true,
          [&] { return ::chmod (favouritesFile.getFullPathName().toRawUTF8(), 0) == 0; },
          [&] { return ::chmod (favouritesFile.getFullPathName().toRawUTF8(), 0644) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.permissionsOnly && ! permissions.holds())
        {
            std::printf ("  skipped \"%s\": permissions do not bind the super-user here\n", c.what);
            continue;
        }

        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
        Processor processor;
        processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
        ASSERT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("Pad")), PresetSaveProblem::none);
        ASSERT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
        const auto unspoilt = bytesOfFile (favouritesFile);
        ASSERT_TRUE (c.spoil());
        // What the file holds now; one made unreadable reads as nothing until it is undone.
        const auto before = c.permissionsOnly ? unspoilt : bytesOfFile (favouritesFile);

        juce::String why;
        EXPECT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad"), &why), PresetSaveProblem::starNotMoved);
        EXPECT_EQ (why, favouritesFile.getFullPathName() + " could not be read, so it was left as it is.");

        EXPECT_TRUE (folder.getChildFile ("pad.adpreset").existsAsFile());
        EXPECT_EQ (names (processor), juce::StringArray ("pad"));
        EXPECT_EQ (processor.currentPresetIdentity().name, "pad");
        EXPECT_EQ (processor.getFavourites(), juce::StringArray ("U:Pad"));
        ASSERT_TRUE (c.undo());
        EXPECT_TRUE (bytesOfFile (favouritesFile) == before); // a folder reads as nothing, before and after
    }

    // A list with no room for the longer key: the reason is the list's, not the file's.
    ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").replaceWithText (presetText ("name=\"P\"")));
    ASSERT_TRUE (favouritesFile.replaceWithText ("U:P\r\n" + juce::String::repeatedString ("x", (int) maxFavouritesListBytes - 5)));
    Processor processor;
    processor.presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
    ASSERT_TRUE (processor.isPresetFavourite ("P", false));

    juce::String why;
    EXPECT_EQ (processor.saveCurrentPresetToFile (folder.getChildFile ("pad"), &why), PresetSaveProblem::starNotMoved);
    EXPECT_TRUE (why.startsWith ("The favourites list is full")) << why;
    EXPECT_EQ (names (processor), juce::StringArray ("pad"));
    EXPECT_TRUE (processor.isPresetFavourite ("P", false));
}
