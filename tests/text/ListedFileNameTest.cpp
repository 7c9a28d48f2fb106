#include <gtest/gtest.h>

#include "support/CaseInsensitiveFolder.h"
#include "text/ListedFileName.h"

#include <unistd.h>

namespace
{
class ListedFileNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorind-listed-", "", false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").replaceWithText ("pad"));
        ASSERT_TRUE (folder.getChildFile ("Twin.adpreset").replaceWithText ("twin"));
        ASSERT_EQ (::link (folder.getChildFile ("Twin.adpreset").getFullPathName().toRawUTF8(),
                           folder.getChildFile ("Other.adpreset").getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

int storedNameQuestions = 0;

std::optional<juce::String> countedStoredName (const juce::File& file)
{
    ++storedNameQuestions;
    return CaseInsensitiveFolder::storedName (file);
}
} // namespace

// The name is the one the file system gives for the entry, found from the file itself: a
// file of several names has no one name, so none of them is taken for its own.
TEST_F (ListedFileNameTest, TheStoredNameIsTheEntrysOwnOrNone)
{
    const std::pair<const char*, std::optional<juce::String>> cases[] {
        { "Pad.adpreset", juce::String ("Pad.adpreset") },
        { "Twin.adpreset", std::nullopt }, // hard links
        { "Other.adpreset", std::nullopt },
        { "Sub", std::nullopt },
        { "missing.adpreset", std::nullopt },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (storedEntryName (folder.getChildFile (name)), expected) << name;

    EXPECT_EQ (storedEntryName (juce::File()), std::nullopt);
}

// Only a folder that ignores case is asked at all: elsewhere a save never lists the folder.
TEST_F (ListedFileNameTest, AnotherListedNameOnlyWhereTheFolderIgnoresCase)
{
    const auto exactNames = [] (const juce::File&) { return NameMatching::exact; };

    struct Case { const char* name; bool ignoringCase; std::optional<juce::String> expected; int questions; };
    const Case cases[] {
        { "pad.adpreset", true, juce::String ("Pad.adpreset"), 1 },
        { "PAD.ADPRESET", true, juce::String ("Pad.adpreset"), 1 },
        { "Pad.adpreset", true, std::nullopt, 1 },     // its own name
        { "twin.adpreset", true, std::nullopt, 1 },    // a file of several names
        { "new.adpreset", true, std::nullopt, 1 },
        { "pad.adpreset", false, std::nullopt, 0 },
        { "Pad.adpreset", false, std::nullopt, 0 },
    };

    for (const auto& c : cases)
    {
        storedNameQuestions = 0;
        const FolderNaming naming { c.ignoringCase ? CaseInsensitiveFolder::matching : +exactNames, countedStoredName };

        EXPECT_EQ (listedNameOf (folder.getChildFile (c.name), naming), c.expected) << c.name;
        EXPECT_EQ (storedNameQuestions, c.questions) << c.name;
    }
}
