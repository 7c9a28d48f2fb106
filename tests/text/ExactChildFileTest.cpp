#include <gtest/gtest.h>

#include "text/ExactChildFile.h"

// Every name that can be one entry's is that entry of the folder, whatever its characters
// mean to the framework's path reading; a name that cannot be gives the empty file.
TEST (ExactChildFileTest, ANameIsTheFoldersEntryOfExactlyThatName)
{
    const juce::File folder ("/tmp/quorind-presets");

    for (const char* name : { "Pad", "~", "~Pad", "~root", "~~", "...", "..x", ".hidden", "a\\b", " ", "Pad." })
    {
        const auto child = exactChildFile (folder, name);
        EXPECT_EQ (child.getFullPathName(), folder.getFullPathName() + "/" + name) << name;
        EXPECT_EQ (child.getParentDirectory(), folder) << name;
        EXPECT_EQ (exactSiblingFile (child, "~Other").getFullPathName(), folder.getFullPathName() + "/~Other") << name;
    }

    for (const char* name : { "", ".", "..", "a/b", "/", "~/x", "../x" })
        EXPECT_EQ (exactChildFile (folder, name), juce::File()) << name;

    EXPECT_EQ (exactChildFile (juce::File(), "Pad"), juce::File());
    EXPECT_EQ (exactChildFile (juce::File ("/"), "~Pad").getFullPathName(), "/~Pad");
}
