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

        EXPECT_EQ (processor.userPresets.size(), 0u);

        const auto favourite = processor.toggleCurrentPresetFavourite();
        EXPECT_TRUE (favourite.failed());
        EXPECT_TRUE (favourite.getErrorMessage().contains ("not valid UTF-8")) << favourite.getErrorMessage();
        EXPECT_FALSE (processor.isPresetFavourite (processor.currentPresetIdentity().name, true));

        const auto proposed = PresetFileFormat::userPresetFolder().getChildFile ("Mine.adpreset");
        EXPECT_FALSE (processor.saveCurrentPresetToFile (proposed)) << proposed.getFullPathName();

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
