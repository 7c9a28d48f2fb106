#include "text/FileId.h"

#include <sys/stat.h>

std::optional<FileId> fileIdOf (const juce::File& file)
{
    struct stat status {};

    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return std::nullopt;

    return FileId { (std::uint64_t) status.st_dev, (std::uint64_t) status.st_ino };
}
