#include <gtest/gtest.h>

#include "support/SocketFile.h"
#include "support/TempHome.h"

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// A file's type is one field of its mode, and a socket's and a block device's share a bit
// with a folder's: the framework must read the whole field to tell them from folders.
namespace
{
class SpecialFilesTest : public TempHomeTest
{
};

// The first block device /dev lists, if any: only the system can make one.
juce::File firstBlockDevice()
{
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir ("/dev"), &::closedir);

    while (listing != nullptr)
    {
        const auto* entry = ::readdir (listing.get());
        if (entry == nullptr)
            break;

        const auto path = std::string ("/dev/") + entry->d_name;
        struct stat status {};
        if (::lstat (path.c_str(), &status) == 0 && S_ISBLK (status.st_mode))
            return juce::File (path);
    }

    return {};
}
} // namespace

TEST_F (SpecialFilesTest, SocketsAndBlockDevicesAreNotFolders)
{
    const auto folder = home.getChildFile ("held");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto socketFile = folder.getChildFile ("s.sock");
    const auto socketMade = makeSocketFile (socketFile);
    ASSERT_TRUE (socketMade.wasOk()) << socketMade.getErrorMessage();

    std::vector<juce::File> specialFiles { socketFile };
    if (const auto device = firstBlockDevice(); device != juce::File())
        specialFiles.push_back (device);
    else
        std::cout << "No block device under /dev: only the socket is tried" << std::endl;

    for (const auto& file : specialFiles)
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_TRUE (file.exists());
        EXPECT_FALSE (file.isDirectory());
    }

    // The listing tells the same, and removing the folder takes the socket with it.
    int listed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        ++listed;
        EXPECT_EQ (entry.getFile(), socketFile);
        EXPECT_FALSE (entry.isDirectory());
    }
    EXPECT_EQ (listed, 1);

    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_FALSE (folder.exists());
}
