#include <gtest/gtest.h>

#include "presets/PresetFileFormat.h"
#include "processor/PluginProcessor.h"
#include "support/RawFolderTree.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <string>
#include <vector>

// When HOME, or the configuration folder the framework reads from ~/.config/user-dirs.dirs,
// is named in bytes that are not UTF-8, the framework's path names another folder (or none).
// The instrument then keeps no user preset folder: it makes nothing anywhere, and marking a
// favourite or saving a preset into the folder the dialog proposes fails with a message.
namespace
{
using Processor = QuorindHalvoAudioProcessor;

class UnusablePresetFolderTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        removeRawTree (home.getFullPathName().toStdString());
        TempHomeTest::TearDown();
    }

    // Starts an instrument and tries everything that would make its preset folder.
    void expectNothingMadeIn (const std::string& parent)
    {
        const auto before = rawFolderTree (parent);
        Processor processor;

        EXPECT_EQ (processor.getUserPresets().size(), 0u);

        const auto favourite = processor.toggleCurrentPresetFavourite();
        EXPECT_TRUE (favourite.failed());
        EXPECT_TRUE (favourite.getErrorMessage().contains ("not valid UTF-8")) << favourite.getErrorMessage();
        EXPECT_FALSE (processor.isPresetFavourite (processor.currentPresetIdentity().name, true));

        const auto proposed = PresetFileFormat::userPresetFolder().getChildFile ("Mine.adpreset");
        EXPECT_NE (processor.saveCurrentPresetToFile (proposed), PresetSaveProblem::none) << proposed.getFullPathName();

        EXPECT_EQ (rawFolderTree (parent), before);
    }
};
} // namespace

TEST_F (UnusablePresetFolderTest, AHomeThatIsNotUtf8GetsNoPresetFolder)
{
    struct Case
    {
        std::string home;
        std::vector<std::string> others; // what the framework read it as before, and reads it as now
    };

    const Case cases[] {
        { "cwd\xE9x", { "cwd\tx", "cwd\xEF\xBF\xBDx" } },
        { "a\x80zz", { "a", "a\xEF\xBF\xBDzz" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.home);
        const auto parent = home.getFullPathName().toStdString() + "/" + std::to_string (&c - cases);
        makeRawFolder (parent);
        for (const auto& name : c.others)
            makeRawFolder (parent + "/" + name);
        makeRawFolder (parent + "/" + c.home);
        ASSERT_EQ (::setenv ("HOME", (parent + "/" + c.home).c_str(), 1), 0);

        expectNothingMadeIn (parent);
    }
}

// The framework reads ~/.config/user-dirs.dirs as Windows-1252 when it is not UTF-8, so a
// configuration folder named there as "cfg\xE9" becomes "cfgé", another folder.
TEST_F (UnusablePresetFolderTest, AConfigurationFolderNamedInBytesThatAreNotUtf8GetsNoPresetFolder)
{
    const auto parent = home.getFullPathName().toStdString();
    makeRawFolder (parent + "/.config");
    makeRawFolder (parent + "/cfg\xC3\xA9");
    makeRawFolder (parent + "/cfg\xE9");

    const std::string line = "XDG_CONFIG_HOME=\"$HOME/cfg\xE9\"\n";
    ASSERT_TRUE (home.getChildFile (".config/user-dirs.dirs").replaceWithData (line.data(), line.size()));

    expectNothingMadeIn (parent);
}

// The same line in UTF-8 names the folder exactly, and the instrument keeps its presets there.
TEST_F (UnusablePresetFolderTest, AConfigurationFolderNamedInUtf8IsUsed)
{
    const auto configuration = home.getChildFile (juce::String::fromUTF8 ("cfg\xC3\xA9"));
    ASSERT_TRUE (configuration.createDirectory().wasOk());
    ASSERT_TRUE (home.getChildFile (".config").createDirectory().wasOk());
    ASSERT_TRUE (home.getChildFile (".config/user-dirs.dirs").replaceWithText (juce::String::fromUTF8 ("XDG_CONFIG_HOME=\"$HOME/cfg\xC3\xA9\"\n")));

    Processor processor;
    const auto folder = userPresetFolder();
    EXPECT_TRUE (folder.isAChildOf (configuration)) << folder.getFullPathName();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    EXPECT_TRUE (folder.getChildFile ("Favourites.txt").existsAsFile());
}

// The framework also takes the configuration folder from a user-dirs.dirs that the
// instrument refuses to read (here: larger than it reads). The folder is then unusable, and
// the message says what is true of it: it could not be read, not that it is not UTF-8.
TEST_F (UnusablePresetFolderTest, AConfigurationFileThatCannotBeReadIsReportedAsSuch)
{
    ASSERT_TRUE (home.getChildFile ("cfg").createDirectory().wasOk());
    ASSERT_TRUE (home.getChildFile (".config").createDirectory().wasOk());
    const auto userDirs = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_CONFIG_HOME=\"$HOME/cfg\"\n" + juce::String::repeatedString ("# padding\n", 8000)));

    Processor processor;
    EXPECT_TRUE (userPresetFolder().isAChildOf (home.getChildFile ("cfg")));
    EXPECT_FALSE (userPresetFolder().exists());

    const auto favourite = processor.toggleCurrentPresetFavourite();
    ASSERT_TRUE (favourite.failed());
    EXPECT_TRUE (favourite.getErrorMessage().contains (userDirs.getFullPathName() + ", which names the folder"))
        << favourite.getErrorMessage();
    EXPECT_TRUE (favourite.getErrorMessage().contains ("could not be read")) << favourite.getErrorMessage();
    EXPECT_FALSE (favourite.getErrorMessage().contains ("UTF-8")) << favourite.getErrorMessage();
}

// The facts gathered on this system say what its framework does: they say it reads
// user-dirs.dirs exactly where it takes the configuration folder from a line of the file,
// and then hold the file's bytes for the rule to check.
TEST_F (UnusablePresetFolderTest, ThisSystemsFactsSayWhetherItsFrameworkReadsTheUserDirsFile)
{
    ASSERT_TRUE (home.getChildFile ("cfg").createDirectory().wasOk());
    ASSERT_TRUE (home.getChildFile (".config").createDirectory().wasOk());
    const std::string line = "XDG_CONFIG_HOME=\"$HOME/cfg\"\n";
    ASSERT_TRUE (home.getChildFile (".config/user-dirs.dirs").replaceWithData (line.data(), line.size()));

    const auto facts = PresetFileFormat::userFolderFactsOfThisSystem();
    EXPECT_EQ (facts.home, home);
    EXPECT_EQ (facts.readsUserDirsFile, facts.applicationData == home.getChildFile ("cfg"));

    if (facts.readsUserDirsFile)
    {
        ASSERT_TRUE (facts.userDirsFile.has_value());
        EXPECT_TRUE (*facts.userDirsFile == juce::MemoryBlock (line.data(), line.size()));
    }
}

// The rule on the folders of each kind of system, a Mac's among them: its framework names
// the application-data folder ~/Library and reads no user-dirs.dirs.
TEST (UserPresetFolderRule, EachSystemsFoldersGiveItsPresetFolderOrSayWhyNone)
{
    using PresetFileFormat::UserFolderFacts;
    const auto bytes = [] (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); };
    const juce::String presets ("/Bexom Audio/Quorind Halvo - Resonant String & Pluck Synth/Presets");

    struct Case
    {
        const char* what;
        UserFolderFacts facts;
        juce::String folder; // empty: none
        const char* why;     // in the message when there is none
    };

    const Case cases[] {
        { "a Mac", { juce::File ("/Users/ann"), true, juce::File ("/Users/ann/Library"), false, std::nullopt },
          "/Users/ann/Library" + presets, "" },
        { "Linux, the default folder, no user-dirs.dirs",
          { juce::File ("/home/ann"), true, juce::File ("/home/ann/.config"), true, std::nullopt },
          "/home/ann/.config" + presets, "" },
        { "Linux, a folder named in UTF-8",
          { juce::File ("/home/ann"), true, juce::File ("/home/ann/cfg"), true, bytes ("XDG_CONFIG_HOME=\"$HOME/cfg\"\n") },
          "/home/ann/cfg" + presets, "" },
        { "Linux, a folder named in a file that is not UTF-8",
          { juce::File ("/home/ann"), true, juce::File ("/home/ann/cfg"), true, bytes ("XDG_CONFIG_HOME=\"$HOME/cfg\"\n# \xE9\n") },
          {}, "/home/ann/.config/user-dirs.dirs, which names the folder the user preset folder is in, is not valid UTF-8." },
        { "Linux, a folder named in a file that cannot be read",
          { juce::File ("/home/ann"), true, juce::File ("/home/ann/cfg"), true, std::nullopt },
          {}, "/home/ann/.config/user-dirs.dirs, which names the folder the user preset folder is in, could not be read." },
        { "Linux, a home named in bytes that are not UTF-8",
          { juce::File ("/home/ann"), false, juce::File ("/home/ann/.config"), true, std::nullopt },
          {}, "is not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto choice = PresetFileFormat::chooseUserPresetFolder (c.facts);

        if (c.folder.isNotEmpty())
        {
            ASSERT_TRUE (choice.folder.has_value());
            EXPECT_EQ (choice.folder->getFullPathName(), c.folder);
            EXPECT_TRUE (choice.whyNone.isEmpty());
        }
        else
        {
            EXPECT_FALSE (choice.folder.has_value());
            EXPECT_TRUE (choice.whyNone.contains (c.why)) << choice.whyNone;
        }
    }
}
