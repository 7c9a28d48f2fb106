#include "text/ListedFileName.h"
#include "text/TextDecoding.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

std::optional<juce::String> listedNameOf (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat target {};

    // lstat: the entry itself, which a replacement renames, not what a link leads to.
    if (file == juce::File() || ::lstat (path.c_str(), &target) != 0)
        return std::nullopt;

    const auto folderPath = file.getParentDirectory().getFullPathName().toStdString();
    const auto ownName = file.getFileName().toStdString();
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folderPath.c_str()), &::closedir);

    if (listing == nullptr)
        return std::nullopt;

    // Hard links list one file under several names: the one that matches but for case wins.
    std::optional<juce::String> other;
    bool otherMatchesButForCase = false;

    while (const auto* entry = ::readdir (listing.get()))
    {
        const char* name = entry->d_name;

        if (name == ownName)
            return std::nullopt;

        if (otherMatchesButForCase || std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        // Each entry looked at, not the listing's inode number: overlays list another one.
        struct stat status {};
        const auto entryPath = folderPath + "/" + name;

        if (::lstat (entryPath.c_str(), &status) == 0 && status.st_dev == target.st_dev && status.st_ino == target.st_ino
            && isValidUtf8 (name, std::strlen (name)))
        {
            other = juce::String::fromUTF8 (name);
            otherMatchesButForCase = other->equalsIgnoreCase (file.getFileName());
        }
    }

    return other;
}
