#include <gtest/gtest.h>

#include "support/HangGuard.h"
#include "support/TemporaryFolder.h"
#include "text/NameMatching.h"

#include <sys/stat.h>

// Each system's answer read as that system means it, whichever system runs the test.
TEST (NameMatchingTest, EachSystemsAnswerDecides)
{
    constexpr long noAtime = 0x80, casefoldAndMore = casefoldInodeFlag | 0x00080000; // FS_NOATIME_FL, FS_EXTENT_FL

    const std::pair<FolderCaseAnswers, NameMatching> cases[] {
        { {}, NameMatching::exact },
        { { 0L, std::nullopt }, NameMatching::ignoringCase },  // a Mac's APFS or HFS+, as formatted
        { { 1L, std::nullopt }, NameMatching::exact },         // a case-sensitive volume
        { { std::nullopt, casefoldInodeFlag }, NameMatching::ignoringCase }, // ext4 or f2fs, `chattr +F`
        { { std::nullopt, casefoldAndMore }, NameMatching::ignoringCase },
        { { std::nullopt, noAtime }, NameMatching::exact },
        { { std::nullopt, 0L }, NameMatching::exact },
    };

    for (const auto& [answers, expected] : cases)
        EXPECT_EQ (nameMatchingFrom (answers), expected)
            << answers.caseSensitive.value_or (-1) << " / " << answers.inodeFlags.value_or (-1);
}

// A pipe under the folder's name is never opened for reading, which would wait for a writer.
TEST (NameMatchingTest, ThisSystemsFoldersAreAskedWithoutWaiting)
{
    const ScratchFolder scratch ("quorind-matching-");
    const auto& folder = scratch.folder();
    ASSERT_NE (folder, juce::File());
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    {
        ScopedHangGuard guard ("asking about a pipe", hangGuardSeconds);
        EXPECT_EQ (folderCaseAnswersOf (pipe).inodeFlags, std::nullopt);
        EXPECT_EQ (nameMatchingIn (folder.getChildFile ("missing")), NameMatching::exact);
    }

#if defined(__linux__)
    // ext4 here, without casefolding: the question is asked and answered.
    if (const auto flags = folderCaseAnswersOf (folder).inodeFlags)
    {
        EXPECT_EQ (*flags & casefoldInodeFlag, 0L);
        EXPECT_EQ (nameMatchingIn (folder), NameMatching::exact);
    }
#endif
}
