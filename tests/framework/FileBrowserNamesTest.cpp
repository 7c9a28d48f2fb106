#include <gtest/gtest.h>

#include "presets/PresetFileWriter.h"
#include "support/TempHome.h"
#include "support/TestTimeLimit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The framework's own file dialog holds single file names: the one it proposes or is
// given, the text of its file-name box, the entries its list shows. Each is the browsed
// folder's entry of exactly that name, although getChildFile reads a leading "~" as a home
// folder; text with a separator stays a path the user typed.
namespace
{
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

class FileBrowserNamesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        folder = home.getChildFile ("Presets");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    juce::File entry (const juce::String& name) const
    {
        return juce::File (folder.getFullPathName() + "/" + name);
    }

    juce::File folder;
};
} // namespace

TEST_F (FileBrowserNamesTest, ANameIsTheFoldersEntryOfExactlyThatNameAndTextWithASeparatorAPath)
{
    const auto proposed = presetFileForName (folder, "?~Pad").getFileName();
    ASSERT_EQ (proposed, "~Pad.adpreset");

    for (const auto& name : { juce::String ("~Pad.adpreset"), juce::String ("~"), juce::String ("~root"),
                              juce::String ("~root.adpreset"), proposed, juce::String ("Pad.adpreset") })
    {
        // As the dialog starts with a proposal, and as code or the user sets the name.
        juce::FileBrowserComponent started (saveFlags, entry (name), nullptr, nullptr);
        EXPECT_EQ (started.getSelectedFile (0).getFullPathName(), entry (name).getFullPathName()) << name;

        juce::FileBrowserComponent set (saveFlags, folder, nullptr, nullptr);
        set.setFileName (name);
        EXPECT_EQ (set.getSelectedFile (0).getFullPathName(), entry (name).getFullPathName()) << name;
    }

    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Pad.adpreset");
    const struct { juce::String text; juce::File expected; } paths[] {
        { "~/Pad.adpreset", home.getChildFile ("Pad.adpreset") },
        { "Sub/Pad.adpreset", folder.getChildFile ("Sub").getChildFile ("Pad.adpreset") },
        { "../Pad.adpreset", home.getChildFile ("Pad.adpreset") },
        { "..", home },
        { elsewhere.getFullPathName(), elsewhere },
    };
    juce::FileBrowserComponent browser (saveFlags, folder, nullptr, nullptr);
    for (const auto& path : paths)
    {
        browser.setFileName (path.text);
        EXPECT_EQ (browser.getSelectedFile (0), path.expected) << path.text;
    }
}

// The load dialog's list: an entry whose name begins with "~" is the file in the folder.
TEST_F (FileBrowserNamesTest, AListedEntryIsTheFileInTheFolder)
{
    const juce::StringArray names { "~Pad.adpreset", "~", "Pad.adpreset" };
    for (const auto& name : names)
    {
        // Written in place: replaceWithText would name its temporary file with getChildFile.
        juce::FileOutputStream out (entry (name));
        ASSERT_TRUE (out.openedOk() && out.writeText (name, false, false, nullptr)) << name;
    }

    juce::TimeSliceThread thread ("listing");
    thread.startThread();
    juce::DirectoryContentsList list (nullptr, thread);
    list.setDirectory (folder, false, true);
    for (const auto end = juce::Time::getMillisecondCounterHiRes() + hangGuardSeconds * 1000.0;
         list.isStillLoading() && juce::Time::getMillisecondCounterHiRes() < end;)
        juce::Thread::sleep (10);
    ASSERT_FALSE (list.isStillLoading());
    ASSERT_EQ (list.getNumFiles(), names.size());

    for (int i = 0; i < list.getNumFiles(); ++i)
    {
        const auto file = list.getFile (i);
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
        EXPECT_EQ (file.loadFileAsString(), file.getFileName());
    }
    for (const auto& name : names)
        EXPECT_TRUE (list.contains (entry (name))) << name;
}
