#include "text/ListedFileName.h"
#include "text/TextDecoding.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

#if JUCE_MAC
 #include <sys/attr.h>
 #include <unistd.h>
#else
 #include <dirent.h>
 #include <fcntl.h>
 #include <memory>
#endif

namespace
{
std::optional<juce::String> utf8Name (const char* name, size_t length)
{
    if (length == 0 || ! isValidUtf8 (name, length))
        return std::nullopt;

    return juce::String::fromUTF8 (name, (int) length);
}

#if JUCE_MAC
// getattrlist's answer for ATTR_CMN_NAME, its fields all four-byte aligned: a name takes at
// most NAME_MAX UTF-16 units, each at most three bytes of UTF-8, and its NUL.
struct NameAttribute
{
    u_int32_t length;
    attrreference_t name;
    char bytes[NAME_MAX * 3 + 1];
};

std::optional<juce::String> nameOfEntry (const char* path)
{
    attrlist request {};
    request.bitmapcount = ATTR_BIT_MAP_COUNT;
    request.commonattr = ATTR_CMN_NAME;

    NameAttribute answer {};

    // NOFOLLOW: the entry itself, which a replacement renames, not what a link leads to.
    if (::getattrlist (path, &request, &answer, sizeof (answer), FSOPT_NOFOLLOW) != 0)
        return std::nullopt;

    const auto* start = reinterpret_cast<const char*> (&answer.name) + answer.name.attr_dataoffset;
    const auto* end = reinterpret_cast<const char*> (&answer) + sizeof (answer);

    if (start < answer.bytes || start > end || answer.name.attr_length > (u_int32_t) (end - start))
        return std::nullopt;

    return utf8Name (start, ::strnlen (start, answer.name.attr_length));
}
#else
// The folder's entry that is the file of `target`: with one name only, there is one.
std::optional<juce::String> nameOfEntry (const juce::File& file, const struct stat& target)
{
    const auto folderPath = file.getParentDirectory().getFullPathName().toStdString();
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folderPath.c_str()), &::closedir);

    if (listing == nullptr)
        return std::nullopt;

    while (const auto* entry = ::readdir (listing.get()))
    {
        // Each entry looked at, not the listing's inode number: overlays list another one.
        struct stat status {};

        if (::fstatat (::dirfd (listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && status.st_dev == target.st_dev && status.st_ino == target.st_ino)
            return utf8Name (entry->d_name, std::strlen (entry->d_name));
    }

    return std::nullopt;
}
#endif
} // namespace

std::optional<juce::String> storedEntryName (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat target {};

    if (file == juce::File() || ::lstat (path.c_str(), &target) != 0 || target.st_nlink != 1)
        return std::nullopt;

#if JUCE_MAC
    return nameOfEntry (path.c_str());
#else
    return nameOfEntry (file, target);
#endif
}

std::optional<juce::String> listedNameOf (const juce::File& file, const FolderNaming& naming)
{
    if (file == juce::File() || naming.matchingIn (file.getParentDirectory()) != NameMatching::ignoringCase)
        return std::nullopt;

    if (auto stored = naming.storedNameOf (file); stored && *stored != file.getFileName())
        return stored;

    return std::nullopt;
}
