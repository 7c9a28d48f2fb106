#include "FileIdentity.h"

#include <gtest/gtest.h>

namespace
{
NameMatching exactNames (const juce::File&) { return NameMatching::exact; }
NameMatching namesIgnoringCase (const juce::File&) { return NameMatching::ignoringCase; }

class FileIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorind-identity-", "", false);
        ASSERT_TRUE (folder.getChildFile ("a").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("b").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("a/Kept.wav").replaceWithText ("kept"));
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

// Where the file system ignores case (a Mac's by default), two names not yet there that
// differ only in case are one file: writing both keeps only the second.
TEST_F (FileIdentityTest, NamesInOneFolderAreMatchedAsItsFileSystemMatchesThem)
{
    struct Case
    {
        const char* first;
        const char* second;
        NameMatching (*matching) (const juce::File&);
        bool expected;
    };

    const Case cases[] {
        { "a/out.wav", "a/OUT.wav", namesIgnoringCase, true },
        { "a/out.wav", "a/OUT.wav", exactNames, false },
        { "a/out.wav", "a/out.wav", exactNames, true },
        { "a/kept.wav", "a/Kept.wav", namesIgnoringCase, true }, // one there, one not
        { "a/kept.wav", "a/Kept.wav", exactNames, false },
        { "a/out.wav", "b/OUT.wav", namesIgnoringCase, false },  // other folders
        { "a/out.wav", "a/out.wav.wav", namesIgnoringCase, false },
        { "a/../b/out.wav", "b/OUT.WAV", namesIgnoringCase, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " / " + c.second);
        EXPECT_EQ (isSameFile (folder.getChildFile (c.first), folder.getChildFile (c.second), c.matching), c.expected);
        EXPECT_EQ (isSameFile (folder.getChildFile (c.second), folder.getChildFile (c.first), c.matching), c.expected);
    }
}

// quorind-render's check of --out against --state-out, before anything is rendered: on Linux
// a folder made with `chattr +F` answers through its inode flags, as a Mac's through pathconf.
TEST_F (FileIdentityTest, ACaseFoldingFolderOnLinuxMakesTwoNewNamesOneFile)
{
    const auto casefoldedOnLinux = [] (const juce::File&) { return nameMatchingFrom ({ std::nullopt, casefoldInodeFlag }); };
    const auto caseInsensitiveOnAMac = [] (const juce::File&) { return nameMatchingFrom ({ 0L, std::nullopt }); };
    const auto plainExt4 = [] (const juce::File&) { return nameMatchingFrom ({ std::nullopt, 0x80000L }); };

    const auto out = folder.getChildFile ("a/OUT.wav"), stateOut = folder.getChildFile ("a/out.wav");
    EXPECT_TRUE (isSameFile (out, stateOut, casefoldedOnLinux));
    EXPECT_TRUE (isSameFile (out, stateOut, caseInsensitiveOnAMac));
    EXPECT_FALSE (isSameFile (out, stateOut, plainExt4));
}
