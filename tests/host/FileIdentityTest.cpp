#include "FileIdentity.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
NameMatching exactNames (const juce::File&) { return NameMatching::exact; }
NameMatching namesIgnoringCase (const juce::File&) { return NameMatching::ignoringCase; }

class FileIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = scratch.folder();
        ASSERT_NE (folder, juce::File());
        ASSERT_TRUE (folder.getChildFile ("a").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("b").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("a/Kept.wav").replaceWithText ("kept"));
    }

    // Every name under the folder, with what each regular file holds (a FIFO is not read).
    juce::StringPairArray listing() const
    {
        juce::StringPairArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            struct stat status {};
            const bool regular = ::lstat (entry.getFile().getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
            names.set (entry.getFile().getRelativePathFrom (folder),
                       regular ? entry.getFile().loadFileAsString() : juce::String ((int) (status.st_mode & S_IFMT)));
        }
        return names;
    }

    ScratchFolder scratch { "quorind-identity-" };
    juce::File folder;
};

// Stand-ins for a folder that takes the second name for the first once that is there, as
// one folding names does (a FUSE mount, a network share, vfat) whether or not it can say
// so: a link from the second name, hard or symbolic, is what a look-up of it then finds.
void secondNameReachesProbeByHardLink (const juce::File& probe, const juce::File& second)
{
    ASSERT_EQ (::link (probe.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
}

void secondNameReachesProbeBySymlink (const juce::File& probe, const juce::File& second)
{
    ASSERT_EQ (::symlink (probe.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
}

// A FUSE mount that numbers each name apart answers the second name with an inode of its
// own, and the kernel may hand back what an earlier run read there: another probe's words.
void secondNameReachesProbeAsAnotherFileWithOldWords (const juce::File&, const juce::File& second)
{
    ASSERT_TRUE (second.replaceWithText ("quorind-render probe 4242 1234567890"));
}

void secondNameKeptApart (const juce::File&, const juce::File&) {}

// Where a signal arriving during the probe found it: set by the handler, read after.
volatile sig_atomic_t probeSignalArrived = 0, probeThereWhenSignalled = 0;
char probePathForSignal[4096] {};

void recordWhetherProbeIsThere (int)
{
    probeSignalArrived = 1;
    probeThereWhenSignalled = ::access (probePathForSignal, F_OK) == 0;
}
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

// Two outputs neither of which is there yet are told apart by the file system itself: the
// first is made, and a second name that is taken only then is the same file, whatever the
// folder folds together and whether or not it says so, and whatever reading it would give. The kernel's flag alone let these
// through on a folder that folds names without flagging it, and "café" composed against
// decomposed or "STRASSE" against "straße" even on one that flags it.
TEST_F (FileIdentityTest, TwoNewOutputsAreOneFileWhereTheSecondNameFindsTheFirst)
{
    const auto cafeComposed = juce::String::fromUTF8 ("a/caf\xc3\xa9.wav");
    const auto cafeDecomposed = juce::String::fromUTF8 ("a/cafe\xcc\x81.wav");
    const auto strasseSmall = juce::String::fromUTF8 ("a/stra\xc3\x9f" "e.state");

    struct Case
    {
        juce::String first, second;
        void (*fileSystem) (const juce::File& probe, const juce::File& second);
        bool expected;
    };

    const Case cases[] {
        { "a/X.wav", "a/x.wav", secondNameReachesProbeByHardLink, true },
        { "a/X.wav", "a/x.wav", secondNameReachesProbeBySymlink, true },
        { "a/X.wav", "a/x.wav", secondNameReachesProbeAsAnotherFileWithOldWords, true },
        { "a/X.wav", "a/x.wav", secondNameKeptApart, false },
        { cafeComposed, cafeDecomposed, secondNameReachesProbeByHardLink, true },
        { cafeComposed, cafeDecomposed, secondNameKeptApart, false },
        { "a/STRASSE.state", strasseSmall, secondNameReachesProbeBySymlink, true },
        { "a/STRASSE.state", strasseSmall, secondNameReachesProbeAsAnotherFileWithOldWords, true },
        { "a/STRASSE.state", strasseSmall, secondNameKeptApart, false },
        { "a/out.wav", "b/out.wav", secondNameKeptApart, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first + " / " + c.second);
        const auto first = folder.getChildFile (c.first), second = folder.getChildFile (c.second);
        const auto before = listing();
        int probes = 0;

        EXPECT_EQ (wouldWriteOneFile (first, second,
                                      [&] (const juce::File& probe)
                                      {
                                          ++probes;
                                          EXPECT_EQ (probe, first);
                                          EXPECT_TRUE (probe.existsAsFile());
                                          c.fileSystem (probe, second);
                                      }),
                   c.expected);
        EXPECT_EQ (probes, 1);
        EXPECT_FALSE (first.exists()) << "the probe is gone";

        second.deleteFile();  // the stand-in's link
        EXPECT_EQ (listing(), before);
    }
}

// An output already there is compared, never made or removed: a name that reached it
// would find it. The probe at a name not there yet finds only itself: not a file there
// before under the other name, however alike, nor a FIFO, which is never opened. A folder
// that is not there gets no probe; the output's own check reports it later.
TEST_F (FileIdentityTest, OutputsAlreadyThereAreComparedNeverProbed)
{
    const auto kept = folder.getChildFile ("a/Kept.wav");
    ASSERT_EQ (::link (kept.getFullPathName().toRawUTF8(), folder.getChildFile ("b/hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../a/Kept.wav", folder.getChildFile ("b/soft.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.getChildFile ("b/other.wav").replaceWithText ("other"));
    ASSERT_TRUE (folder.getChildFile ("b/empty.wav").create().wasOk());
    ASSERT_EQ (::mkfifo (folder.getChildFile ("b/pipe").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case { const char* first; const char* second; bool expected; };

    const Case cases[] {
        { "a/Kept.wav", "a/new.wav", false },
        { "a/Kept.wav", "b/hard.wav", true },
        { "a/Kept.wav", "b/soft.wav", true },
        { "a/Kept.wav", "b/other.wav", false },
        { "a/Kept.wav", "a/Kept.wav", true },
        { "a/new.wav", "b/empty.wav", false },
        { "a/new.wav", "b/pipe", false },
        { "missing/x.wav", "missing/X.wav", false },
    };

    const auto before = listing();

    for (const auto& c : cases)
    {
        for (const auto& [first, second] : { std::pair (c.first, c.second), std::pair (c.second, c.first) })
        {
            SCOPED_TRACE (juce::String (first) + " / " + second);
            const auto firstFile = folder.getChildFile (first);
            const bool probeExpected = ! firstFile.exists() && firstFile.getParentDirectory().isDirectory();
            bool probed = false;

            EXPECT_EQ (wouldWriteOneFile (firstFile, folder.getChildFile (second),
                                          [&] (const juce::File&) { probed = true; }),
                       c.expected);
            EXPECT_EQ (probed, probeExpected);
            EXPECT_EQ (listing(), before);
        }
    }
}

// The probe is removed only while it is the file made: one put in its place meanwhile
// stays. A link to a name not there yet is probed where a write through it would go.
TEST_F (FileIdentityTest, AProbeRemovesOnlyWhatItMade)
{
    const auto first = folder.getChildFile ("a/new.wav"), second = folder.getChildFile ("a/NEW.wav");
    const auto replacement = folder.getChildFile ("b/replacement.wav");
    ASSERT_TRUE (replacement.replaceWithText ("someone else's"));

    EXPECT_FALSE (wouldWriteOneFile (first, second,
                                     [&] (const juce::File& probe)
                                     {
                                         ASSERT_EQ (::rename (replacement.getFullPathName().toRawUTF8(),
                                                              probe.getFullPathName().toRawUTF8()), 0);
                                     }));
    EXPECT_EQ (first.loadFileAsString(), "someone else's");

    const auto link = folder.getChildFile ("b/link.wav"), target = folder.getChildFile ("a/target.wav");
    ASSERT_EQ (::symlink ("../a/target.wav", link.getFullPathName().toRawUTF8()), 0);

    juce::File probed;
    EXPECT_FALSE (wouldWriteOneFile (link, folder.getChildFile ("b/other.wav"), [&] (const juce::File& probe) { probed = probe; }));
    EXPECT_EQ (probed, target);
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (link.isSymbolicLink());

    // Reached through a linked folder, its ".." goes up from where that folder leads.
    ASSERT_TRUE (folder.getChildFile ("a/inner").createDirectory().wasOk());
    ASSERT_EQ (::symlink ("a/inner", folder.getChildFile ("inward").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../ahead.wav", folder.getChildFile ("a/inner/up.wav").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (wouldWriteOneFile (folder.getChildFile ("inward/up.wav"), folder.getChildFile ("b/other.wav"),
                                     [&] (const juce::File& probe) { probed = probe; }));
    EXPECT_EQ (probed, folder.getChildFile ("a/ahead.wav"));
}

// An interrupt or a termination while the probe is there waits until it is removed, so an
// interrupted run leaves nothing behind.
TEST_F (FileIdentityTest, ASignalDuringTheProbeArrivesOnlyOnceItIsGone)
{
    const auto first = folder.getChildFile ("a/signalled.wav");
    std::strncpy (probePathForSignal, first.getFullPathName().toRawUTF8(), sizeof (probePathForSignal) - 1);
    probeSignalArrived = probeThereWhenSignalled = 0;

    struct sigaction handler {}, previous {};
    handler.sa_handler = recordWhetherProbeIsThere;
    sigemptyset (&handler.sa_mask);
    ASSERT_EQ (::sigaction (SIGTERM, &handler, &previous), 0);

    wouldWriteOneFile (first, folder.getChildFile ("a/other.wav"),
                       [] (const juce::File&)
                       {
                           ::raise (SIGTERM);
                           EXPECT_EQ (probeSignalArrived, 0) << "held while the probe is there";
                       });

    ::sigaction (SIGTERM, &previous, nullptr);
    EXPECT_EQ (probeSignalArrived, 1);
    EXPECT_EQ (probeThereWhenSignalled, 0);
    EXPECT_FALSE (first.exists());
}
