#include "text/FileId.h"

#include <sys/stat.h>

namespace
{
std::optional<FileId> idOf (const juce::File& file, int (*statusOf) (const char*, struct stat*))
{
    struct stat status {};

    if (file == juce::File() || statusOf (file.getFullPathName().toRawUTF8(), &status) != 0)
        return std::nullopt;

    return FileId { (std::uint64_t) status.st_dev, (std::uint64_t) status.st_ino };
}
} // namespace

std::optional<FileId> fileIdOf (const juce::File& file)
{
    return idOf (file, ::stat);
}

std::optional<FileId> entryIdOf (const juce::File& file)
{
    return idOf (file, ::lstat);
}
