#include "InputFile.h"
#include "text/RegularFileRead.h"

#include <sys/stat.h>

juce::Result checkInputFile (const juce::File& file, const juce::String& role, std::optional<juce::int64> maxBytes)
{
    const auto name = file.getFullPathName();
    struct stat status {};

    if (::stat (name.toRawUTF8(), &status) != 0 || S_ISDIR (status.st_mode))
        return juce::Result::fail (role + " not found: " + name);

    if (! S_ISREG (status.st_mode))
        return juce::Result::fail (role + " " + name + " is not a regular file");

    if (maxBytes.has_value() && (juce::int64) status.st_size > *maxBytes)
        return juce::Result::fail (role + " " + name + " is larger than " + juce::String (*maxBytes / (1024 * 1024)) + " MiB");

    return juce::Result::ok();
}

namespace
{
// What a read gave, or, when it gave nothing, the reason checked again: the file may have
// changed since the first check; one that only could not be read says so.
juce::Result takeRead (std::optional<juce::MemoryBlock> content, const juce::File& file, const juce::String& role,
                       std::optional<juce::int64> maxBytes, juce::MemoryBlock& bytes)
{
    if (! content.has_value())
    {
        if (const auto checked = checkInputFile (file, role, maxBytes); checked.failed())
            return checked;
        return juce::Result::fail ("cannot read " + role + " " + file.getFullPathName());
    }

    bytes = std::move (*content);
    return juce::Result::ok();
}
} // namespace

juce::Result readInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes,
                            juce::MemoryBlock& bytes)
{
    if (const auto checked = checkInputFile (file, role, maxBytes); checked.failed())
        return checked;

    return takeRead (readRegularFile (file, maxBytes), file, role, maxBytes, bytes);
}

juce::Result readInputFileStart (const juce::File& file, const juce::String& role, size_t numBytes,
                                 juce::MemoryBlock& bytes)
{
    if (const auto checked = checkInputFile (file, role, std::nullopt); checked.failed())
        return checked;

    return takeRead (readRegularFileStart (file, numBytes), file, role, std::nullopt, bytes);
}
