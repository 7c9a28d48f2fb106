#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"
#include "text/FolderListing.h"
#include "text/LinkChain.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void makeEntriesOfEveryKind (const juce::File& folder)
{
    const auto at = [&folder] (const char* name) { return folder.getFullPathName().toStdString() + "/" + name; };
    ASSERT_TRUE (folder.getChildFile ("Pad.adpreset").replaceWithText ("x"));
    ASSERT_EQ (::symlink ("Pad.adpreset", at ("Link.adpreset").c_str()), 0);
    ASSERT_EQ (::symlink ("Gone.adpreset", at ("Dangling.adpreset").c_str()), 0);
    ASSERT_EQ (::mkdir (at ("Folder.adpreset").c_str(), 0700), 0);
    ASSERT_EQ (::symlink ("Folder.adpreset", at ("FolderLink.adpreset").c_str()), 0);
    ASSERT_EQ (::mkfifo (at ("Pipe.adpreset").c_str(), 0600), 0);
    // Made by their bytes: the framework reads a leading "~" as a home folder.
    for (const char* name : { "~home", "bad\xff" })
        ASSERT_EQ (::close (::open (at (name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0) << name;
}

juce::StringArray sortedListedNames (juce::StringArray names)
{
    names.sort (false);
    return names;
}
} // namespace

// One reading of a folder: every name it lists as it lists it, a link that leads nowhere
// included; the regular files (and links to them) are a filter of it.
TEST (FolderListingTest, ListsEveryUtf8NameAndFiltersTheRegularFiles)
{
    ScratchFolder scratch ("quorind-listing-");
    const auto& folder = scratch.folder();
    ASSERT_NE (folder, juce::File());
    makeEntriesOfEveryKind (folder);

    EXPECT_EQ (sortedListedNames (namesListedIn (folder)),
               juce::StringArray ("Dangling.adpreset", "Folder.adpreset", "FolderLink.adpreset", "Link.adpreset",
                                  "Pad.adpreset", "Pipe.adpreset", "~home"));

    juce::StringArray regular;
    for (const auto& file : listRegularFilesIn (folder))
    {
        EXPECT_EQ (file.getParentDirectory(), folder);
        regular.add (file.getFileName());
    }
    EXPECT_EQ (sortedListedNames (regular), juce::StringArray ("Link.adpreset", "Pad.adpreset", "~home"));

    EXPECT_TRUE (namesListedIn (folder.getChildFile ("missing")).isEmpty());
    EXPECT_TRUE (listRegularFilesIn (folder.getChildFile ("Pad.adpreset")).empty());

    // The framework's delete of the folder lists no such name.
    EXPECT_EQ (::unlink ((folder.getFullPathName().toStdString() + "/bad\xff").c_str()), 0);
}

// A lookup follows at most maxLinksFollowed links; every text names a file from the link's
// folder, or from the root, and no character of it means a home folder.
TEST (LinkChainTest, FollowsLinksByTheirTextsAsALookupDoes)
{
    ScratchFolder scratch ("quorind-links-");
    const auto& folder = scratch.folder();
    ASSERT_NE (folder, juce::File());
    const auto path = [&folder] (const juce::String& name) { return folder.getFullPathName() + "/" + name; };
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("sub/End").replaceWithText ("x"));
    ASSERT_EQ (::symlink ("sub/End", path ("ToSub").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (path ("ToSub").toRawUTF8(), path ("Absolute").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("~", path ("Tilde").toRawUTF8()), 0);

    const auto chain = linkChainFrom (folder.getChildFile ("Absolute"));
    ASSERT_EQ (chain.size(), 3u);
    EXPECT_EQ (chain[1], folder.getChildFile ("ToSub"));
    EXPECT_EQ (chain[2], folder.getChildFile ("sub/End"));

    EXPECT_EQ (linkChainFrom (folder.getChildFile ("Tilde")).back().getFullPathName(), path ("~"));
    EXPECT_EQ (linkChainFrom (folder.getChildFile ("sub/End")).size(), 1u);

    // A loop: the chain stops where the system would give up, still at a link.
    ASSERT_EQ (::symlink ("LoopB", path ("LoopA").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("LoopA", path ("LoopB").toRawUTF8()), 0);
    const auto loop = linkChainFrom (folder.getChildFile ("LoopA"));
    EXPECT_EQ ((int) loop.size(), maxLinksFollowed + 1);
    EXPECT_TRUE (symbolicLinkText (loop.back()).isNotEmpty());

    // ".." goes up from the folder a link's folder leads to, as a lookup does, not from its name.
    ASSERT_TRUE (folder.getChildFile ("deep/inner").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("deep/Target").replaceWithText ("reached"));
    ASSERT_TRUE (folder.getChildFile ("Target").replaceWithText ("the path's text, read alone"));
    ASSERT_EQ (::symlink ("deep/inner", path ("Up").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../Target", path ("deep/inner/Parent").toRawUTF8()), 0);
    const auto upward = linkChainFrom (folder.getChildFile ("Up/Parent"));
    ASSERT_EQ (upward.size(), 2u);
    EXPECT_EQ (upward.back().loadFileAsString(), "reached");

    // A stand-in's reading of links is the one followed.
    const auto standIn = linkChainFrom (folder.getChildFile ("Pad"), [] (const juce::File& file)
                                        { return file.getFileName() == "Pad" ? juce::String ("Other") : juce::String(); });
    ASSERT_EQ (standIn.size(), 2u);
    EXPECT_EQ (standIn[1], folder.getChildFile ("Other"));
}
